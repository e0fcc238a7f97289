// The script host's side of the variables store: loading the two lists, declaring their entries into the
// program, and saving what a run changed.
#include "host/script_host.h"

#include "engine/script.h"
#include "engine/variant.h"
#include "host/variables_store.h"
#include "platform/file_helpers.h"
#include "platform/text_helpers.h"

#include <QFileInfo>
#include <QHash>

namespace ormivex {

namespace {

// Turns an entry's stored text into a value of its declared type. Extended and Real both read as
// floats. Unknown gives an empty Variant, but declareEntries skips that type before calling.
Variant valueFromText(VarType type, const QString& text)
{
    switch (type) {
    case VarType::String: return Variant(text);
    case VarType::Boolean: return Variant(varTextToBool(text));
    case VarType::Integer: return Variant(varTextToInt(text));
    case VarType::Extended:
    case VarType::Real: return Variant(varTextToFloat(text));
    case VarType::Unknown: break;
    }
    return Variant();
}

// The reverse of valueFromText. Booleans are written as TRUE or FALSE and integers through
// toInt64. saveVars compares these texts with the ones recorded at declaration to decide whether a
// run changed a value.
QString textFromValue(VarType type, const Variant& value)
{
    switch (type) {
    case VarType::String: return value.toText();
    case VarType::Boolean: return value.toBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case VarType::Integer: return QString::number(value.toInt64());
    case VarType::Extended:
    case VarType::Real: return varFloatToText(value.toDouble());
    case VarType::Unknown: break;
    }
    return QString();
}

} // namespace

// --- variables store -----------------------------------------------------------------------------------

int ScriptHost::Vars_LoadGlobal()
{
    // The list is cleared first, so a missing file leaves it empty rather than holding the
    // previous script's entries.
    varsGlobal_.clear();
    const QString path = Host_VarsFolder() + settings_.varsGlobalFileName;
    if (QFileInfo(path).isFile())
        readVarsFile(path, varsGlobal_);
    return int(varsGlobal_.size());
}

int ScriptHost::Vars_LoadGroup()
{
    // The group file sits in the script's own folder. With no script file set, scriptDirName is
    // empty and no group list is read.
    varsGroup_.clear();
    const QString folder = scriptDirName();
    if (!folder.isEmpty() && QFileInfo(folder).isDir() && QFileInfo(folder + settings_.varsGroupFileName).isFile())
        readVarsFile(folder + settings_.varsGroupFileName, varsGroup_);
    return int(varsGroup_.size());
}

// Walks the loaded lines by index and keeps only entries of the requested kind. A name the program
// already knows is skipped, so the first declaration of a name wins. Because the global list goes
// before the group list, a group entry sharing a global name is dropped.
void ScriptHost::declareEntries(const QStringList& list, bool variables)
{
    for (int i = 0; i < list.size(); ++i) {
        const std::optional<VarEntry> entry = readVarEntry(list, i);
        if (!entry || !(variables ? entry->isVar() : entry->isConst()))
            continue;
        // Host_FindItem's test, by the program's name table.
        if (fsScript1_->Find(entry->name))
            continue;
        const VarType type = varTypeOf(entry->type);
        if (type == VarType::Unknown)
            continue;
        const Variant value = valueFromText(type, entry->value);
        if (variables) {
            fsScript1_->AddVariable(entry->name, entry->type, value);
            // Records the declared value's text under the name's key, so saveVars can later tell
            // whether the run changed it.
            declaredTexts_.insert(varNameKey(entry->name), textFromValue(type, value));
        } else {
            fsScript1_->AddConst(entry->name, entry->type, value);
        }
    }
}

void ScriptHost::Vars_DeclareVariables()
{
    // Each preparation declares the variables again, so texts left from an earlier program must
    // not survive.
    declaredTexts_.clear();
    declareEntries(varsGlobal_, true);
    declareEntries(varsGroup_, true);
}

void ScriptHost::Vars_DeclareConstants()
{
    // The same order as for variables: global entries come first, so they win on a shared name.
    declareEntries(varsGlobal_, false);
    declareEntries(varsGroup_, false);
}

bool ScriptHost::saveVars(const QString& path, const QStringList& loaded)
{
    TfsScript& script = *fsScript1_;
    // For each loaded entry, reports the current text of the program item of that name and whether
    // it differs from what was declared. A name the program no longer has returns false.
    const VarValueLookup lookup = [&](const VarEntry& entry, VarType type, QString& text, bool& changed) {
        TfsCustomVariable* item = script.Find(entry.name);
        if (!item)
            return false;
        if (type == VarType::Unknown)
            return true;
        try {
            text = textFromValue(type, item->GetValue());
        } catch (const ScriptError&) {
            // The item of that name holds no value of the entry's type (a host function, say): the line
            // stays as it is.
            return false;
        }
        const auto before = declaredTexts_.constFind(varNameKey(entry.name));
        // The value counts as changed when no text was recorded for the name, or when the texts
        // differ. For example, a variable declared as "5" and left at 7 by the run compares "7"
        // with "5" and is changed.
        changed = before == declaredTexts_.constEnd() || *before != text;
        return true;
    };
    // Messages from saving go to the linked message lines; with no list linked they are dropped.
    return saveVarsFile(path, loaded, lookup, [this](const QString& text) {
        if (messageLines_)
            messageLines_->append(text);
    });
}

bool ScriptHost::Vars_SaveGroup()
{
    const QString folder = scriptDirName();
    // Fails when there is no script folder, the folder has gone, no group entries were loaded, or
    // the folder cannot be written.
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return false;
    if (varsGroup_.isEmpty() || !Dir_IsWritable(folder))
        return false;
    return saveVars(folder + settings_.varsGroupFileName, varsGroup_);
}

bool ScriptHost::Vars_SaveGlobal()
{
    // Host_VarsFolder always returns some folder, falling back to the program or executable
    // folder. So only an empty list or an unwritable folder stops the save.
    const QString folder = Host_VarsFolder();
    if (varsGlobal_.isEmpty() || !Dir_IsWritable(folder))
        return false;
    return saveVars(folder + settings_.varsGlobalFileName, varsGlobal_);
}

} // namespace ormivex
