// The run-time error of a script. Everything that fails while a script runs (a conversion, a division by
// zero, an index out of range, a freed object, an error raised by a host or module handler) throws this
// type. It leaves the statements up to the nearest script `try ... except`, which stores className() in
// ExceptionClassName and message() in ExceptionMessage, or else leaves TfsScript::Execute.
//
// A host function or module handler that wants to fail throws it with its own message:
//     throw ormivex::ScriptError(QStringLiteral("Invalid class string"));
#pragma once

#include <QByteArray>
#include <QString>
#include <exception>

namespace ormivex {

class ScriptError : public std::exception {
public:
    explicit ScriptError(QString message, QString className = QStringLiteral("Exception"))
        : message_(std::move(message)), className_(std::move(className)), bytes_(message_.toUtf8())
    {}

    const QString& message() const { return message_; }
    const QString& className() const { return className_; }
    const char* what() const noexcept override { return bytes_.constData(); }

private:
    QString message_;
    QString className_;
    QByteArray bytes_;
};

// A run ended by a stop request (fsRequestStop). It passes every script `except` part, runs the `finally`
// parts on its way out and leaves TfsScript::Execute as a run-time error with the text "Script stopped".
class ScriptStopped : public ScriptError {
public:
    ScriptStopped() : ScriptError(QStringLiteral("Script stopped"), QStringLiteral("EScriptStopped")) {}
};

// A warning of a compile: the text compiles and runs as it would without it; hosts show it to the
// script's writer. Pos is "line:column", Unit the unit name ("" for the main text).
struct TfsWarning {
    QString Pos, Unit, Msg;
};
// Faults that several classes share raise one class with one text, whichever class found them.
inline ScriptError listIndexError(qint64 index)
{
    return ScriptError(QStringLiteral("List index (%1) out of bounds").arg(index), QStringLiteral("EListError"));
}
inline ScriptError fileOpenError(const QString& fileName, const QString& reason)
{
    return ScriptError(QStringLiteral("Unable to open file \"%1\": %2").arg(fileName, reason),
                       QStringLiteral("EFOpenError"));
}
inline ScriptError fileCreateError(const QString& fileName, const QString& reason)
{
    return ScriptError(QStringLiteral("Unable to create file \"%1\": %2").arg(fileName, reason),
                       QStringLiteral("EFCreateError"));
}
// An empty file name fails before the file system is asked (which would also print a warning).
inline void requireFileName(const QString& fileName, bool create)
{
    if (fileName.isEmpty()) {
        const QString reason = QStringLiteral("No file name specified");
        throw create ? fileCreateError(fileName, reason) : fileOpenError(fileName, reason);
    }
}

} // namespace ormivex
