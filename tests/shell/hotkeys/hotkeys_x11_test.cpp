// The hot keys end to end on a real X server, through the main window as the program builds it: lines of
// the list file grabbed on the root window at start-up, presses made with xdotool while another client has
// the focus, the bound scripts run through the host's run protocol into the main window's message panel,
// the stop key ending an endless run while the status bar names it.
#include "../shell_fixture.h"

#include "host/script_host.h"
#include "shell/editor/editor_dialog.h"
#include "shell/editor/script_view.h"
#include "shell/hotkeys/hotkey_dialog.h"
#include "shell/hotkeys/hotkeys_page.h"
#include "shell/mainwindow/main_window.h"
#include "shell/ui/message_panel.h"

#include <QAction>
#include <QCheckBox>
#include <QMenu>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <atomic>
#include <chrono>
#include <thread>

// Xlib last: its macros (None, KeyPress, Bool, ...) clash with the Qt headers.
#include "x_server.h"

using namespace ormivex;
using namespace ormivex::test;
using hotkeys_test::XServer;

static ::testing::Environment* const shellEnvironment = ::testing::AddGlobalTestEnvironment(new ShellEnvironment);

namespace {

class HotKeysX11 : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(server.ok()) << "Xvfb did not start";
        ASSERT_NE(server.focusClient(), nullptr);
        qputenv("DISPLAY", server.display().toLatin1());
        folder = dir.path() + QStringLiteral("/");
    }

    void TearDown() override
    {
        if (window)
            window->close();
        window.reset();
        host.reset();
        qunsetenv("DISPLAY");
    }

    QString write(const QString& name, const QByteArray& bytes)
    {
        QFile f(folder + name);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return folder + name;
    }

    void writeList(const QStringList& lines)
    {
        write(HotKeyList::fileName(), lines.join(QStringLiteral("\r\n")).toUtf8() + "\r\n");
    }

    void allow(bool yes)
    {
        write(QStringLiteral("Ormivex.ini"), yes ? "[HotKeys]\r\nYes=1\r\n" : "[HotKeys]\r\nYes=0\r\n");
    }

    // The main window after its start-up step, which has loaded and activated the hot key list.
    HotKeysPage& start()
    {
        host = std::make_unique<ScriptHost>();
        host->setProgramFolder(folder);
        window = std::make_unique<TForm1>(*host, folder, QStringLiteral("ormivex"));
        window->show();
        EXPECT_TRUE(QTest::qWaitFor([&] { return window->started(); }, 5000));
        return *window->hotKeysPage;
    }

    QStringList messages() const { return window->messagePanel()->lines().lines(); }
    QString id(int row) const { return window->hotKeysPage->List_HotKeys_Id->item(row)->text(); }

    // Lets the window handle events until cond holds or ms pass.
    static bool waitFor(const std::function<bool()>& cond, int ms = 5000)
    {
        QElapsedTimer t;
        t.start();
        while (!cond() && t.elapsed() < ms)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return cond();
    }
    static void settle(int ms = 400)
    {
        waitFor([] { return false; }, ms);
    }

    QTemporaryDir dir;
    QString folder;
    XServer server;
    std::unique_ptr<ScriptHost> host;
    std::unique_ptr<TForm1> window;
};

} // namespace

