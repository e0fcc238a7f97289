// Screenshots of the grid window, the SQL query window (over a real embedded database), the text viewer,
// the folder dialog and the file dialog on a real X server (scripts/screenshots runs this under Xvfb).
// Usage: windows_screenshots OUTPUT_DIR
#include "data/fb_database.h"
#include "data/grid.h"
#include "platform/format_settings.h"
#include "shell/ui/qt_translations.h"
#include "shell/files/file_dialog.h"
#include "shell/files/folder_dialog.h"
#include "shell/grid/grid_window.h"
#include "shell/sql/sql_window.h"
#include "shell/textview/text_viewer.h"
#include "shell/ui/qt_ui_services.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <cstdio>

using namespace ormivex;

namespace {

// outDir is set once in main, before any shot is taken.
QString outDir;

// shoot shows the window and brings it to the front, gives it 400 ms to paint, then saves only the
// widget's own image. It prints the path for the calling script and hides the window, so each shot
// shows a single window.
void shoot(QWidget* window, const char* name)
{
    window->show();
    window->raise();
    window->activateWindow();
    QTest::qWait(400);
    const QString path = outDir + u'/' + QString::fromLatin1(name) + QStringLiteral(".png");
    window->grab().save(path);
    std::printf("%s\n", path.toUtf8().constData());
    window->hide();
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    installQtTranslations(app); // as the program does: the shots show what a user sees
    QApplication::setApplicationName(QStringLiteral("Ormivex"));
    // Usage errors end the program with status 2, before any window is created.
    if (argc < 2) {
        std::fputs("Usage: windows_screenshots OUTPUT_DIR\n", stderr);
        return 2;
    }
    outDir = QString::fromLocal8Bit(argv[1]);
    QtUiServices ui;
    setUiServices(&ui);
    // Format settings come from the C locale, so numbers and dates in the shots do not depend on
    // the locale of the machine running the program.
    setFormatSettings(formatSettingsFromLocale(QLocale::c()));
    // tmp holds the database and the folder tree for the dialogs, and is removed when main
    // returns.
    QTemporaryDir tmp;

    {
        ScriptGrid g;
        // Cells are set as (column, row), with headings on row 0 and data on rows 1 to 8. For
        // example, row 3 gets towns[3] = Казань, amount 3703.50 and day 13.
        g.setColCount(5);
        g.setRowCount(9);
        const QStringList heads{"№", "Город", "Улица", "Сумма", "Дата"};
        for (int c = 0; c < 5; ++c)
            g.setCell(c, 0, heads[c]);
        const QStringList towns{"Москва", "Тверь", "Санкт-Петербург", "Казань"};
        for (int r = 1; r < 9; ++r) {
            g.setCell(0, r, QString::number(r));
            g.setCell(1, r, towns[r % 4]);
            g.setCell(2, r, QStringLiteral("ул. Садовая, д. %1").arg(r * 7));
            g.setCell(3, r, QString::number(r * 1234.5, 'f', 2));
            g.setCell(4, r, QStringLiteral("%1.03.2026").arg(r + 10));
        }
        GridWindow window;
        window.prepare(g, QStringLiteral("Сетка: адреса"), QStringLiteral("Адреса клиентов"), false, true);
        window.resize(645, 523);
        window.show();
        // The shot is taken after SpeedButton1 has been pressed and one cell has been edited
        // through the model.
        window.findChild<QToolButton*>(QStringLiteral("SpeedButton1"))->click();
        window.model()->setData(window.model()->index(2, 1), QStringLiteral("Тула"), Qt::EditRole);
        shoot(&window, "grid-window");
    }

    {
        FbSettings s;
        s.databaseName = tmp.filePath(QStringLiteral("SHOTS.FDB"));
        FbDatabase::createDatabase(s);
        FbDatabase db;
        db.settings().databaseName = s.databaseName;
        db.connect();
        db.run({QStringLiteral("create table CLIENTS (ID integer, NAME varchar(200), CITY varchar(40), "
                               "AMOUNT numeric(15,2), SINCE date)")});
        // The 5000 rows with long names give the SQL window a result that is only partly fetched,
        // with NAME capped by the column limit.
        db.run({QStringLiteral("execute block as declare i integer = 1; begin while (i <= 5000) do begin "
                               "insert into CLIENTS values (:i, 'Клиент номер ' || :i || ' с длинным названием "
                               "организации', 'Город ' || mod(:i, 17), :i * 3.25, dateadd(:i day to date "
                               "'2020-01-01')); i = i + 1; end end")});
        // The transaction is started before prepare, the same order the tests' open uses.
        db.startTransaction();
        SqlQueryWindow window;
        window.prepare(db, QStringLiteral("select ID, NAME, CITY, AMOUNT, SINCE\nfrom CLIENTS\norder by ID"));
        window.resize(900, 560);
        window.show();
        window.runQuery();
        shoot(&window, "sql-window");
        // Preparing with empty text gives the template shown before any run.
        SqlQueryWindow empty;
        empty.prepare(db, QString());
        empty.resize(556, 381);
        shoot(&empty, "sql-window-template");
    }

    {
        TextViewer viewer;
        viewer.prepare(QStringLiteral("Клиент номер 17 с длинным названием организации, которое не помещается в "
                                      "ячейку таблицы и поэтому показано целиком в отдельном окне.\n\nВторая строка."),
                       QStringLiteral("Просмотр содержимого поля"), QStringLiteral("Поле: NAME"), false);
        viewer.resize(640, 360);
        shoot(&viewer, "text-viewer");
    }

    {
        const QString base = tmp.path() + QStringLiteral("/Проекты/");
        for (const char* sub : {"Отчёты", "Скрипты", "Архив"})
            QDir().mkpath(base + QString::fromUtf8(sub));
        // The files are created empty; opening them for writing is enough to make them appear in
        // the dialogs.
        for (const char* file : {"план.txt", "сводка.xlsx", "notes.md"}) {
            QFile f(base + QString::fromUtf8(file));
            f.open(QIODevice::WriteOnly);
        }
        FolderDialog dialog;
        dialog.prepare(QStringLiteral("Папка для отчётов"), QStringLiteral("Выберите папку, куда сохранить отчёты"),
                       base);
        shoot(&dialog, "folder-dialog");

        QFileDialog files;
        setUpFileDialog(files, base, base + QStringLiteral("план.txt"), QStringLiteral("Тексты|*.txt|Все файлы|*.*"),
                        512);
        files.resize(760, 460);
        shoot(&files, "file-dialog");
    }
    // The services are reset before ui is destroyed, so the global pointer never refers to a
    // destroyed object.
    setUiServices(nullptr);
    return 0;
}
