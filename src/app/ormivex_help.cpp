// ormivex-help: writes the help page "Ormivex.html" at build time: how to use the program, and the whole
// catalogue of host functions taken from the registration table, so the page never drifts from the code.
// Usage: ormivex-help OUTPUT.html
#include "app/function_families.h"
#include "engine/visual_classes.h"
#include "host/function_table.h"
#include "library/data_functions.h"
#include "library/files.h"
#include "library/messages.h"
#include "library/strings.h"
#include "library/system_functions.h"
#include "library/time_functions.h"

#include <QCoreApplication>
#include <QFile>
#include <QSet>

#include <memory>
#include <vector>

#include <cstdio>

using namespace ormivex;

namespace {

// The families as the library registers them; a function that none of them registers (a family added to
// registerAllFunctions only) is still listed, under "Прочие / Other", so the page never misses one.
struct Family {
    // Heading of the family's section and its table-of-contents entry; it holds Cyrillic, so main
    // reads it with QString::fromUtf8.
    const char* title;
    // Adds this family's rows to the table it is given; main calls it on a fresh FunctionTable, so
    // one family's rows can be told apart from the full table's.
    void (*registerRows)(FunctionTable&);
};
// The order here is the order of the sections on the page; the catch-all section, when one is
// needed, comes after the last of these.
const Family kFamilies[] = {
    {"Панель сообщений / Message panel", registerMessageFunctions},
    {"Система, варианты и диалоги / System, variants and dialogs", registerSystemFunctions},
    {"Текст, списки строк, транслитерация / Text, string lists, transliteration", registerTextFunctions},
    {"Время и дата / Time and date", registerTimeFunctions},
    {"Файлы и папки / Files and folders", registerFileFunctions},
    {"База данных, сетки, экспорт / Database, grids, export", registerDataFunctions},
};

// Every name, declaration, title and class text passes through here before it enters the page, so
// characters such as < and & in a declaration show as text instead of markup.
QString esc(const QString& s)
{
    return s.toHtmlEscaped();
}

// Static usage section placed between the page head and the function list; its heading's id "use"
// is the target of the head's first link.
const char* const kUsage = R"(
<h2 id="use">Как пользоваться / How to use</h2>
<p>Ormivex keeps scripts in the folder <code>Scripts/</code> beside the program. The settings file
<code>Ormivex.ini</code>, the hot key list <code>qxFS_HotKeys.txt</code>, the global variables
<code>qxFS_LVG.txt</code> and the database <code>ORMIVEX.FDB</code> live beside the program too.</p>
<h3>Главное окно / Main window</h3>
<ul>
<li><b>Скрипты</b>: choose a root, a folder and a filter on the left; the file list shows the scripts, the
preview on the right shows the selected one with its language.</li>
<li><b>Выполнить</b> (F9): runs the selected script; its messages appear on the tab
<b>Панель сообщений</b>. After a successful run the script tab comes back.</li>
<li><b>Редактировать</b> (F4, Enter or a double click): opens the editor on the script.</li>
<li><b>Создать новый</b> (Ctrl+N): asks for a name and a language and writes a new script from the
language's template.</li>
<li><b>Удалить</b> (Del in the file list): deletes the script after two questions.</li>
<li><b>Создать папку</b> (F7, or the folder tree's context menu): creates a folder in the current one.</li>
<li><b>Настройки</b>: the hot keys that run scripts while other programs have the focus.</li>
<li><b>Help</b> (F1): this page.</li>
</ul>
<h3>Редактор скриптов / Script editor</h3>
<ul>
<li>Ctrl+N new script from the template, Ctrl+O open, Ctrl+S save, Ctrl+Shift+S save as.</li>
<li>Ctrl+F9 checks the script for errors and puts the caret on the error; F9 runs the text in the window
with the debug mode on (debug messages are shown); its messages go to the editor's own panel.</li>
<li>"Сохранять значения глобальных переменных": whether a run from the editor saves the global variables.</li>
<li>OK (Alt+Enter) saves a changed script and closes; Cancel (Esc) asks whether to save a changed script.</li>
</ul>
<h3>Языки / Languages</h3>
<p>The first line of a script chooses its language: <code>#language PascalScript</code> (.pas),
<code>#language C++Script</code> (.cpp), <code>#language JScript</code> (.js) or
<code>#language BasicScript</code> (.vb).</p>
<p>Every script sees the four result variables <code>Script_Result</code>, <code>Script_Error_Code</code>,
<code>Script_Error_Msg</code> and <code>Script_Action_Result</code>, and the host functions below. Each
host function has a Russian and an English name.</p>
)";

} // namespace

