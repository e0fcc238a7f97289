// The hot key page end to end on a real X server: lines of the list file grabbed on the root window,
// presses made with xdotool while another client has the focus, the bound scripts run through the host's
// run protocol into a message list, the stop key ending an endless run.
#include "app/function_families.h"
#include "host/function_table.h"
#include "host/message_lines.h"
#include "host/script_host.h"
#include "shell/hotkeys/hotkeys_page.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

// Xlib last: its macros (None, KeyPress, Bool, ...) clash with the Qt headers.
#include "x_server.h"

using namespace ormivex;
using hotkeys_test::XServer;

namespace {

QApplication& app()
{
    static int argc = 1;
    static char name[] = "test_hotkeys";
    static char* argv[] = {name, nullptr};
    static QApplication* a = new QApplication(argc, argv);
    return *a;
}

class HotKeysX11 : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        app();
        registerAllFunctions(hostFunctionTable());
    }

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(server.ok()) << "Xvfb did not start";
        ASSERT_NE(server.focusClient(), nullptr);
        qputenv("DISPLAY", server.display().toLatin1());
        folder = dir.path() + QStringLiteral("/");
        host.setProgramFolder(folder);
        host.setVarsFolder(folder);
        host.setRunMessageHandler([this](const QString& text) { boxes << text; });
        host.setErrorReporter([this](const QString& text) { errors << text; });
    }

    void TearDown() override { page.reset(); }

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

    void allow(bool yes) { write(QStringLiteral("Ormivex.ini"), yes ? "[HotKeys]\r\nYes=1\r\n" : "[HotKeys]\r\nYes=0\r\n"); }

    // The page as the start-up step leaves it, running presses as the main window's run entry does.
    HotKeysPage& start()
    {
        page = std::make_unique<HotKeysPage>(folder);
        page->runScript = [this](const QString& path) {
            if (host.running())
                return false;
            RunStatus::Scope scope(page->runStatus(), path);
            return host.Script_RunFile(path, &messages);
        };
        page->readSettings();
        page->HotKeys_Load();
        return *page;
    }

    QString id(int row) const { return page->List_HotKeys_Id->item(row)->text(); }

    // Lets the page handle events until cond holds or ms pass.
    static bool waitFor(const std::function<bool()>& cond, int ms = 5000)
    {
        QElapsedTimer t;
        t.start();
        while (!cond() && t.elapsed() < ms)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return cond();
    }
    static void settle(int ms = 400) { waitFor([] { return false; }, ms); }

    QTemporaryDir dir;
    QString folder;
    XServer server;
    ScriptHost host;
    MessageLines messages;
    QStringList boxes, errors;
    std::unique_ptr<HotKeysPage> page;
};

} // namespace

TEST_F(HotKeysX11, PressRunsTheBoundScriptWhateverLocksAndLayout)
{
    const QString script = write(QStringLiteral("k.pas"), "begin\n  Msg_Add('pressed K');\nend.\n");
    writeList({QStringLiteral("+ctrl+shift+K  \t  ") + script});
    allow(true);
    HotKeysPage& p = start();
    ASSERT_TRUE(p.hotKeysAvailable());
    EXPECT_EQ(p.HotKeys_Activate(), 1);
    ASSERT_NE(id(0), QStringLiteral("0"));
    EXPECT_EQ(server.atomName(id(0).toULong()), QStringLiteral("Ormivex_0"));

    const auto presses = [this] { return messages.lines().count(QStringLiteral("pressed K")); };
    ASSERT_EQ(server.press(QStringLiteral("ctrl+shift+k")), 0);
    EXPECT_TRUE(waitFor([&] { return presses() == 1; }));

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
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'\n').toStdString();
}

