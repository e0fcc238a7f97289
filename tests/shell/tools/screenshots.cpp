// Screenshots of the desktop program's windows on a real X server (scripts/screenshots runs this under
// Xvfb): the main window with a script in the preview, its message tab after a run, its settings tab
// with a hot key, the editor with a highlighted script and its error box, and the new-script dialog.
// Usage: shell_screenshots OUTPUT_DIR. A box nobody expected ends the program with its text (status 1)
// rather than waiting for a user who is not there.
#include "app/function_families.h"
#include "host/function_table.h"
#include "host/script_host.h"
#include "platform/format_settings.h"
#include "shell/ui/qt_translations.h"
#include "shell/dialogs/new_script_dialog.h"
#include "shell/editor/editor_dialog.h"
#include "shell/editor/script_view.h"
#include "shell/mainwindow/main_window.h"
#include "shell/ui/message_panel.h"
#include "shell/ui/qt_ui_services.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QScreen>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <cstdio>

using namespace ormivex;

namespace {

QString outDir;

void shoot(const char* name)
{
    QTest::qWait(400);
    const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(0);
    const QString path = outDir + u'/' + QString::fromLatin1(name) + QStringLiteral(".png");
    shot.save(path);
    std::printf("%s\n", path.toUtf8().constData());
}

// Runs then on the next modal window once it is shown.
void onNextModal(std::function<void(QWidget*)> then)
{
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, then] {
        if (QWidget* w = QApplication::activeModalWidget(); w && w->isVisible()) {
            timer->stop();
            timer->deleteLater();
            then(w);
        }
    });
    timer->start(50);
}

void write(const QString& path, const QString& text)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(text.toUtf8());
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    installQtTranslations(app); // as the program does: the shots show what a user sees
    QApplication::setApplicationName(QStringLiteral("Ormivex"));
    if (argc != 2) {
        std::fputs("Usage: shell_screenshots OUTPUT_DIR\n", stderr);
        return 2;
    }
    outDir = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(outDir);
    QtUiServices ui;
    setUiServices(&ui);
    setFormatSettings(formatSettingsFromLocale(QLocale::c()));
    registerAllFunctions(hostFunctionTable());

    QTemporaryDir tmp;
    const QString folder = tmp.path() + u'/';
    QDir(folder).mkpath(QStringLiteral("Scripts/Отчёты"));
    QDir(folder).mkpath(QStringLiteral("Scripts/Tools"));
    const QString demo = QStringLiteral(ORMIVEX_SOURCE_DIR "/examples/demo.pas");
    QFile::copy(demo, folder + QStringLiteral("Scripts/demo.pas"));
    QFile::copy(QStringLiteral(ORMIVEX_SOURCE_DIR "/examples/qxFS_LVGrp.txt"),
                folder + QStringLiteral("Scripts/qxFS_LVGrp.txt"));
    QFile::copy(QStringLiteral(ORMIVEX_SOURCE_DIR "/examples/qxFS_LVG.txt"), folder + QStringLiteral("qxFS_LVG.txt"));
    write(folder + QStringLiteral("Scripts/Отчёт за день.pas"),
          QStringLiteral("#language PascalScript\nBEGIN\nEND.\n"));
    write(folder + QStringLiteral("Scripts/broken.pas"),
          QStringLiteral("#language PascalScript\n\n//What: a script with an error\nvar\n  i: Integer;\nBEGIN\n"
                         "  for i := 1 to 3 do\n    Msg_Add('Line ' + IntToStr(i);\nEND.\n"));

    write(folder + QStringLiteral("qxFS_HotKeys.txt"), QStringLiteral("+Ctrl+Shift+D  \t  ") + folder
                                                           + QStringLiteral("Scripts/demo.pas\r\n-Ctrl+Alt+F5  \t  ")
                                                           + folder + QStringLiteral("Scripts/Отчёт за день.pas\r\n"));
    write(folder + QStringLiteral("Ormivex.ini"), QStringLiteral("[HotKeys]\r\nYes=1\r\n"));

    // Nothing here waits for a user: a box that no step expects (a failed run, say) ends the program.
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [] {
        QWidget* modal = QApplication::activeModalWidget();
        const auto* box = qobject_cast<QMessageBox*>(modal);
        std::fprintf(stderr, "shell_screenshots: stuck at %s%s\n",
                     modal ? modal->metaObject()->className() : "no window",
                     box ? (": " + box->text()).toUtf8().constData() : "");
        std::exit(1);
    });
    watchdog.start(60000);

    ScriptHost host;
    host.setProgramFolder(folder);
    TForm1 window(host, folder, QStringLiteral("ormivex"));
    window.show();
    if (!QTest::qWaitFor([&] { return window.started(); }, 5000))
        std::fprintf(stderr, "screenshots: the main window did not finish starting\n");
    window.selectFile(QStringLiteral("demo.pas"));
    shoot("main-window");

    window.commandExecute();
    window.PC_work->setCurrentWidget(window.ts_Log);
    window.messagePanel()->list()->setCurrentRow(0);
    shoot("main-window-messages");
    window.PC_work->setCurrentWidget(window.ts_Script);

    window.PC_main->setCurrentWidget(window.ts_Settings);
    shoot("main-window-settings");
    window.PC_main->setCurrentWidget(window.ts_Scripts);

    // The editor on the broken script, after its error check, with the error box open.
    window.selectFile(QStringLiteral("broken.pas"));
    onNextModal([&](QWidget* w) {
        auto* editor = qobject_cast<TDlg_fsEditor*>(w);
        QTest::qWait(300);
        onNextModal([](QWidget* box) {
            shoot("editor-error");
            static_cast<QDialog*>(box)->accept();
        });
        editor->commandCheck();
        shoot("editor");
        QTimer::singleShot(0, editor, [editor] { editor->reject(); });
    });
    window.commandEdit();

    onNextModal([](QWidget* w) {
        auto* dialog = qobject_cast<TDlg_FS_FileName_New*>(w);
        dialog->Edit_FN->insert(QStringLiteral("Новый отчёт"));
        dialog->cbListLangs->setCurrentIndex(1);
        shoot("new-script-dialog");
        dialog->reject();
    });
    NewScript_Ask(QString(), &window);
    window.close();
    setUiServices(nullptr);
    return 0;
}
