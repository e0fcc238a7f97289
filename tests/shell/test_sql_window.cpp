// The SQL query window over a real embedded database, opened through the UI services as fbDB_SQL_Open
// opens it and driven through its widgets; and the choice of the statement a run sends.
#include "window_fixture.h"

#include "data/excel.h"
#include "shell/sql/sql_text.h"
#include "shell/sql/sql_window.h"
#include "shell/textview/text_viewer.h"

#include <QAction>
#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QToolButton>

using namespace ormivex;
using namespace ormivex::test;

namespace {

// Each test gets a new embedded database file in its own temporary folder, holding table T with
// two rows: ID 1 with a two-line NOTE, and ID 2 with a 200-character NAME and a null NOTE.
// Statements the database runs after set-up are collected in sent.
class SqlWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        FbSettings s;
        s.databaseName = dir.filePath(QStringLiteral("SQL.FDB"));
        // createDatabase gets a settings object of its own; only the file name is copied into db's
        // settings before db connects.
        FbDatabase::createDatabase(s);
        db.settings().databaseName = s.databaseName;
        db.connect();
        db.run({QStringLiteral("create table T (ID integer, NAME varchar(200), NOTE blob sub_type text)")});
        db.run({QStringLiteral("insert into T values (1, 'first', 'line one' || ascii_char(10) || 'line two')")});
        // At 200 characters, this name is the widest value of NAME, so the width tests can tell a
        // capped column (30 or 12 characters) from an uncapped one (200).
        db.run({QStringLiteral("insert into T values (2, '") + QString(200, u'n') + QStringLiteral("', null)")});
        // The trace is installed after the set-up statements, so none of them appear in sent;
        // EmptyTextShowsTheTemplateAndRunsNothingUntilAsked depends on this.
        db.setTrace([this](const QStringList& lines) { sent.append(lines.join(u'\n')); });
    }
    // Opens the window as fbDB_SQL_Open does and runs the steps on it.
    bool open(const QString& sql, std::function<void(SqlQueryWindow*)> steps)
    {
        // The transaction is started before the window opens. steps is queued as the answer to the
        // next window shown, so it runs while sqlWindow's window is up. sqlWindow's result becomes
        // open's result.
        db.startTransaction();
        DialogAnswers answers;
        answers.then([steps](QWidget* w) {
            auto* window = qobject_cast<SqlQueryWindow*>(w);
            ASSERT_NE(window, nullptr) << "expected the SQL window, got " << w->metaObject()->className();
            steps(window);
        });
        return uiServices().sqlWindow(db, sql);
    }
    // The controls are reached by object name through child, which also records a failure when a
    // name is missing.
    static void run(SqlQueryWindow* w) { QTest::mouseClick(child<QToolButton>(w, "SB_Query_Open"), Qt::LeftButton); }
    static void closeOk(SqlQueryWindow* w) { QTest::mouseClick(child<QPushButton>(w, "OKBtn"), Qt::LeftButton); }
    static QPlainTextEdit* memo(SqlQueryWindow* w) { return child<QPlainTextEdit>(w, "Memo_SQL"); }
    static void setText(SqlQueryWindow* w, const QString& text) { memo(w)->setPlainText(text); }
    // Tests select different column aliases (A, B, C), so the first heading shows which statement
    // a run sent.
    static QString heading(SqlQueryWindow* w, int col)
    {
        return w->table()->model()->headerData(col, Qt::Horizontal, Qt::DisplayRole).toString();
    }

    QTemporaryDir dir;
    FbDatabase db;
    QStringList sent;
};

} // namespace

// Text of only blanks gives the four-line template and an empty model, and nothing reaches the
// database until a run is asked for.
TEST_F(SqlWindowTest, EmptyTextShowsTheTemplateAndRunsNothingUntilAsked)
{
    EXPECT_TRUE(open(QStringLiteral("  "), [this](SqlQueryWindow* w) {
        EXPECT_EQ(w->windowTitle(), u"SQL-запросы");
        EXPECT_EQ(memo(w)->toPlainText(), u"select\n*\nfrom\n???");
        EXPECT_EQ(w->table()->model()->rowCount(), 0);
        EXPECT_EQ(w->table()->model()->columnCount(), 0);
        EXPECT_TRUE(sent.isEmpty()) << sent.join(u';').toStdString();
        closeOk(w);
    }));
}

