// The host function table: one row per host function, holding its names, its declaration and its behaviour.
//
// Every function family (messages, strings, lists, time, files, system, database, grids...) adds its rows
// at start-up through a registration entry point of its own:
//
//     // src/library/messages.h
//     void registerMessageFunctions(FunctionTable& table);
//
// src/app calls those entry points once per process, before the first run (see registerAllFunctions in
// src/app/function_families.cpp: add ONE line there for your family). The host never includes a family's
// header; it only walks the table.
//
// A row is declared in one of two ways:
//
//   1. From an alias string, like the library's usual entries: kind, result type, parameter text and the
//      names separated by ";" (blanks and TABs also separate). One declaration text is built per name:
//
//          table.addAliases("function", "integer", "sTime1:string;sTime2:string",
//                           "Время_Сравнить;Time_Compare",
//                           [](CallContext& c) { c.setResult(compareTimes(c.text(0), c.text(1))); },
//                           Pump::Yes);
//
//   2. From literal declaration texts, one per name:
//
//          table.addDeclarations({"function Url_Encode(Str: string): string;"},
//                                [](CallContext& c) { c.setResult(urlEncode(c.rawText(0))); });
//
// The behaviour receives a CallContext: the host, the called name and typed access to the arguments
// (index 0 = first declared parameter; omitted trailing arguments already hold their defaults):
//   text(i)        argument as text, trimmed (the library's usual rule)
//   rawText(i)     argument as text, not trimmed
//   integer(i), boolean(i), floating(i), int64(i)   converted; a failed conversion raises a script error
//   strings(i)     the string list (TStrings) an argument refers to, or nullptr for nil; any other
//                  object raises a script error
//   object(i)      the TObject an object argument refers to, or nullptr
//   arg(i)         the raw Variant
//   setArg(i, v)   write back a Var parameter
//   setResult(v)   the function's value (default: the integer 0)
// c.host() is the ScriptHost (host/script_host.h) running the script: messageLines and messageCallback,
// debugMode, database (the FbDatabase link, may be null), grids (the 100 slots), Host_VarsFolder(),
// programFolder, scriptFileName, Host_DbConnect/Host_DbSwitch.
// Errors raised by a behaviour (ScriptError, or any exception the engine turns into one) end the call as a
// run-time error of the script; behaviours catch nothing they do not mean to handle.
//
// Pump::Yes makes the call let pending window messages be handled once after the behaviour (through the
// UI services), as most library functions do; the default is Pump::No.
//
// Each declared name is bound straight to its row's behaviour when the host registers the library into the
// engine program, so a call costs no name lookup. FunctionTable::find() and ScriptHost::Lib_Dispatch() offer
// the same mapping by name (any letter case, full Unicode upper-casing) for callers that only have a name.
#pragma once

#include "platform/text_helpers.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace ormivex {

class Variant;
class TObject;
class TStrings;
class ScriptHost;

enum class Pump { No, Yes };

class CallContext;
using HostBehaviour = std::function<void(CallContext&)>;

struct FunctionRow {
    QStringList names;       // the names of the function, in declaration order
    HostBehaviour behaviour; // empty: the call returns the integer 0 and does nothing else
    Pump pump = Pump::No;
    QString family; // the family that added it ("Strings", "Time and date", ...)

    // The declaration text of names[i], and all of them in order.
    QString declaration(qsizetype i) const;
    QStringList declarations() const;

    // How the texts are made: given whole (addDeclarations), or from an alias entry's parts, whose text
    // is built only when it is asked for (most runs declare only the few functions their script names).
    QStringList texts;
    QString kind, resultType, parameters;
};

class FunctionTable {
public:
    // Adds a row built from an alias string. Returns false (adding nothing) when the kind or the alias
    // string is empty, as the library's registration of aliases does.
    bool addAliases(const QString& kind, const QString& resultType, const QString& parameters, const QString& aliases,
                    HostBehaviour behaviour, Pump pump = Pump::No);

    // Adds a row from complete declaration texts, one per name; the name is the second word of each.
    void addDeclarations(const QStringList& declarations, HostBehaviour behaviour, Pump pump = Pump::No);

    const std::vector<std::unique_ptr<FunctionRow>>& rows() const
    {
        fill();
        return rows_;
    }

    // Puts the adding of the rows off until the table is first read (rows, find, declaredAs, nameCount):
    // `add` runs once then, so a run whose script names no host function builds no row.
    void addOnFirstUse(std::function<void(FunctionTable&)> add) { pending_ = std::move(add); }

    // The family name that rows added from now on carry (for the function reference).
    void setFamily(const QString& family) { family_ = family; }

    // The row that serves a name (any letter case), or nullptr.
    const FunctionRow* find(const QString& name) const;
    // The row and the declaration text of a name given upper-cased as nameKey makes it (both null when
    // no row declares it).
    struct Declared {
        const FunctionRow* row = nullptr;
        QString declaration;
    };
    Declared declaredAs(const QString& upperName) const;

    // Number of declared names over all rows.
    int nameCount() const
    {
        fill();
        return int(byName_.size());
    }

    // The declaration texts built from an alias entry (empty list when kind or aliases are empty).
    static QStringList aliasDeclarations(const QString& kind, const QString& resultType, const QString& parameters,
                                         const QString& aliases);
    // Name of a declaration text: the identifier after the first word.
    static QString declaredName(const QString& declaration);
    // The key under which names are compared: full Unicode upper-casing.
    static QString nameKey(const QString& name) { return UpperCaseName(name); }

private:
    void addRow(std::unique_ptr<FunctionRow> row);
    void fill() const
    {
        if (pending_) [[unlikely]]
            fillPending();
    }
    void fillPending() const;
    mutable std::function<void(FunctionTable&)> pending_;

    std::vector<std::unique_ptr<FunctionRow>> rows_;
    QHash<QString, const FunctionRow*> byName_;
    QString family_;
};

// The process-wide table that src/app fills at start-up and every host registers from.
FunctionTable& hostFunctionTable();

// Argument access for a behaviour. The arguments live in the engine's argument array and are written
// back by the engine after the call.
class CallContext {
public:
    CallContext(ScriptHost& host, const QString& name, Variant* args, int argCount, Variant& result)
        : host_(host), name_(name), args_(args), argCount_(argCount), result_(result)
    {}

    ScriptHost& host() const { return host_; }
    const QString& name() const { return name_; }
    int argCount() const { return argCount_; }

    const Variant& arg(int i) const;
    QString text(int i) const;
    QString rawText(int i) const;
    int integer(int i) const;
    qint64 int64(int i) const;
    bool boolean(int i) const;
    double floating(int i) const;
    TStrings* strings(int i) const;
    TObject* object(int i) const;

    void setArg(int i, const Variant& value);
    void setResult(const Variant& value);

private:
    ScriptHost& host_;
    const QString& name_;
    Variant* args_;
    int argCount_;
    Variant& result_;
};

} // namespace ormivex
