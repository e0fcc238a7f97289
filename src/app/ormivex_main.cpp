// ormivex: the desktop program. Runs the single-instance guard, creates the main window and the script
// host, installs the Qt UI services and runs the event loop until the main window closes. The program
// folder is the folder of the executable.
#include "app/function_families.h"
#include "host/function_table.h"
#include "host/script_host.h"
#include "platform/format_settings.h"
#include "platform/instance_guard.h"
#include "shell/forms/forms_backend.h"
#include "shell/mainwindow/main_window.h"
#include "shell/ui/qt_translations.h"
#include "shell/ui/qt_ui_services.h"

#include <QApplication>
#include <QFileInfo>
#include <QLocale>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

using namespace ormivex;

namespace {

// The guard's boxes are also printed, so a second start started from a terminal says why it ended.
class StartupUi : public QtUiServices {
public:
    void messageBox(const QString& text, const QString& caption) override
    {
        std::fprintf(stderr, "%s\n", text.toUtf8().constData());
        std::fflush(stderr);
        QtUiServices::messageBox(text, caption);
    }
};

int signalPipe[2] = {-1, -1};

void onTerminate(int)
{
    const char c = 1;
    [[maybe_unused]] const auto n = ::write(signalPipe[0], &c, 1);
}

// SIGTERM and SIGINT close the main window as the user would, so its close query still saves the settings.
void closeOnSignals(QWidget* window)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) != 0)
        return;
    auto* notifier = new QSocketNotifier(signalPipe[1], QSocketNotifier::Read, window);
    QObject::connect(notifier, &QSocketNotifier::activated, window, [window] {
        char c;
        [[maybe_unused]] const auto n = ::read(signalPipe[1], &c, 1);
        window->close();
    });
    struct sigaction action = {};
    action.sa_handler = onTerminate;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Ormivex"));
    QApplication::setQuitOnLastWindowClosed(true);
    installQtTranslations(app);

    {
        StartupUi startupUi;
        setUiServices(&startupUi);
        const bool mayRun = Instance_Guard(true);
        setUiServices(nullptr);
        if (!mayRun)
            return 1;
    }

    QtUiServices ui;
    setUiServices(&ui);
    forms::installFormsBackend();
    setFormatSettings(formatSettingsFromLocale(QLocale::system()));
    // The host functions' rows are built when they are first needed (a run, the editor's highlighting).
    hostFunctionTable().addOnFirstUse(registerAllFunctions);

    const QString exePath = QCoreApplication::applicationFilePath();
    int status = 0;
    {
        ScriptHost host;
        host.setProgramFolder(QCoreApplication::applicationDirPath() + u'/');
        TForm1 mainWindow(host, host.settings().programFolder, QFileInfo(exePath).fileName());
        closeOnSignals(&mainWindow);
        mainWindow.show();
        status = app.exec();
    }
    setUiServices(nullptr);
    return status;
}
