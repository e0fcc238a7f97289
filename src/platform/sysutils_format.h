// The platform's number texts: the general float format of FloatToStr, FloatToStrF, FormatFloat with its
// section syntax, the Format function over a small argument type, and FormatMaskText (edit masks).
// Texts follow the reference runtime's rules; the decimal and thousand separators come from a
// FormatSettings value (the process-wide one unless given).
#pragma once

#include <QList>
#include <QString>
#include <exception>

#include "platform/format_settings.h"

namespace ormivex {

// A conversion or format failure; the text is the message a script sees.
class ConvertError : public std::exception {
public:
    explicit ConvertError(QString message) : message_(std::move(message)), bytes_(message_.toUtf8()) {}
    const QString& message() const { return message_; }
    const char* what() const noexcept override { return bytes_.constData(); }

private:
    QString message_;
    QByteArray bytes_;
};

enum class FloatFormat { General, Exponent, Fixed, Number, Currency };

// General format with 15 significant digits: "1.5", "1E15", "1.5E-6", "+Inf", "Nan".
QString FloatToStr(double value);
QString FloatToStr(double value, const FormatSettings& settings);

QString FloatToStrF(double value, FloatFormat format, int precision, int digits, const FormatSettings& settings);
QString FloatToStrF(double value, FloatFormat format, int precision, int digits);

// Reads the whole text as a float: an optional sign, then "Inf" or "NaN" in any case, or digits with the
// settings' decimal separator and an optional exponent; no blanks. False when it does not read, or when
// the value overflows.
bool TryStrToFloat(const QString& text, double& value, const FormatSettings& settings);

// Sections "pos;neg;zero" with 0 # . , E+ E- e+ e- and quoted text.
QString FormatFloat(const QString& format, double value, const FormatSettings& settings);
QString FormatFloat(const QString& format, double value);

// One argument of Format.
struct FormatArg {
    enum class Kind { Integer, Int64, Float, Boolean, String, Pointer };
    Kind kind = Kind::Integer;
    qint64 integer = 0;
    double number = 0;
    QString text;

    static FormatArg fromInt(qint64 v)
    {
        FormatArg a;
        a.kind = Kind::Integer;
        a.integer = v;
        return a;
    }
    static FormatArg fromInt64(qint64 v)
    {
        FormatArg a;
        a.kind = Kind::Int64;
        a.integer = v;
        return a;
    }
    static FormatArg fromFloat(double v)
    {
        FormatArg a;
        a.kind = Kind::Float;
        a.number = v;
        return a;
    }
    static FormatArg fromBool(bool v)
    {
        FormatArg a;
        a.kind = Kind::Boolean;
        a.integer = v ? 1 : 0;
        return a;
    }
    static FormatArg fromString(const QString& v)
    {
        FormatArg a;
        a.kind = Kind::String;
        a.text = v;
        return a;
    }
    static FormatArg fromPointer(qint64 v)
    {
        FormatArg a;
        a.kind = Kind::Pointer;
        a.integer = v;
        return a;
    }
};

// %[index:][-][width][.precision]type with d u e f g n m p s x; '*' takes width or precision from the
// arguments. Throws ConvertError for an invalid format or an argument of the wrong kind.
QString Format(const QString& format, const QList<FormatArg>& args, const FormatSettings& settings);
QString Format(const QString& format, const QList<FormatArg>& args);

// Applies an edit mask ("!90/90/00;1;_") to a value.
QString FormatMaskText(const QString& editMask, const QString& value);

} // namespace ormivex