TEST_F(HotKeysX11, PressRunsTheBoundScriptWhateverLocksAndLayout)
{
    const QString script = write(QStringLiteral("k.pas"), "begin\n  Msg_Add('pressed K');\nend.\n");
    writeList({QStringLiteral("+ctrl+shift+K  \t  ") + script});
    allow(true);
    HotKeysPage& p = start();
    ASSERT_TRUE(p.hotKeysAvailable());
    ASSERT_NE(id(0), QStringLiteral("0")) << "registered by the start-up step";
    EXPECT_EQ(server.atomName(id(0).toULong()), QStringLiteral("Ormivex_0"));
    EXPECT_EQ(window->PC_main->currentWidget(), window->ts_Scripts);

    const auto presses = [this] { return messages().count(QStringLiteral("pressed K")); };
    ASSERT_EQ(server.press(QStringLiteral("ctrl+shift+k")), 0);
    EXPECT_TRUE(waitFor([&] { return presses() == 1; }));
    EXPECT_EQ(window->PC_work->currentWidget(), window->ts_Script) << "a press switches no tab";

    // With Caps Lock and with Num Lock on, the same combination still reaches us.
    server.press(QStringLiteral("Caps_Lock"));
    server.press(QStringLiteral("ctrl+shift+k"));
    server.press(QStringLiteral("Caps_Lock"));
    EXPECT_TRUE(waitFor([&] { return presses() == 2; }));
    server.press(QStringLiteral("Num_Lock"));
    server.press(QStringLiteral("ctrl+shift+k"));
    server.press(QStringLiteral("Num_Lock"));
    EXPECT_TRUE(waitFor([&] { return presses() == 3; }));

    // Under a Russian layout the K key types "л" and still runs the script.
    ASSERT_EQ(server.tool(QStringLiteral("setxkbmap"), {QStringLiteral("ru")}), 0);
    settle();
    server.press(QStringLiteral("ctrl+shift+Cyrillic_el"));
    EXPECT_TRUE(waitFor([&] { return presses() == 4; }));
    // Activated while that layout is active, the line finds the K key by its place.
    EXPECT_EQ(p.HotKeys_Deactivate(), 1);
    EXPECT_EQ(p.HotKeys_Activate(), 1);
    server.press(QStringLiteral("ctrl+shift+Cyrillic_el"));
    EXPECT_TRUE(waitFor([&] { return presses() == 5; }));
    // The other program never saw the K key: the combination is ours.
    EXPECT_EQ(server.focusPresses(), 0);
    EXPECT_EQ(messages().size(), 5);

    // Closing saves the list and releases the keys: the combination reaches the other program again.
    window->close();
    window.reset();
    EXPECT_EQ(readAll(folder + HotKeyList::fileName()), "+ctrl+shift+K  \t  " + script.toUtf8() + "\r\n");
    server.press(QStringLiteral("ctrl+shift+Cyrillic_el"));
    EXPECT_EQ(server.focusPresses(), 1);
}

TEST_F(HotKeysX11, WithoutPermissionAPressRunsNothingButTheKeyStaysTaken)
{
    const QString script = write(QStringLiteral("k.pas"), "begin\n  Msg_Add('pressed K');\nend.\n");
    writeList({QStringLiteral("+ctrl+shift+K  \t  ") + script});
    allow(false);
    HotKeysPage& p = start();
    EXPECT_FALSE(window->cb_YesHotKey->isChecked());
    EXPECT_EQ(window->cb_YesHotKey, p.cb_YesHotKey);
    EXPECT_NE(id(0), QStringLiteral("0")) << "registered whatever the permission says";
    server.press(QStringLiteral("ctrl+shift+k"));
    settle(600);
    EXPECT_TRUE(messages().isEmpty());
    EXPECT_EQ(server.focusPresses(), 0);

    // Checking the box on the settings tab writes the setting at once, and the next press runs.
    window->PC_main->setCurrentWidget(window->ts_Settings);
    QTest::mouseClick(p.cb_YesHotKey, Qt::LeftButton, {}, QPoint(5, p.cb_YesHotKey->height() / 2));
    EXPECT_TRUE(readAll(folder + QStringLiteral("Ormivex.ini")).contains("Yes=1"));
    server.press(QStringLiteral("ctrl+shift+k"));
    EXPECT_TRUE(waitFor([&] { return messages().size() == 1; }));
}

TEST_F(HotKeysX11, ACombinationTakenByAnotherClientLeavesIdentifierZero)
{
    Display* other = server.focusClient();
    XGrabKey(other, XKeysymToKeycode(other, XK_j), ControlMask | ShiftMask, DefaultRootWindow(other), False,
             GrabModeAsync, GrabModeAsync);
    XSync(other, False);
    const QString script = write(QStringLiteral("j.pas"), "begin\n  Msg_Add('pressed J');\nend.\n");
    writeList({QStringLiteral("+ctrl+shift+J  \t  ") + script});
    allow(true);
    start();
    EXPECT_EQ(id(0), QStringLiteral("0"));
    server.press(QStringLiteral("ctrl+shift+j"));
    settle(600);
    EXPECT_TRUE(messages().isEmpty());
}

