// System, variant and input functions.
#include "library/system_functions.h"

#include "engine/variant.h"
#include "host/function_table.h"
#include "platform/text_helpers.h"
#include "platform/ui_services.h"

#include <QFile>

namespace ormivex {

// Sums the Private_Clean, Private_Dirty and Swap lines of /proc/self/smaps_rollup, whose figures
// are in kB. Returns -1 when the file cannot be opened or has none of these lines.
double processMemoryKiB()
{
    QFile file(QStringLiteral("/proc/self/smaps_rollup"));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> lines = file.readAll().split('\n');
    qint64 total = 0;
    bool found = false;
    for (const QByteArray& line : lines) {
        if (line.startsWith("Private_Clean:") || line.startsWith("Private_Dirty:") || line.startsWith("Swap:")) {
            // "Private_Dirty:   1200 kB" collapses to three parts, and parts[1] gives 1200. A
            // field that fails to parse adds 0 but still sets found.
            const QList<QByteArray> parts = line.simplified().split(' ');
            if (parts.size() >= 2) {
                total += parts[1].toLongLong();
                found = true;
            }
        }
    }
    return found ? double(total) : -1.0;
}

int cursorFromName(const QString& nameIn)
{
    struct Named {
        const char* name;
        int cursor;
    };
    // Names are tried in table order; each maps to a UiServices cursor constant.
    static const Named cursors[] = {
        {"crDefault", UiServices::crDefault},
        {"crArrow", UiServices::crArrow},
        {"crHourGlass", UiServices::crHourGlass},
        {"crSQLWait", UiServices::crSQLWait},
        {"crNo", UiServices::crNo},
        {"crAppStart", UiServices::crAppStart},
        {"crHandPoint", UiServices::crHandPoint},
    };
    // A blank name means crDefault. Matching ignores case, so "crhourglass" selects crHourGlass,
    // and an unknown name also falls back to crDefault.
    QString name = Trim(nameIn);
    if (name.isEmpty())
        name = QStringLiteral("crDefault");
    for (const Named& c : cursors) {
        if (name.compare(QLatin1String(c.name), Qt::CaseInsensitive) == 0)
            return c.cursor;
    }
    return UiServices::crDefault;
}

void registerSystemFunctions(FunctionTable& table)
{
    // Pumping is all it does.
    table.addDeclarations({QStringLiteral("procedure Application_ProcessMessages;")}, {}, Pump::Yes);

    // Takes no parameters; the script gets the kB figure or -1.
    table.addAliases(QStringLiteral("function"), QStringLiteral("real"), QString(),
                     QStringLiteral("Приложение_Используемая_Память;Application_Memory_Usage"),
                     [](CallContext& c) { c.setResult(processMemoryKiB()); });

    table.addAliases(QStringLiteral("procedure"), QString(), QStringLiteral("sCursor:string='crDefault'"),
                     QStringLiteral("Экран_Курсор;Screen_Cursor"),
                     [](CallContext& c) { uiServices().setScreenCursor(cursorFromName(c.text(0))); });

    // The script's variable is not written: it still refers to the freed object, and using it raises a
    // script error.
    table.addDeclarations(
        {QStringLiteral("procedure FreeAndNil(var Obj:TObject);")},
        [](CallContext& c) {
            // A null object is skipped; otherwise the object is deleted here.
            if (TObject* object = c.object(0))
                delete object;
        },
        Pump::Yes);

    table.addDeclarations(
        {QStringLiteral("function UnAssigned:variant;")}, [](CallContext& c) { c.setResult(Variant()); }, Pump::Yes);

    // False only for an empty variant, such as the value UnAssigned returns.
    table.addDeclarations(
        {QStringLiteral("function VariantOk(V:variant):boolean;")},
        [](CallContext& c) { c.setResult(!c.arg(0).isEmpty()); }, Pump::Yes);

    // Declared without behaviour: a call returns 0.
    table.addAliases(QStringLiteral("function"), QStringLiteral("variant"), QStringLiteral("V:variant;Num:integer"),
                     QStringLiteral("ВарМассив_Значение_Получить;VarArray_Val_Get"), {});

    table.addAliases(
        QStringLiteral("function"), QStringLiteral("boolean"),
        QStringLiteral("sCaption:string;sHead:string;Var Sx:string"), QStringLiteral("InputQuery"),
        [](CallContext& c) {
            // Unlike String_InputValue, the var parameter comes last. Its text is taken untrimmed
            // and written back only when the dialog is confirmed.
            QString value = c.rawText(2);
            const bool ok = uiServices().inputQuery(c.text(0), c.text(1), value);
            if (ok)
                c.setArg(2, value);
            c.setResult(ok);
        },
        Pump::Yes);
}

} // namespace ormivex
