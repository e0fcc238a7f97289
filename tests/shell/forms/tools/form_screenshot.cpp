// A screenshot of a form that a script builds, run by the desktop program's script host on a real X
// server (scripts/form-screenshot runs this under Xvfb). Usage: form_screenshot SCRIPT OUTPUT.png
#include "app/function_families.h"
#include "host/function_table.h"
#include "host/script_host.h"
#include "platform/format_settings.h"
#include "shell/forms/forms_backend.h"
#include "shell/ui/qt_ui_services.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cstdio>

using namespace ormivex;

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc != 3) {
        std::fputs("Usage: form_screenshot SCRIPT OUTPUT.png\n", stderr);
        return 2;
    }
    const QString script = QString::fromLocal8Bit(argv[1]);
    const QString output = QString::fromLocal8Bit(argv[2]);
    QtUiServices ui;
    setUiServices(&ui);
    forms::installFormsBackend();
    setFormatSettings(formatSettingsFromLocale(QLocale::system()));
    registerAllFunctions(hostFunctionTable());

    bool shot = false;
    auto* poll = new QTimer(&app);
    QObject::connect(poll, &QTimer::timeout, [&] {
        // The script may free its form while the shot waits (from a timer, say).
        QPointer<QDialog> form = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!form || !form->isVisible())
            return;
        poll->stop();
        QTest::qWait(500);
        shot = QGuiApplication::primaryScreen()->grabWindow(0).save(output);
        if (!form)
            return;
        // Leave the way a user would: the OK button, else closing the window.
        for (QPushButton* b : form->findChildren<QPushButton*>())
            if (b->text() == u"OK") {
                b->click();
                return;
            }
        form->close();
    });
    poll->start(50);

    QTemporaryDir folder;
    ScriptHost host;
    host.setProgramFolder(folder.path() + u'/');
    host.Script_RunFile(script);
    setUiServices(nullptr);
    if (!shot) {
        std::fputs("form_screenshot: the script showed no form\n", stderr);
        return 1;
    }
    std::printf("%s\n", output.toUtf8().constData());
    return 0;
}