TEST_F(HotKeysX11, ActivationFollowsTheListOrderAndDeactivationReleases)
{
    const QString a = write(QStringLiteral("a.pas"), "begin\n  Msg_Add('A');\nend.\n");
    const QString d = write(QStringLiteral("d.pas"), "begin\n  Msg_Add('D');\nend.\n");
    writeList({
        QStringLiteral("+ctrl+shift+A  \t  ") + a, QStringLiteral("+ctrl+shift+D  \t  ") + d,
        QStringLiteral("-ctrl+shift+B  \t  ") + a, // unchecked: not registered
        QStringLiteral("+Ctrl  \t  ") + a,         // no key: binds nothing
        QStringLiteral("+ctrl+shift+E  \t  ") + folder + QStringLiteral("missing.pas"),
        QStringLiteral("+ctrl+shift+Я  \t  ") + a, // a code with no key: refused
    });
    allow(true);
    HotKeysPage& p = start();
    ASSERT_EQ(p.List_HotKeys->count(), 6);
    EXPECT_EQ(p.List_HotKeys->item(2)->checkState(), Qt::Unchecked);
    EXPECT_EQ(server.atomName(id(0).toULong()), QStringLiteral("Ormivex_0"));
    EXPECT_EQ(server.atomName(id(1).toULong()), QStringLiteral("Ormivex_1"));
    for (int row : {2, 3, 4, 5})
        EXPECT_EQ(id(row), QStringLiteral("0")) << row;

    // Deleting line 0 (context menu "Удалить", answered OK) and activating again registers the former
    // line 1 as "Ormivex_0".
    p.List_HotKeys->setCurrentRow(0);
    {
        DialogAnswers answers;
        answers.ok();
        p.commandDelete();
        EXPECT_EQ(answers.texts, QStringList{QStringLiteral("Удалить строку ?")});
    }
    ASSERT_EQ(p.List_HotKeys->count(), 5);
    EXPECT_EQ(p.HotKeys_Activate(), 1);
    EXPECT_EQ(server.atomName(id(0).toULong()), QStringLiteral("Ormivex_0"));
    server.press(QStringLiteral("ctrl+shift+d"));
    EXPECT_TRUE(waitFor([&] { return messages() == QStringList{QStringLiteral("D")}; }));

    p.List_HotKeys->setCurrentRow(0);
    emit p.List_HotKeys->itemClicked(p.List_HotKeys->item(0));
    EXPECT_EQ(p.re_HotKey->toPlainText(), QStringLiteral("Клавиши: CTRL+SHIFT+D\nСкрипт: d.pas\nПапка: ") + folder
                                              + QStringLiteral("\nKeyId: ") + id(0));

    EXPECT_EQ(p.HotKeys_Deactivate(), 1);
    EXPECT_EQ(id(0), QStringLiteral("0"));
    server.press(QStringLiteral("ctrl+shift+d"));
    settle(600);
    EXPECT_EQ(messages().size(), 1);
}

