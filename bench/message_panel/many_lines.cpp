// How long a run that adds many message lines takes with the panel on screen (offscreen platform): the
// host lets the window handle its events during the run and the panel follows the last line, as in the
// main window. The time must stay in proportion to the number of lines.
// Usage: bench_message_panel [--each-line] [LINES...]   (--each-line: select after every line, as before)
#include "app/function_families.h"
#include "host/function_table.h"
#include "host/script_host.h"
#include "platform/format_settings.h"
#include "platform/ui_services.h"
#include "shell/ui/message_panel.h"
#include "shell/ui/qt_ui_services.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QListWidget>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

using namespace ormivex;

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QtUiServices ui;
    setUiServices(&ui);
    setFormatSettings(formatSettingsFromLocale(QLocale::c()));
    registerAllFunctions(hostFunctionTable());

    QTemporaryDir folder;
    std::vector<int> sizes;
    bool eachLine = false;
    for (int i = 1; i < argc; ++i) {
        if (QByteArray(argv[i]) == "--each-line")
            eachLine = true;
        else
            sizes.push_back(std::atoi(argv[i]));
    }
    if (sizes.empty())
        sizes = {25000, 50000, 100000};
    for (int lines : sizes) {
        const QString script = folder.filePath(QStringLiteral("lines.pas"));
        QFile file(script);
        if (!file.open(QIODevice::WriteOnly))
            return 1;
        file.write(QStringLiteral("#language PascalScript\nvar i: Integer;\nbegin\n  for i := 1 to %1 do\n"
                                  "    Msg_Add('line ' + IntToStr(i));\nend.\n")
                       .arg(lines)
                       .toUtf8());
        file.close();

        MessagePanel panel;
        panel.resize(800, 500);
        panel.show();
        ScriptHost host;
        host.setProgramFolder(folder.path() + u'/');
        QElapsedTimer clock;
        clock.start();
        const bool ok = host.Script_RunFile(script, &panel.lines(), [&](int) {
            if (eachLine)
                panel.selectLast();
            else
                panel.selectLastSoon();
        });
        panel.settle();
        const double seconds = clock.elapsed() / 1000.0;
        if (!ok || panel.list()->count() != lines || panel.list()->currentRow() != lines - 1)
            return 1;
        std::printf("%d lines: %.2f s, %.1f us a line\n", lines, seconds, seconds * 1e6 / lines);
    }
    setUiServices(nullptr);
    return 0;
}
