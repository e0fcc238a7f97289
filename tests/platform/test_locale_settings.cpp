// The format settings taken from a locale, and the default date-time text built from them.
#include "platform/date_time.h"
#include "platform/format_settings.h"

#include <QDateTime>
#include <QLocale>
#include "qt_printers.h"

#include <gtest/gtest.h>

using namespace ormivex;

TEST(LocaleSettings, TranslatedFromQtLocales)
{
    struct Case {
        const char* locale;
        QChar decimal;
        QChar dateSep;
        QChar timeSep;
        const char* date;
        const char* time;
    };
    // Time patterns use "nn" for minutes and "ampm" for the 12-hour marker. The "C" locale yields
    // the same settings as ru_RU and de_DE, with a dot date separator and leading zeros.
    const Case cases[] = {
        {"C", u'.', u'.', u':', "dd.mm.yyyy", "hh:nn:ss"},       {"ru_RU", u',', u'.', u':', "dd.mm.yyyy", "hh:nn:ss"},
        {"en_US", u'.', u'/', u':', "m/d/yyyy", "h:nn:ss ampm"}, // two-digit years widened
        {"de_DE", u',', u'.', u':', "dd.mm.yyyy", "hh:nn:ss"},   {"en_GB", u'.', u'/', u':', "dd/mm/yyyy", "hh:nn:ss"},
    };
    for (const Case& c : cases) {
        // The locale is passed in explicitly, so the result does not depend on the default locale
        // of the machine running the test.
        const FormatSettings fs = formatSettingsFromLocale(QLocale(QString::fromLatin1(c.locale)));
        EXPECT_EQ(fs.decimalSeparator, c.decimal) << c.locale;
        EXPECT_EQ(fs.dateSeparator, c.dateSep) << c.locale;
        EXPECT_EQ(fs.timeSeparator, c.timeSep) << c.locale;
        EXPECT_EQ(fs.shortDateFormat, QString::fromLatin1(c.date)) << c.locale;
        EXPECT_EQ(fs.longTimeFormat, QString::fromLatin1(c.time)) << c.locale;
    }
}

// A date written with a locale's short date format and read back is the same date, also a century away.
TEST(LocaleSettings, DatesRoundTripWithEveryLocale)
{
    for (const char* locale : {"en_US", "de_DE", "fr_FR", "ja_JP", "ru_RU"}) {
        const FormatSettings fs = formatSettingsFromLocale(QLocale(QString::fromLatin1(locale)));
        // Dates are day counts held as doubles. 36525 days is a century, so 0, 36525, 73050 and
        // -36522 lie about a century apart; a short format with a two-digit year would read them
        // back wrongly. Whole days make exact equality valid.
        for (const double date : {0.0, 2.0, 36525.0, 73050.0, -36522.0}) {
            const QString text = DateToStr(date, fs);
            EXPECT_EQ(StrToDate(text, fs), date) << locale << " " << text.toStdString();
        }
    }
}

TEST(LocaleSettings, SettingsAreInjectable)
{
    FormatSettings fs = defaultFormatSettings();
    fs.decimalSeparator = u',';
    // setFormatSettings replaces the shared settings that formatSettings() returns. The defaults
    // are restored at the end so later tests see the '.' separator again.
    setFormatSettings(fs);
    EXPECT_EQ(formatSettings().decimalSeparator, u',');
    setFormatSettings(defaultFormatSettings());
    EXPECT_EQ(formatSettings().decimalSeparator, u'.');
}

// Expected texts computed with the reference runtime's DateTimeToStr under the same settings.
TEST(LocaleSettings, DateTimeTextLeavesOutMidnight)
{
    const QDate day(2015, 7, 5);
    FormatSettings us = defaultFormatSettings();
    us.shortDateFormat = QStringLiteral("m/d/yy");
    us.longTimeFormat = QStringLiteral("h:nn:ss ampm");
    us.dateSeparator = u'/';
    FormatSettings iso = defaultFormatSettings();
    iso.shortDateFormat = QStringLiteral("yyyy/mm/dd");
    iso.longTimeFormat = QStringLiteral("hh:mm:ss");
    iso.dateSeparator = u'-';
    iso.timeSeparator = u'.';
    struct Case {
        const FormatSettings fs;
        QTime time;
        const char* text;
    };
    // Exactly midnight, and also 00:00:00.001, leave the time out, so milliseconds do not count.
    // At 00:00:09 the time is kept and shows as 12:00:09 AM. With iso, '-' and '.' replace '/' and
    // ':' in the output, so "yyyy/mm/dd" gives "2015-07-05", and "mm" after "hh" means minutes.
    const Case cases[] = {
        {defaultFormatSettings(), QTime(13, 5, 9), "05.07.2015 13:05:09"},
        {defaultFormatSettings(), QTime(0, 0), "05.07.2015"},
        {defaultFormatSettings(), QTime(0, 0, 0, 1), "05.07.2015"},
        {us, QTime(13, 5, 9), "7/5/15 1:05:09 PM"},
        {us, QTime(0, 0, 9), "7/5/15 12:00:09 AM"},
        {us, QTime(0, 0), "7/5/15"},
        {iso, QTime(13, 5, 9), "2015-07-05 13.05.09"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(dateTimeText(QDateTime(day, c.time), c.fs), QString::fromLatin1(c.text)) << c.text;
}

TEST(LocaleSettings, NamesComeFromTheLocale)
{
    const FormatSettings ru = formatSettingsFromLocale(QLocale(QStringLiteral("ru_RU")));
    const QDateTime t(QDate(2015, 7, 5), QTime(9, 5, 0));
    // Day and month names come from the Russian locale, in the nominative form "июль". The "mm"
    // after "h:" is read as minutes, giving 9:05.
    EXPECT_EQ(formatDateTimePattern(QStringLiteral("dddd, d mmmm yyyy, h:mm"), t, ru),
              QStringLiteral("воскресенье, 5 июль 2015, 9:05"));
    const FormatSettings c = defaultFormatSettings();
    // With the defaults, "am/pm" keeps the pattern's case, "a/p" gives "a", and "ampm" gives "AM".
    // The quoted "dd" is copied literally, and "hh" pads to 09.
    EXPECT_EQ(formatDateTimePattern(QStringLiteral("ddd d mmm yy hh:nn am/pm \"dd\" a/p ampm"), t, c),
              QStringLiteral("Sun 5 Jul 15 09:05 am dd a AM"));
}
