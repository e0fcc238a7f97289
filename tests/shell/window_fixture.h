// What the tests of the grid, SQL and file windows share: finding a window's controls by name, the cell of
// a table under the mouse, the input box's answer, and the UI services with the desktop's launcher
// replaced by a list of the files it was asked to open.
#pragma once

#include "shell_fixture.h"

#include <QFileInfo>
#include <QInputDialog>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QProcess>
#include <QTableView>
#include <QTest>

namespace ormivex::test {

template <typename T>
T* child(QWidget* window, const char* name)
{
    T* found = window->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

inline QPoint cellCenter(QTableView* table, int row, int col)
{
    return table->visualRect(table->model()->index(row, col)).center();
}

// A double click as the mouse makes it: a click, then the second press (item views act on a double click
// only on the item pressed first).
inline void doubleClick(QWidget* viewport, QPoint at)
{
    QTest::mouseClick(viewport, Qt::LeftButton, {}, at);
    QTest::mouseDClick(viewport, Qt::LeftButton, {}, at);
}

// The input box: checks its texts, replaces the value by typing and presses OK (or Cancel).
inline DialogAnswers::Answer answerInput(const QString& caption, const QString& prompt, const QString& shown,
                                         const QString& typed, bool ok = true)
{
    return [=](QWidget* w) {
        auto* box = qobject_cast<QInputDialog*>(w);
        ASSERT_NE(box, nullptr) << "expected the input box, got " << w->metaObject()->className();
        EXPECT_EQ(box->windowTitle(), caption);
        EXPECT_EQ(box->labelText(), prompt);
        EXPECT_EQ(box->textValue(), shown);
        auto* edit = box->findChild<QLineEdit*>();
        ASSERT_NE(edit, nullptr);
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, typed);
        if (ok)
            box->accept();
        else
            box->reject();
    };
}

// The Qt UI services, except that documents to open are only listed: the tests never start the
// desktop's spreadsheet program.
class ListingUi : public QtUiServices {
public:
    ListingUi() : previous_(&uiServices()) { setUiServices(this); }
    ~ListingUi() override { setUiServices(previous_); }
    bool openDocument(const QString& path) override
    {
        opened.append(path);
        return QFileInfo(path).isFile();
    }
    QStringList opened;

private:
    UiServices* previous_;
};

// Every cell of the first sheet of an .xlsx file as "A1" -> value (read back with openpyxl).
inline QJsonObject sheetValues(const QString& path)
{
    const char* script = R"(
import json, sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]
print(json.dumps({c.coordinate: c.value for row in ws.iter_rows() for c in row if c.value is not None}, default=str))
)";
    QProcess p;
    const QString python = QFileInfo::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
    p.start(python, {"-c", script, path});
    EXPECT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

} // namespace ormivex::test
