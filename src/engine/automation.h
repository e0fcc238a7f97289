// Automation objects: objects that a script reaches by member names resolved at run time (late binding),
// such as the spreadsheet object model behind CreateOleObject('Excel.Application'). A Variant holds them
// by an intrusive reference count; the engine calls invoke() for every member access after such a value.
#pragma once

#include <QString>
#include <span>

#include "engine/script_error.h"

namespace ormivex {

class Variant;

enum class TfsInvokeKind {
    Method,      // a call whose result is not needed (the last item of a call statement)
    MethodOrGet, // a call or a property read whose result is needed
    PropertyPut  // a property write: the last argument is the value
};

class TfsAutomationObject {
public:
    virtual ~TfsAutomationObject() = default;

    // Gets, calls or puts the member `name` with `args` (in source order). Throws ScriptError, typically
    // through oleError(), when the object has no such member or the call fails.
    virtual Variant invoke(const QString& name, std::span<Variant> args, TfsInvokeKind kind) = 0;

    // The message of a failed invocation: "OLE error " + code as eight hex digits + ": " + name + ": " +
    // the system text, then the optional source / description / help file lines.
    static ScriptError oleError(unsigned code, const QString& name, const QString& systemText,
                                const QString& source = {}, const QString& description = {},
                                const QString& helpFile = {})
    {
        QString m = QStringLiteral("OLE error ") + QString::number(code, 16).rightJustified(8, u'0').toUpper()
                    + QStringLiteral(": ") + name + QStringLiteral(": ") + systemText;
        if (!source.isEmpty())
            m += QStringLiteral("\r\nSource        ::  ") + source;
        if (!description.isEmpty())
            m += QStringLiteral("\r\nDescription ::  ") + description;
        if (!helpFile.isEmpty())
            m += QStringLiteral("\r\nHelp File     ::  ") + helpFile;
        return ScriptError(m, QStringLiteral("EOleException"));
    }

    int refs_ = 0;
};

} // namespace ormivex