TEST_F(HotKeysX11, WithoutPermissionAPressRunsNothingButTheKeyStaysTaken)
{
    const QString script = write(QStringLiteral("k.pas"), "begin\n  Msg_Add('pressed K');\nend.\n");
    writeList({QStringLiteral("+ctrl+shift+K  \t  ") + script});
    allow(false);
    HotKeysPage& p = start();
    EXPECT_FALSE(p.cb_YesHotKey->isChecked());
    EXPECT_EQ(p.HotKeys_Activate(), 1);
    server.press(QStringLiteral("ctrl+shift+k"));
    settle(600);
    EXPECT_EQ(messages.count(), 0);
    EXPECT_EQ(server.focusPresses(), 0);

    // Checking the box writes the setting at once, and the next press runs.
    p.cb_YesHotKey->click();
    QFile ini(folder + QStringLiteral("Ormivex.ini"));
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    EXPECT_TRUE(ini.readAll().contains("Yes=1"));
    server.press(QStringLiteral("ctrl+shift+k"));
    EXPECT_TRUE(waitFor([&] { return messages.count() == 1; }));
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
    HotKeysPage& p = start();
    EXPECT_EQ(p.HotKeys_Activate(), 0);
    EXPECT_EQ(id(0), QStringLiteral("0"));
    server.press(QStringLiteral("ctrl+shift+j"));
    settle(600);
    EXPECT_EQ(messages.count(), 0);
}

TEST_F(HotKeysX11, ActivationFollowsTheListOrderAndDeactivationReleases)
{
    const QString a = write(QStringLiteral("a.pas"), "begin\n  Msg_Add('A');\nend.\n");
    const QString d = write(QStringLiteral("d.pas"), "begin\n  Msg_Add('D');\nend.\n");
    writeList({
        QStringLiteral("+ctrl+shift+A  \t  ") + a,
        QStringLiteral("+ctrl+shift+D  \t  ") + d,
        QStringLiteral("-ctrl+shift+B  \t  ") + a,          // unchecked: not registered
        QStringLiteral("+Ctrl  \t  ") + a,                   // no key: binds nothing
        QStringLiteral("+ctrl+shift+E  \t  ") + folder + QStringLiteral("missing.pas"),
        QStringLiteral("+ctrl+shift+Я  \t  ") + a,           // a code with no key: refused
    });
    allow(true);
    HotKeysPage& p = start();
    ASSERT_EQ(p.List_HotKeys->count(), 6);
    EXPECT_EQ(p.List_HotKeys->item(2)->checkState(), Qt::Unchecked);
    EXPECT_EQ(p.HotKeys_Activate(), 2);
    EXPECT_EQ(server.atomName(id(0).toULong()), QStringLiteral("Ormivex_0"));
    EXPECT_EQ(server.atomName(id(1).toULong()), QStringLiteral("Ormivex_1"));
    for (int row : {2, 3, 4, 5})
        EXPECT_EQ(id(row), QStringLiteral("0")) << row;

    // Deleting line 0 and activating again registers the former line 1 as "Ormivex_0".
    p.list().remove(0);
    p.refreshLists();
    EXPECT_EQ(p.HotKeys_Activate(), 1);
    EXPECT_EQ(server.atomName(id(0).toULong()), QStringLiteral("Ormivex_0"));
    server.press(QStringLiteral("ctrl+shift+d"));
    EXPECT_TRUE(waitFor([&] { return messages.lines() == QStringList{QStringLiteral("D")}; }));

    p.List_HotKeys->setCurrentRow(0);
    emit p.List_HotKeys->itemClicked(p.List_HotKeys->item(0));
    EXPECT_EQ(p.re_HotKey->toPlainText(),
              QStringLiteral("Клавиши: CTRL+SHIFT+D\nСкрипт: d.pas\nПапка: ") + folder +
                  QStringLiteral("\nKeyId: ") + id(0));

    EXPECT_EQ(p.HotKeys_Deactivate(), 1);
    EXPECT_EQ(id(0), QStringLiteral("0"));
    server.press(QStringLiteral("ctrl+shift+d"));
    settle(600);
    EXPECT_EQ(messages.count(), 1);
}

