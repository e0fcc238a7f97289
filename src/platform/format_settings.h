// The format settings: how numbers, dates and times are written and read, in the old platform's terms
// (pattern letters d m y h n s and ampm). One process-wide value, taken from the system locale at start-up
// and set explicitly by tests.
#pragma once

#include <QString>

namespace ormivex {

struct FormatSettings {
    QChar decimalSeparator = u'.';
    QChar thousandSeparator = u' ';
    QChar dateSeparator = u'.';
    QChar timeSeparator = u':';
    QString shortDateFormat = QStringLiteral("dd.mm.yyyy");
    QString longTimeFormat = QStringLiteral("hh:nn:ss");
};

// The C/POSIX values: decimal ".", date "dd.mm.yyyy" with ".", time "hh:nn:ss" with ":".
FormatSettings defaultFormatSettings();

const FormatSettings& formatSettings();
void setFormatSettings(const FormatSettings& settings);

} // namespace ormivex
