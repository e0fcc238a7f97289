#include "library/strings.h"

#include "platform/format_settings.h"
#include "platform/text_helpers.h"

#include <QLocale>

#include <cmath>
#include <cstdint>

namespace ormivex {

QString ifThenText(bool b, const QString& sTrue, const QString& sFalse)
{
    if (b) {
        const QString t = Trim(sTrue);
        return t.isEmpty() ? QStringLiteral("true") : t;
    }
    const QString f = Trim(sFalse);
    return f.isEmpty() ? QStringLiteral("false") : f;
}

QString replaceChars(const QString& sx, const QString& charsForReplace, const QString& charReplace)
{
    if (sx.isEmpty() || charsForReplace.isEmpty() || charReplace.isEmpty())
        return {};
    QString result;
    result.reserve(sx.size());
    for (QChar c : sx) {
        if (charsForReplace.contains(c))
            result += charReplace;
        else
            result += c;
    }
    return result;
}

QString extendText(const QString& sx, int countChar, const QString& strExt, int nr)
{
    QString result = sx;
    if (countChar <= 0)
        return result;
    const QString ext = strExt.isEmpty() ? QStringLiteral(" ") : strExt;
    if (result.size() < countChar) {
        // Build the padding once: as many copies as the loop of single appends would add.
        const qsizetype missing = countChar - result.size();
        const qsizetype copies = (missing + ext.size() - 1) / ext.size();
        const QString pad = ext.repeated(copies);
        result = nr > 0 ? result + pad : pad + result;
    }
    if (result.size() > countChar)
        result.truncate(countChar);
    return result;
}

double roundTo(double v, int iRoundTo)
{
    if (iRoundTo <= 0)
        return std::nearbyint(v);
    if (iRoundTo >= 19)
        return v;
    std::int64_t p = 1;
    for (int i = 0; i < iRoundTo; ++i)
        p *= 10;
    const auto scale = static_cast<double>(p);
    return std::nearbyint(v * scale) / scale;
}

int extendedCompare(double v1, double v2, double delta)
{
    const double d = v1 - v2;
    if (d > delta)
        return 1;
    if (d < -delta)
        return -1;
    return 0;
}

double textToFloatDef(const QString& text, double def)
{
    const QString s = Trim(text);
    const QChar sep = formatSettings().decimalSeparator;
    QByteArray c; // the number in C notation
    qsizetype i = 0;
    const qsizetype n = s.size();
    auto isDigit = [&](qsizetype k) { return k < n && s[k] >= u'0' && s[k] <= u'9'; };
    if (i < n && (s[i] == u'+' || s[i] == u'-'))
        c += static_cast<char>(s[i++].unicode());
    int digits = 0;
    for (; isDigit(i); ++i, ++digits)
        c += static_cast<char>(s[i].unicode());
    if (i < n && s[i] == sep) {
        c += '.';
        for (++i; isDigit(i); ++i, ++digits)
            c += static_cast<char>(s[i].unicode());
    }
    if (digits == 0)
        return def;
    if (i < n && (s[i] == u'e' || s[i] == u'E')) {
        c += 'e';
        ++i;
        if (i < n && (s[i] == u'+' || s[i] == u'-'))
            c += static_cast<char>(s[i++].unicode());
        if (!isDigit(i))
            return def;
        for (; isDigit(i); ++i)
            c += static_cast<char>(s[i].unicode());
    }
    if (i != n)
        return def;
    bool ok = false;
    const double v = QLocale::c().toDouble(QLatin1StringView(c), &ok);
    return ok ? v : def;
}

} // namespace ormivex