TEST_F(SqlWindowTest, CloseBoxGivesFalseAndTheCloseButtonTrueWithOrWithoutARun)
{
    // All four combinations are checked: only the OK button gives true, whether or not a query ran
    // first.
    for (bool ran : {false, true}) {
        for (bool viaButton : {false, true}) {
            SCOPED_TRACE(QStringLiteral("ran %1, button %2").arg(ran).arg(viaButton).toStdString());
            const bool result = open(QStringLiteral("select ID from T"), [&](SqlQueryWindow* w) {
                if (ran) {
                    run(w);
                    EXPECT_EQ(w->table()->model()->rowCount(), 2);
                }
                // Escape is sent to the table, not the window, and the window must stay open after
                // it.
                QTest::keyClick(w->table(), Qt::Key_Escape);
                EXPECT_TRUE(w->isVisible()) << "Escape does not close the window";
                if (viaButton)
                    closeOk(w);
                else
                    w->close();
            });
            EXPECT_EQ(result, viaButton);
        }
    }
}

TEST_F(SqlWindowTest, DisconnectedDatabaseShowsNothing)
{
    // With the connection closed, sqlWindow has to return false. The answer set none has nothing
    // queued for any window.
    db.disconnect();
    DialogAnswers none;
    EXPECT_FALSE(uiServices().sqlWindow(db, QStringLiteral("select ID from T")));
    QTest::qWait(50);
}

TEST_F(SqlWindowTest, ColumnWidthLimitInCharacters)
{
    // By default CB_YesAutiFit is checked and SE_W is 30. NAME (200 wide) is capped to 30
    // characters, so column 0 is between 30 and 31 digit widths wide. ID keeps its own width of
    // 11.
    open(QStringLiteral("select NAME, ID from T"), [](SqlQueryWindow* w) {
        const int digit = QFontMetrics(w->table()->font()).horizontalAdvance(u'0');
        auto* limit = child<QCheckBox>(w, "CB_YesAutiFit");
        auto* chars = child<QSpinBox>(w, "SE_W");
        EXPECT_TRUE(limit->isChecked());
        EXPECT_EQ(chars->value(), 30);
        run(w);
        EXPECT_GE(w->table()->columnWidth(0), 30 * digit);
        EXPECT_LT(w->table()->columnWidth(0), 31 * digit);
        EXPECT_EQ(w->result().fields()[0].displayWidth, 30);
        EXPECT_EQ(w->result().fields()[1].displayWidth, 11) << "an integer stays under the limit";
        const struct {
            bool checked;
            int value;
            int expected;
        } cases[] = {{false, 30, 200}, {true, 0, 200}, {true, -5, 200}, {true, 12, 12}};
        for (const auto& c : cases) {
            limit->setChecked(c.checked);
            chars->setValue(c.value);
            run(w);
            EXPECT_EQ(w->result().fields()[0].displayWidth, c.expected) << c.checked << " " << c.value;
            EXPECT_GE(w->table()->columnWidth(0), c.expected * digit);
        }
        closeOk(w);
    });
}

TEST_F(SqlWindowTest, NavigatorAndRowsFetchedAsTheTableScrolls)
{
    // IDs 3 to 1000 are added to the two set-up rows, which gives exactly 1000 rows with IDs 1 to
    // 1000.
    db.run({QStringLiteral("execute block as declare i integer = 3; begin while (i <= 1000) do begin "
                           "insert into T (ID, NAME) values (:i, 'row ' || :i); i = i + 1; end end")});
    open(QStringLiteral("select ID from T order by ID"), [](SqlQueryWindow* w) {
        run(w);
        QAbstractItemModel* m = w->table()->model();
        const int first = m->rowCount();
        EXPECT_GT(first, 0);
        // Rows are fetched as needed, so the first count is above 0 but below 1000, and allFetched
        // is false.
        EXPECT_LT(first, 1000) << "rows come as they are needed";
        EXPECT_FALSE(w->result().allFetched());
        auto current = [&] { return w->table()->currentIndex().data().toString(); };
        EXPECT_EQ(current(), u"1");
        QTest::mouseClick(child<QToolButton>(w, "Next"), Qt::LeftButton);
        EXPECT_EQ(current(), u"2");
        QTest::mouseClick(child<QToolButton>(w, "Prior"), Qt::LeftButton);
        // Two Prior clicks from ID 2 stop at ID 1; there is no row before the first.
        QTest::mouseClick(child<QToolButton>(w, "Prior"), Qt::LeftButton);
        EXPECT_EQ(current(), u"1");
        w->table()->scrollToBottom();
        QTest::qWait(50);
        EXPECT_GT(m->rowCount(), first) << "scrolling to the end fetches more";
        // Last fetches every remaining row, so afterwards the model has all 1000 rows and the
        // status label reads "1000 из 1000".
        QTest::mouseClick(child<QToolButton>(w, "Last"), Qt::LeftButton);
        EXPECT_EQ(current(), u"1000");
        EXPECT_EQ(m->rowCount(), 1000);
        EXPECT_TRUE(w->result().allFetched());
        EXPECT_TRUE(child<QLabel>(w, "Label_Status")->text().contains(u"1000 из 1000"))
            << child<QLabel>(w, "Label_Status")->text().toStdString();
        // Next on the last row stays on ID 1000.
        QTest::mouseClick(child<QToolButton>(w, "Next"), Qt::LeftButton);
        EXPECT_EQ(current(), u"1000");
        QTest::mouseClick(child<QToolButton>(w, "First"), Qt::LeftButton);
        EXPECT_EQ(current(), u"1");
        closeOk(w);
    });
}