// Takes exactly one argument, the output path; returns 2 for a wrong argument count, 1 when the
// page cannot be written and 0 once it is written.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fputs("Usage: ormivex-help OUTPUT.html\n", stderr);
        return 2;
    }
    // The full table, filled the same way as for a run; the header counts come from it, and its
    // rows decide what goes under Other.
    FunctionTable table;
    registerAllFunctions(table);

    // Each family's rows, in registration order; the first name of a row identifies it.
    std::vector<std::unique_ptr<FunctionTable>> tables;
    QList<std::pair<QString, QList<const FunctionRow*>>> families;
    QSet<QString> listed;
    for (const Family& f : kFamilies) {
        // Each family gets a table of its own, kept alive in tables because the rows lists hold
        // raw pointers into it until the page is written.
        tables.push_back(std::make_unique<FunctionTable>());
        f.registerRows(*tables.back());
        QList<const FunctionRow*> rows;
        for (const auto& row : tables.back()->rows()) {
            rows.append(row.get());
            // Only the first name is keyed, so a row of the full table later counts as listed when
            // its first name matches a family row's first name.
            listed.insert(FunctionTable::nameKey(row->names.value(0)));
        }
        families.append({QString::fromUtf8(f.title), rows});
    }
    QList<const FunctionRow*> others;
    // Any row of the full table whose first-name key no family registered goes to Other, in the
    // full table's order.
    for (const auto& row : table.rows()) {
        if (!listed.contains(FunctionTable::nameKey(row->names.value(0))))
            others.append(row.get());
    }
    // The Other section is added only when it has rows, so the page never shows an empty Other
    // heading or table.
    if (!others.isEmpty())
        families.append({QStringLiteral("Прочие / Other"), others});

    QString html;
    // Page head: inline styles, the title and links to the three sections; the function counts are
    // appended by the next statement inside the open paragraph, which it then closes.
    html += QStringLiteral("<!DOCTYPE html>\n<html lang=\"ru\"><head><meta charset=\"utf-8\">"
                           "<title>Ormivex: справка / help</title><style>"
                           "body{font-family:sans-serif;max-width:70em;margin:1em auto;padding:0 1em;line-height:1.4}"
                           "code,td.decl{font-family:monospace}table{border-collapse:collapse;width:100%}"
                           "td,th{border:1px solid #ccc;padding:3px 6px;vertical-align:top;text-align:left}"
                           "th{background:#eef}h2{border-bottom:1px solid #aaa}"
                           "</style></head><body>\n<h1>Ormivex</h1>\n<p>Интерпретатор скриптов / Script interpreter. "
                           "Version 0.18 [15.07.2015].</p>\n<p><a href=\"#use\">How to use</a> &middot; "
                           "<a href=\"#classes\">Window classes</a> &middot; "
                           "<a href=\"#functions\">Host functions</a> (");
    // Both counts come from the full table, not the per-family tables: the number of rows as
    // functions, and nameCount as names, since a row can carry several names.
    html += QString::number(table.rows().size()) + QStringLiteral(" functions, ") + QString::number(table.nameCount())
            + QStringLiteral(" names)</p>\n");
    html += QString::fromUtf8(kUsage);
    html += QStringLiteral("<h2 id=\"functions\">Функции / Host functions</h2>\n<ul>\n");
    // Entry i links to the anchor "f" followed by i, the id the second loop gives section i, so
    // both loops must walk families in the same order; the bracketed number is that section's row
    // count.
    for (int i = 0; i < families.size(); ++i)
        html += QStringLiteral("<li><a href=\"#f") + QString::number(i) + QStringLiteral("\">") + esc(families[i].first)
                + QStringLiteral("</a> (") + QString::number(families[i].second.size()) + QStringLiteral(")</li>\n");
    html += QStringLiteral("</ul>\n");
    for (int i = 0; i < families.size(); ++i) {
        html += QStringLiteral("<h3 id=\"f") + QString::number(i) + QStringLiteral("\">") + esc(families[i].first)
                + QStringLiteral("</h3>\n<table><tr><th>Names</th><th>Declarations</th></tr>\n");
        for (const FunctionRow* row : families[i].second) {
            html += QStringLiteral("<tr><td>");
            // All names of a function share one cell, joined by " / " in the row's own order.
            html += esc(row->names.join(QStringLiteral(" / ")));
            html += QStringLiteral("</td><td class=\"decl\">");
            QStringList decls;
            // Each declaration is escaped on its own before the <br> join, so the line breaks stay
            // markup while the declaration text does not.
            for (const QString& d : row->declarations())
                decls.append(esc(d));
            html += decls.join(QStringLiteral("<br>"));
            html += QStringLiteral("</td></tr>\n");
        }
        html += QStringLiteral("</table>\n");
    }
    // The classes scripts build their own windows with (the desktop program only; ormivex-run knows
    // their names but creates none).
    html += QStringLiteral("<h2 id=\"classes\">Классы окон / Window classes</h2>\n<p>Forms, controls, graphics "
                           "objects and dialogs a script creates itself; they work in the desktop program, while "
                           "ormivex-run only compiles scripts that name them.</p>\n<table><tr><th>Class</th>"
                           "<th>Ancestor</th><th>Published properties</th><th>Members</th></tr>\n");
    // One row per catalogue class: name, ancestor, published properties joined by "; " and members
    // one per line, every text escaped.
    for (const TfsVisualClassInfo& c : fsVisualClassCatalogue()) {
        QStringList members;
        for (const QString& m : c.members)
            members.append(esc(m));
        html += QStringLiteral("<tr><td>") + esc(c.name) + QStringLiteral("</td><td>") + esc(c.ancestor)
                + QStringLiteral("</td><td class=\"decl\">") + esc(c.published.join(QStringLiteral("; ")))
                + QStringLiteral("</td><td class=\"decl\">") + members.join(QStringLiteral("<br>"))
                + QStringLiteral("</td></tr>\n");
    }
    html += QStringLiteral("</table>\n");
    html += QStringLiteral("</body></html>\n");

    // The path arrives in the local 8-bit encoding of argv, while the page itself is always
    // written as UTF-8, matching its meta charset.
    QFile out(QString::fromLocal8Bit(argv[1]));
    // Truncate drops the tail of an older, longer page; a failed open and a negative write count
    // both end with status 1.
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(html.toUtf8()) < 0) {
        std::fprintf(stderr, "ormivex-help: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
