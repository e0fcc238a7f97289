// Which script runs and since when: the main window's run entry opens a RunStatus::Scope around every
// run, the status bar shows text(), and the hot key listener asks busy() from its own thread to refuse a
// press during a run and to let the stop key stop only a run that is in progress.
#pragma once

#include <QElapsedTimer>
#include <QString>

#include <atomic>

namespace ormivex {

class RunStatus {
public:
    class Scope {
    public:
        // Drops a stop request left over from before this run, then marks the run as in progress.
        Scope(RunStatus& status, const QString& scriptPath);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        RunStatus& status_;
    };

    bool busy() const { return busy_.load(std::memory_order_acquire); }
    const QString& scriptPath() const { return script_; }
    qint64 elapsedMs() const { return busy() ? timer_.elapsed() : 0; }
    // "Выполняется: name.pas, 1:05" (minutes and seconds of the run so far); empty while nothing runs.
    QString text() const;

private:
    std::atomic<bool> busy_{false};
    QString script_;
    QElapsedTimer timer_;
};

} // namespace ormivex
