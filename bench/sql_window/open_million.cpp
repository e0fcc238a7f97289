// How long the SQL window takes to open a query over 1,000,000 rows: from the run button to a table with
// rows in it (offscreen platform, real embedded database). Rows are fetched as the table needs them, so
// the time must not grow with the size of the result. Target: under a second.
// Usage: bench_sql_window [ROWS]
#include "data/fb_database.h"
#include "platform/ui_services.h"
#include "shell/sql/sql_window.h"
#include "shell/ui/qt_ui_services.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolButton>

#include <cstdio>

using namespace ormivex;

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QtUiServices ui;
    setUiServices(&ui);
    const int rows = argc > 1 ? std::atoi(argv[1]) : 1000000;

    QTemporaryDir dir;
    FbSettings s;
    s.databaseName = dir.filePath(QStringLiteral("BENCH.FDB"));
    FbDatabase::createDatabase(s);
    FbDatabase db;
    db.settings().databaseName = s.databaseName;
    db.connect();
    db.run({QStringLiteral("create table T (ID integer, NAME varchar(60), AMOUNT numeric(15,2), D date)")});
    QElapsedTimer fill;
    fill.start();
    db.run({QStringLiteral("execute block as declare i integer = 0; begin while (i < %1) do begin "
                           "insert into T values (:i, 'name ' || :i, :i / 100.0, dateadd(mod(:i, 3650) day to "
                           "date '2000-01-01')); i = i + 1; end end")
                .arg(rows)});
    std::printf("filled %d rows in %.1f s\n", rows, fill.elapsed() / 1000.0);

    for (int round = 1; round <= 3; ++round) {
        db.startTransaction();
        SqlQueryWindow window;
        window.prepare(db, QStringLiteral("select * from T order by ID"));
        window.show();
        QApplication::processEvents();
        QElapsedTimer clock;
        clock.start();
        window.findChild<QToolButton*>(QStringLiteral("SB_Query_Open"))->click();
        QApplication::processEvents();
        const qint64 ms = clock.elapsed();
        std::printf("round %d: opened in %lld ms, %d rows in the table, all fetched: %s\n", round,
                    static_cast<long long>(ms), window.table()->model()->rowCount(),
                    window.result().allFetched() ? "yes" : "no");
    }
    std::printf("target: under 1000 ms\n");
    setUiServices(nullptr);
    return 0;
}