TEST_F(SqlWindowTest, CellViewerShowsTheWholeValueUnderTheFieldName)
{
    open(QStringLiteral("select ID, NOTE as TEXT_NOTE from T order by ID"), [](SqlQueryWindow* w) {
        run(w);
        // The table shows a multi-line value as its first line followed by " ...". The viewer
        // checked below must show the whole value.
        EXPECT_EQ(w->table()->model()->index(0, 1).data().toString(), u"line one ...") << "one line in the table";
        // One set of answers per window: the next one opens only after the first is gone.
        {
            DialogAnswers viewer;
            viewer.then([](QWidget* v) {
                auto* tv = qobject_cast<TextViewer*>(v);
                ASSERT_NE(tv, nullptr) << v->metaObject()->className();
                EXPECT_EQ(tv->windowTitle(), u"Просмотр содержимого поля");
                EXPECT_EQ(child<QLabel>(tv, "Label_Head")->text(), u"Поле: TEXT_NOTE");
                EXPECT_EQ(tv->memo()->toPlainText(), u"line one\nline two");
                EXPECT_TRUE(tv->memo()->isReadOnly());
                EXPECT_FALSE(tv->isMaximized());
                QTest::mouseClick(child<QPushButton>(tv, "OKBtn"), Qt::LeftButton);
            });
            // The helper clicks first and then double-clicks, so the view acts on cell (0, 1).
            doubleClick(w->table()->viewport(), cellCenter(w->table(), 0, 1));
        }
        // The pop-up menu's command on the current cell.
        w->table()->setCurrentIndex(w->table()->model()->index(1, 0));
        // The test expects this action, run with the current cell on row 1, column 0, to open a
        // viewer headed by field ID.
        auto* n1 = w->findChild<QAction*>("N1");
        ASSERT_NE(n1, nullptr);
        EXPECT_EQ(n1->text(), u"Открыть ячйку в отдельном окне");
        {
            DialogAnswers viewer;
            viewer.then([](QWidget* v) {
                EXPECT_EQ(child<QLabel>(v, "Label_Head")->text(), u"Поле: ID");
                QTest::keyClick(v, Qt::Key_Escape);
            });
            n1->trigger();
        }
        closeOk(w);
    });
}

TEST_F(SqlWindowTest, SelectionOrStatementUnderTheCaretOrTheWholeText)
{
    open(QString(), [](SqlQueryWindow* w) {
        // The caret on the "2" selects the second statement, whose column is B. Position 3 is
        // inside the first statement, so Ctrl+Enter runs the statement with column A.
        setText(w, QStringLiteral("select 1 as A from rdb$database;\nselect 2 as B from rdb$database;"));
        QTextCursor c = memo(w)->textCursor();
        c.setPosition(int(memo(w)->toPlainText().indexOf(u'2')));
        memo(w)->setTextCursor(c);
        run(w);
        EXPECT_EQ(heading(w, 0), u"B");
        c.setPosition(3);
        memo(w)->setTextCursor(c);
        QTest::keyClick(memo(w), Qt::Key_Return, Qt::ControlModifier);
        EXPECT_EQ(heading(w, 0), u"A") << "Ctrl+Enter runs as the button does";
        // A selection runs as it is.
        c.setPosition(int(memo(w)->toPlainText().indexOf(QStringLiteral("select 2"))));
        // The selection runs from "select 2" up to, but not including, the final ";".
        c.setPosition(int(memo(w)->toPlainText().size()) - 1, QTextCursor::KeepAnchor);
        memo(w)->setTextCursor(c);
        run(w);
        EXPECT_EQ(heading(w, 0), u"B");
        // One statement with its ";" is the whole text.
        setText(w, QStringLiteral("select 3 as C\nfrom rdb$database;\n"));
        run(w);
        EXPECT_EQ(heading(w, 0), u"C");
        closeOk(w);
    });
}