TEST_F(HotKeysX11, StopKeyEndsAnEndlessRunAndTheProgramStaysUsable)
{
    const QString script = write(QStringLiteral("loop.pas"), "begin\n  Msg_Add('started');\n  while True do ;\nend.\n");
    write(QStringLiteral("fine.pas"), "begin\n  Msg_Add('fine');\nend.\n");
    writeList({QStringLiteral("+ctrl+shift+L  \t  ") + script});
    allow(true);
    HotKeysPage& p = start();
    EXPECT_EQ(p.stopKey(), QStringLiteral("Ctrl+Shift+Pause"));
    ASSERT_NE(id(0), QStringLiteral("0"));
    const auto started = [this] { return messages().count(QStringLiteral("started")); };
    // What the status bar says while the script runs, read when its message arrives.
    QStringList runStatus;
    QObject::connect(window->messagePanel()->list()->model(), &QAbstractItemModel::rowsInserted, window.get(),
                     [&] { runStatus << window->Label_RunStatus->text(); });

    for (int round = 1; round <= 2; ++round) {
        // While the script keeps this thread busy, another thread presses the run key again (refused:
        // a run is in progress) and then the stop key.
        std::atomic<qint64> stopMs{-1};
        std::thread presser([&] {
            QElapsedTimer wait;
            wait.start();
            while (!p.runStatus().busy() && wait.elapsed() < 10000)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            server.press(QStringLiteral("ctrl+shift+l"));
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            // Timed from the moment the key has been sent (xdotool's own start-up is not ours).
            server.press(QStringLiteral("ctrl+shift+Pause"));
            QElapsedTimer t;
            t.start();
            while (p.runStatus().busy() && t.elapsed() < 10000)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            stopMs = t.elapsed();
        });
        server.press(QStringLiteral("ctrl+shift+l"));
        EXPECT_TRUE(waitFor([&] { return stopMs.load() >= 0; }, 15000)) << "round " << round;
        presser.join();
        EXPECT_LT(stopMs.load(), 500) << "the stop key took " << stopMs.load() << " ms";
        settle(300);
        EXPECT_EQ(started(), round) << "the press during the run was refused";
        EXPECT_EQ(window->statusBar()->currentMessage(), QStringLiteral("Скрипт остановлен: loop.pas"));
        EXPECT_TRUE(window->Label_RunStatus->text().isEmpty());
    }
    EXPECT_EQ(runStatus, QStringList(2, QStringLiteral("Выполняется: loop.pas, 0:00")));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "a stop opens no box";

    // The program goes on: Execute runs the next script from the browser.
    window->setCurrentFolder(folder);
    ASSERT_TRUE(window->selectFile(QStringLiteral("fine.pas")));
    window->commandExecute();
    EXPECT_EQ(messages().last(), QStringLiteral("fine"));
    EXPECT_EQ(window->PC_work->currentWidget(), window->ts_Script);
}

TEST_F(HotKeysX11, StopKeyAlsoEndsARunInTheEditor)
{
    QDir(folder).mkpath(QStringLiteral("Scripts"));
    write(QStringLiteral("Scripts/e.pas"), "begin\nend.\n");
    HotKeysPage& p = start();
    window->setCurrentFolder(folder + QStringLiteral("Scripts"));
    ASSERT_TRUE(window->selectFile(QStringLiteral("e.pas")));
    std::atomic<bool> stopped{false};
    std::thread presser;
    const QString reached = folder + QStringLiteral("reached.txt");
    DialogAnswers answers;
    answers
        .then([&](QWidget* w) {
            auto* editor = qobject_cast<TDlg_fsEditor*>(w);
            ASSERT_NE(editor, nullptr);
            // The script leaves a file when it reaches the loop, so the key comes while the loop runs
            // (however slowly the lines before it run).
            editor->fsSyntMemo->setText(QStringLiteral("var sl: TStringList;\nbegin\n  sl := TStringList.Create;\n"
                                                       "  sl.SaveToFile('%1');\n  sl.Free;\n  while True do ;\nend.\n")
                                            .arg(reached));
            presser = std::thread([&] {
                QElapsedTimer wait;
                wait.start();
                while (!QFileInfo::exists(reached) && wait.elapsed() < 10000)
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                server.press(QStringLiteral("ctrl+shift+Pause"));
                stopped = true;
            });
            QTest::mouseClick(editor->sb_Exec, Qt::LeftButton);
            EXPECT_EQ(editor->fsSyntMemo->caretLine(), 6);
            editor->setModified(false);
            QTest::mouseClick(editor->CancelBtn, Qt::LeftButton);
        })
        .ok();
    window->commandEdit();
    if (presser.joinable())
        presser.join();
    EXPECT_TRUE(stopped.load());
    ASSERT_EQ(answers.texts.size(), 1);
    EXPECT_TRUE(answers.texts[0].startsWith(u"Error in 6:")) << answers.texts[0].toStdString();
    EXPECT_TRUE(answers.texts[0].endsWith(u" -> Script stopped")) << answers.texts[0].toStdString();
    EXPECT_FALSE(p.runStatus().busy());
}