TEST_F(HotKeysX11, StopKeyEndsAnEndlessRunAndTheNextPressRunsAgain)
{
    const QString script = write(QStringLiteral("loop.pas"), "begin\n  Msg_Add('started');\n  while True do ;\nend.\n");
    writeList({QStringLiteral("+ctrl+shift+L  \t  ") + script});
    allow(true);
    HotKeysPage& p = start();
    EXPECT_EQ(p.stopKey(), QStringLiteral("Ctrl+Shift+Pause"));
    ASSERT_EQ(p.HotKeys_Activate(), 1);
    const auto started = [this] { return messages.lines().count(QStringLiteral("started")); };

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
            server.press(QStringLiteral("ctrl+shift+Pause"));
            QElapsedTimer t;
            t.start();
            while (p.runStatus().busy() && t.elapsed() < 10000)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            stopMs = t.elapsed();
        });
        server.press(QStringLiteral("ctrl+shift+l"));
        EXPECT_TRUE(waitFor([&] { return errors.size() == round; }, 15000)) << "round " << round;
        presser.join();
        EXPECT_GE(stopMs.load(), 0);
        EXPECT_LT(stopMs.load(), 500) << "the stop key took " << stopMs.load() << " ms";
        settle(300);
        EXPECT_EQ(started(), round);
    }
    EXPECT_EQ(errors, QStringList({QStringLiteral("Script stopped"), QStringLiteral("Script stopped")}));
    EXPECT_FALSE(p.runStatus().busy());
}

TEST_F(HotKeysX11, TheStopKeyIsASettingAndCanBeChanged)
{
    allow(true);
    write(QStringLiteral("Ormivex.ini"), "[HotKeys]\r\nYes=1\r\nStopKey=Ctrl+Alt+End\r\n");
    HotKeysPage& p = start();
    EXPECT_EQ(p.stopKey(), QStringLiteral("Ctrl+Alt+End"));
    EXPECT_EQ(p.Edit_StopKey->text(), QStringLiteral("Ctrl+Alt+End"));
    EXPECT_FALSE(p.setStopKey(QStringLiteral("Ctrl+Alt")));   // no key: the old one stays
    EXPECT_EQ(p.stopKey(), QStringLiteral("Ctrl+Alt+End"));
    EXPECT_TRUE(p.setStopKey(QStringLiteral("Ctrl+Shift+Esc")));
    QFile ini(folder + QStringLiteral("Ormivex.ini"));
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    EXPECT_TRUE(ini.readAll().contains("StopKey=Ctrl+Shift+Esc"));
}

TEST(HotKeysWithoutX11, SaysOnceThatHotKeysNeedX11AndTheRestWorks)
{
    app();
    QTemporaryDir dir;
    const QString folder = dir.path() + QStringLiteral("/");
    const QByteArray display = qgetenv("DISPLAY");
    qunsetenv("DISPLAY");
    QFile list(folder + HotKeyList::fileName());
    ASSERT_TRUE(list.open(QIODevice::WriteOnly));
    list.write("+ctrl+shift+K  \t  " + QFile::encodeName(folder) + "Ormivex.ini\r\n");
    list.close();
    QFile(folder + QStringLiteral("Ormivex.ini")).open(QIODevice::WriteOnly);
    {
        HotKeysPage page(folder);
        QStringList notices;
        QObject::connect(&page, &HotKeysPage::statusMessage, [&](const QString& text) { notices << text; });
        EXPECT_FALSE(page.hotKeysAvailable());
        page.readSettings();
        page.HotKeys_Load();
        EXPECT_EQ(page.HotKeys_Activate(), 0);
        EXPECT_EQ(page.HotKeys_Activate(), 0);
        EXPECT_EQ(notices.size(), 1);
        EXPECT_TRUE(notices.value(0).contains(QStringLiteral("X11")));
        EXPECT_EQ(page.List_HotKeys_Id->item(0)->text(), QStringLiteral("0"));
        EXPECT_EQ(page.List_HotKeys->count(), 1);
    }
    if (!display.isEmpty())
        qputenv("DISPLAY", display);
}