TEST_F(SqlWindowTest, EmptyTextAndServerErrorsAreReportedAndTheWindowStays)
{
    // The box a run shows, answered with OK.
    const auto boxOf = [](SqlQueryWindow* w, const QString& text) {
        // boxOf replaces the text, queues OK for the box the run shows, runs, and returns the
        // box's first text.
        setText(w, text);
        DialogAnswers box;
        box.ok();
        run(w);
        return box.texts.value(0);
    };
    EXPECT_TRUE(open(QStringLiteral("select ID from T"), [&](SqlQueryWindow* w) {
        run(w);
        ASSERT_EQ(w->table()->model()->rowCount(), 2);
        EXPECT_EQ(boxOf(w, QStringLiteral("  \n ")), u"Ошибка. Запрос - пуст...");
        // A failed run still closes the earlier two-row result before the box appears.
        EXPECT_EQ(w->table()->model()->rowCount(), 0) << "the run closed the old result first";
        const QString unknown = boxOf(w, QStringLiteral("select * from NO_SUCH_TABLE"));
        EXPECT_TRUE(unknown.contains(u"NO_SUCH_TABLE")) << unknown.toStdString();
        EXPECT_FALSE(w->result().isOpen());
        // Some message must be shown for delete, and no result may be left open.
        EXPECT_FALSE(boxOf(w, QStringLiteral("delete from T")).isEmpty());
        EXPECT_FALSE(w->result().isOpen());
        EXPECT_TRUE(w->isVisible());
        closeOk(w);
    }));
    // The count is read after the window has closed. It is still 2, so the delete never reached
    // the database.
    EXPECT_EQ(db.run({QStringLiteral("select count(*) from T")}).rows[0][0], u"2")
        << "a statement that returns no rows is not run";
}

TEST_F(SqlWindowTest, ExportWritesEveryRowAndMovesToTheLast)
{
    // Exports go to a temporary folder. ListingUi only records the spreadsheet it is asked to
    // open, and there must be exactly one.
    QTemporaryDir out;
    Excel_SetExportsFolder(out.path() + u'/');
    ListingUi ui;
    open(QStringLiteral("select ID, NAME from T order by ID"), [](SqlQueryWindow* w) {
        run(w);
        QTest::mouseClick(child<QToolButton>(w, "SpeedButton1"), Qt::LeftButton);
        // The export leaves the current row on the last of the two rows.
        EXPECT_EQ(w->table()->currentIndex().row(), 1);
        closeOk(w);
    });
    ASSERT_EQ(ui.opened.size(), 1);
    const QJsonObject sheet = sheetValues(ui.opened[0]);
    // In the sheet the title is in A3, the headings are on row 5 from column B, and the data
    // starts on row 6. So C6 is NAME of ID 1 and B7 is ID 2.
    EXPECT_EQ(sheet["A3"].toString(), u"Vandrel: Результат запроса");
    EXPECT_EQ(sheet["B5"].toString(), u"ID");
    EXPECT_EQ(sheet["C6"].toString(), u"first");
    EXPECT_EQ(sheet["B7"].toInt(), 2);
}

TEST(SqlText, StatementToRun)
{
    const QString two = QStringLiteral("select 1 from a;\nselect ';' from b -- x;y\n;\n\nselect 3 /* ; */ from c");
    const auto at = [&](const char* marker) { return int(two.indexOf(QLatin1String(marker))); };
    const struct {
        QString text;
        int selStart, selEnd, caret;
        QString expected;
    } cases[] = {
        {two, 0, 0, at("a;"), QStringLiteral("select 1 from a")},
        {two, 0, 0, at("a;") + 2, QStringLiteral("select 1 from a")}, // just after its ";"
        {two, 0, 0, at("';'"), QStringLiteral("\nselect ';' from b -- x;y\n")},
        {two, 0, 0, at("3"), QStringLiteral("\n\nselect 3 /* ; */ from c")},
        {two, 0, 0, int(two.size()), QStringLiteral("\n\nselect 3 /* ; */ from c")},
        {two, at("select ';'"), at(" from b"), 0, QStringLiteral("select ';'")},
        {QStringLiteral("select 1 from x;  "), 0, 0, 0, QStringLiteral("select 1 from x")},
        {QStringLiteral("select 'a;b' from x"), 0, 0, 5, QStringLiteral("select 'a;b' from x")},
        {QStringLiteral("select \"A;\" from x; select 2 from y"), 0, 0, 2, QStringLiteral("select \"A;\" from x")},
        {QStringLiteral("select 'it''s;' from x;select 2 from y"), 0, 0, 30, QStringLiteral("select 2 from y")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sqlTextToRun(c.text, c.selStart, c.selEnd, c.caret), c.expected)
            << c.text.toStdString() << " @" << c.caret;
}