TEST_F(HotKeysX11, TheStopKeyIsASettingAndCanBeChanged)
{
    write(QStringLiteral("Ormivex.ini"), "[HotKeys]\r\nYes=1\r\nStopKey=Ctrl+Alt+End\r\n");
    HotKeysPage& p = start();
    EXPECT_EQ(p.stopKey(), QStringLiteral("Ctrl+Alt+End"));
    EXPECT_EQ(p.Edit_StopKey->text(), QStringLiteral("Ctrl+Alt+End"));
    EXPECT_FALSE(p.setStopKey(QStringLiteral("Ctrl+Alt"))); // no key: the old one stays
    EXPECT_EQ(p.stopKey(), QStringLiteral("Ctrl+Alt+End"));
    // Typed into the settings tab's field, as a user changes it.
    window->PC_main->setCurrentWidget(window->ts_Settings);
    p.Edit_StopKey->setFocus();
    p.Edit_StopKey->selectAll();
    QTest::keyClicks(p.Edit_StopKey, QStringLiteral("Ctrl+Shift+Esc"));
    QTest::keyClick(p.Edit_StopKey, Qt::Key_Return);
    EXPECT_EQ(p.stopKey(), QStringLiteral("Ctrl+Shift+Esc"));
    EXPECT_TRUE(readAll(folder + QStringLiteral("Ormivex.ini")).contains("StopKey=Ctrl+Shift+Esc"));
}

TEST(HotKeysWithoutX11, SaysOnceThatHotKeysNeedX11AndTheRestWorks)
{
    QTemporaryDir dir;
    const QString folder = dir.path() + QStringLiteral("/");
    qunsetenv("DISPLAY");
    writeText(folder + HotKeyList::fileName(),
              QStringLiteral("+ctrl+shift+K  \t  ") + folder + QStringLiteral("k.pas\r\n"));
    writeText(folder + QStringLiteral("k.pas"), QStringLiteral("begin\n  Msg_Add('ran');\nend.\n"));
    ScriptHost host;
    host.setProgramFolder(folder);
    {
        TForm1 window(host, folder, QStringLiteral("ormivex"));
        QStringList notices;
        QObject::connect(window.statusBar(), &QStatusBar::messageChanged, [&](const QString& text) {
            if (!text.isEmpty())
                notices << text;
        });
        window.show();
        ASSERT_TRUE(QTest::qWaitFor([&] { return window.started(); }, 5000));
        HotKeysPage& p = *window.hotKeysPage;
        EXPECT_FALSE(p.hotKeysAvailable());
        EXPECT_EQ(p.HotKeys_Activate(), 0);
        EXPECT_EQ(notices, QStringList{QStringLiteral("Глобальные горячие клавиши работают только в сеансе X11: "
                                                      "здесь их нет, остальное работает")});
        EXPECT_EQ(p.List_HotKeys_Id->item(0)->text(), QStringLiteral("0"));
        EXPECT_EQ(p.List_HotKeys->count(), 1);
        // Everything else works: a script runs from the browser into the panel.
        window.setCurrentFolder(folder);
        ASSERT_TRUE(window.selectFile(QStringLiteral("k.pas")));
        window.commandExecute();
        EXPECT_EQ(window.messagePanel()->lines().lines(), QStringList{QStringLiteral("ran")});
        window.close();
    }
    EXPECT_EQ(readAll(folder + HotKeyList::fileName()),
              "+ctrl+shift+K  \t  " + QFile::encodeName(folder) + "k.pas\r\n");
}

