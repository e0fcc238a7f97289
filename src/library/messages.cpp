// Message panel functions. A call is "active" when its YesIfRealTime switch is true or the host runs in
// debug mode (the editor); the _Debug forms act in debug mode only.
#include "library/messages.h"

#include "engine/variant.h"
#include "host/function_table.h"
#include "host/script_host.h"

namespace ormivex {

namespace {

// Appends the trimmed text when active; the result is the number of lines afterwards, or -1 without
// message lines.
int addMessage(ScriptHost& host, const QString& text, bool goTo, bool active)
{
    // The result counts the host's message lines, so a caller can tell a missing panel (-1) from
    // an empty one (0).
    MessageLines* lines = host.messageLines();
    if (!lines)
        return -1;
    // An inactive call adds nothing but still reports the current count rather than -1, so the
    // result only shows whether message lines exist.
    if (!active)
        return lines->count();
    lines->append(text);
    // The host is notified only when the script asked to go to the message; the line is appended
    // either way.
    if (goTo)
        host.notifyMessage(999);
    return lines->count();
}

} // namespace

// Registers each message function under its Cyrillic and English names. Every function checks for
// message lines first and does nothing when the host has none.
void registerMessageFunctions(FunctionTable& table)
{
    table.addAliases(
        QStringLiteral("procedure"), QString(), QStringLiteral("YesIfRealTime:boolean=true"),
        QStringLiteral("Сообщ_Очистить;Msg_Clear"),
        [](CallContext& c) {
            ScriptHost& host = c.host();
            // Clearing needs both message lines and an active call; in any other case the
            // procedure returns without a trace.
            if (host.messageLines() && (c.boolean(0) || host.debugMode()))
                host.messageLines()->clear();
        },
        Pump::Yes);

    table.addAliases(
        QStringLiteral("function"), QStringLiteral("integer"),
        QStringLiteral("sMSG : string;YesGoTo : boolean = true;YesIfRealTime:boolean=true"),
        QStringLiteral("Сообщ_Добавить;Msg_Add"),
        [](CallContext& c) {
            ScriptHost& host = c.host();
            // Active means YesIfRealTime is true or the host is in debug mode, so in the editor
            // Msg_Add always writes.
            c.setResult(addMessage(host, c.text(0), c.boolean(1), c.boolean(2) || host.debugMode()));
        },
        Pump::Yes);

    table.addAliases(
        QStringLiteral("procedure"), QString(), QString(), QStringLiteral("Сообщ_Очистить_Отладка;Msg_Clear_Debug"),
        [](CallContext& c) {
            ScriptHost& host = c.host();
            if (host.messageLines() && host.debugMode())
                host.messageLines()->clear();
        },
        Pump::Yes);

    table.addAliases(
        QStringLiteral("function"), QStringLiteral("integer"), QStringLiteral("sMSG : string;YesGoTo : boolean = true"),
        QStringLiteral("Сообщ_Добавить_Отладка;Msg_Add_Debug"),
        [](CallContext& c) {
            ScriptHost& host = c.host();
            // The debug form has no real-time switch: outside debug mode it only returns the
            // current count.
            c.setResult(addMessage(host, c.text(0), c.boolean(1), host.debugMode()));
        },
        Pump::Yes);

    table.addAliases(
        QStringLiteral("function"), QStringLiteral("integer"), QString(), QStringLiteral("Сообщ_Колво;Msg_Count"),
        [](CallContext& c) {
            MessageLines* lines = c.host().messageLines();
            // -1 when there are no message lines, the same as Msg_Add reports.
            c.setResult(lines ? lines->count() : -1);
        },
        Pump::Yes);

    // YesGoTo is read but has no effect on Msg_Change and Msg_Delete: neither moves to the line.
    table.addAliases(
        QStringLiteral("function"), QStringLiteral("string"),
        QStringLiteral("NumLine : integer;sMSG : string;YesGoTo : boolean = true;"
                       "YesIfRealTime:boolean=true"),
        QStringLiteral("Сообщ_Заменить;Msg_Change"),
        [](CallContext& c) {
            ScriptHost& host = c.host();
            const int number = c.integer(0);
            const QString text = c.rawText(1);
            c.boolean(2);
            QString previous;
            MessageLines* lines = host.messageLines();
            // The number is zero-based and must name an existing line: with 3 lines, 0 to 2 pass
            // and 3 fails. Any failed test leaves the lines untouched and returns the empty text.
            if (lines && (c.boolean(3) || host.debugMode()) && number >= 0 && number < lines->count()) {
                previous = lines->at(number);
                // Only trailing spaces go; leading blanks stay.
                qsizetype end = text.size();
                // Only the space character is stripped, not tabs: "ab  " has end 4, then 3, then
                // 2, and becomes "ab".
                while (end > 0 && text[end - 1] == u' ')
                    --end;
                lines->replace(number, text.left(end));
            }
            c.setResult(previous);
        },
        Pump::Yes);

    table.addAliases(QStringLiteral("function"), QStringLiteral("string"),
                     QStringLiteral("NumLine : integer;YesGoTo : boolean = true;YesIfRealTime:boolean=true"),
                     QStringLiteral("Сообщ_Удалить;Msg_Delete"), [](CallContext& c) {
                         ScriptHost& host = c.host();
                         const int number = c.integer(0);
                         c.boolean(1);
                         QString previous;
                         MessageLines* lines = host.messageLines();
                         // The same checks as Msg_Change. The removed line's text is the result,
                         // and the empty text when nothing was removed.
                         if (lines && (c.boolean(2) || host.debugMode()) && number >= 0 && number < lines->count()) {
                             previous = lines->at(number);
                             lines->remove(number);
                         }
                         c.setResult(previous);
                     });
}

} // namespace ormivex
