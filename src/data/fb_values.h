// How the database layer writes field values as text: scaled integers as exact decimals, floating-point
// numbers in the general format, dates and times with the format settings. The decimal separator of
// number texts is always "." so that a number field read back as text converts to its number again.
#pragma once

#include <QDate>
#include <QString>
#include <QTime>

namespace ormivex {

// An integer field with a decimal scale (NUMERIC/DECIMAL): 1250 with scale -2 is "12.5"; trailing zeros
// of the fraction and a bare point are dropped.
QString fbScaledText(qint64 value, int scale);
// A floating-point field: 15 significant digits (7 for single precision), exponent as "E-5".
QString fbFloatText(double value, bool single);

enum class FbTemporal { Date, Time, DateTime };
// Date: the short date format; time: the long time format; a timestamp: both, separated by a blank, the
// time left out at midnight.
QString fbDateTimeText(const QDate& date, const QTime& time, FbTemporal kind);

} // namespace ormivex