// The line commands of the hot key list's context menu and the hot key dialog, driven as a user would.
TEST(HotKeyLineCommands, AddEditExecuteAndDeleteThroughTheMenuAndTheDialog)
{
    QTemporaryDir dir;
    const QString folder = dir.path() + QStringLiteral("/");
    qunsetenv("DISPLAY");
    writeText(folder + QStringLiteral("a.pas"), QStringLiteral("begin\n  Msg_Add('a');\nend.\n"));
    writeText(folder + QStringLiteral("b.pas"), QStringLiteral("begin\n  Msg_Add('b');\nend.\n"));
    ScriptHost host;
    host.setProgramFolder(folder);
    TForm1 window(host, folder, QStringLiteral("ormivex"));
    window.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.started(); }, 5000));
    window.PC_main->setCurrentWidget(window.ts_Settings);
    HotKeysPage& p = *window.hotKeysPage;
    auto menu = [&](const char* text) {
        for (QAction* a : p.pm_ListHotKeys->actions())
            if (a->text() == QString::fromUtf8(text))
                return a;
        ADD_FAILURE() << text;
        return p.pm_ListHotKeys->addAction(QStringLiteral("missing"));
    };
    auto fill = [](const QString& key, const QString& script) {
        return [key, script](QWidget* w) {
            auto* dialog = qobject_cast<TDlg_HotKey*>(w);
            ASSERT_NE(dialog, nullptr) << w->metaObject()->className();
            EXPECT_EQ(dialog->windowTitle(), u"Горячая клавиша");
            dialog->Edit_HotKey->setText(key);
            dialog->Edit_ScriptFileName->setText(script);
            QTest::mouseClick(dialog->btnOk, Qt::LeftButton);
        };
    };
    const QString a = folder + QStringLiteral("a.pas");
    const QString b = folder + QStringLiteral("b.pas");

    // "Добавить": a valid line is appended unchecked; no key text or a missing script adds nothing.
    const struct {
        QString key, script;
        int lines;
    } adds[] = {{QStringLiteral(" Ctrl+Shift+A "), a, 1},
                {QStringLiteral("  "), a, 1},
                {QStringLiteral("Ctrl+B"), folder + QStringLiteral("none.pas"), 1}};
    for (const auto& c : adds) {
        DialogAnswers answers;
        answers.then(fill(c.key, c.script));
        menu("Добавить")->trigger();
        ASSERT_EQ(p.List_HotKeys->count(), c.lines) << c.key.toStdString();
    }
    EXPECT_EQ(p.List_HotKeys->item(0)->text(), QStringLiteral("Ctrl+Shift+A  \t  ") + a);
    EXPECT_EQ(p.List_HotKeys->item(0)->checkState(), Qt::Unchecked);
    EXPECT_EQ(p.List_HotKeys_Id->item(0)->text(), u"0");

    // A double click edits: the dialog starts with the line's fields.
    {
        DialogAnswers answers;
        answers.then([&](QWidget* w) {
            auto* dialog = qobject_cast<TDlg_HotKey*>(w);
            ASSERT_NE(dialog, nullptr);
            EXPECT_EQ(dialog->Edit_HotKey->text(), u"Ctrl+Shift+A");
            EXPECT_EQ(dialog->Edit_ScriptFileName->text(), a);
            fill(QStringLiteral("Alt+B"), b)(w);
        });
        QListWidget* list = p.List_HotKeys;
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        const QPoint at = list->visualItemRect(list->item(0)).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    }
    EXPECT_EQ(p.List_HotKeys->item(0)->text(), QStringLiteral("Alt+B  \t  ") + b);
    p.List_HotKeys->item(0)->setCheckState(Qt::Checked);

    // "Выполнить" is the main window's Execute: it runs the script selected in the browser.
    window.setCurrentFolder(folder);
    ASSERT_TRUE(window.selectFile(QStringLiteral("a.pas")));
    menu("Выполнить")->trigger();
    EXPECT_EQ(window.messagePanel()->lines().lines(), QStringList{"a"});

    // "Удалить" asks; Cancel keeps the line.
    p.List_HotKeys->setCurrentRow(0);
    {
        DialogAnswers answers;
        answers.cancel();
        menu("Удалить")->trigger();
        EXPECT_EQ(answers.texts, QStringList{"Удалить строку ?"});
    }
    EXPECT_EQ(p.List_HotKeys->count(), 1);
    window.close();
    EXPECT_EQ(readAll(folder + HotKeyList::fileName()), "+Alt+B  \t  " + QFile::encodeName(b) + "\r\n");
}
