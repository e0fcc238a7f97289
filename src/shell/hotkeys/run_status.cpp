// The run in progress (see run_status.h).
#include "shell/hotkeys/run_status.h"

#include "engine/script.h"

#include <QFileInfo>

namespace ormivex {

RunStatus::Scope::Scope(RunStatus& status, const QString& scriptPath) : status_(status)
{
    // A stop request left over from before this run is dropped before busy is set, so it cannot
    // stop this run.
    fsClearStopRequest();
    status_.script_ = scriptPath;
    status_.timer_.start();
    // The release store comes last, so a thread that sees busy true through busy()'s acquire load
    // also sees the script path and started timer.
    status_.busy_.store(true, std::memory_order_release);
}

RunStatus::Scope::~Scope()
{
    // The flag is cleared before the path, so the listener stops treating the run as in progress
    // first.
    status_.busy_.store(false, std::memory_order_release);
    status_.script_.clear();
}

QString RunStatus::text() const
{
    if (!busy())
        return QString();
    // For example, 65000 ms gives 65 s, shown as "1:05". The seconds are padded to two digits.
    const qint64 seconds = timer_.elapsed() / 1000;
    return QStringLiteral("Выполняется: %1, %2:%3")
        .arg(QFileInfo(script_).fileName())
        .arg(seconds / 60)
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

} // namespace ormivex
