// The progress window of a long export: it shows once an export has taken a second, and its Cancel button
// stops the export at the next row. The exports save what they wrote before they stop.
#pragma once

#include <QElapsedTimer>
#include <QPointer>

class QProgressDialog;
class QWidget;

namespace ormivex {

class ExportProgress {
public:
    // Thrown by step() when the user has pressed Cancel.
    struct Cancelled {};

    // total: the number of rows to come, 0 when not known yet.
    ExportProgress(QWidget* parent, int total);
    ~ExportProgress();
    ExportProgress(const ExportProgress&) = delete;
    ExportProgress& operator=(const ExportProgress&) = delete;

    // One more row written: updates the window now and then and lets it handle its events.
    void step();
    void setTotal(int total);
    // The progress window, once it exists (tests press its button).
    QProgressDialog* dialog() const { return dialog_; }

private:
    QWidget* parent_;
    QProgressDialog* dialog_ = nullptr;
    QElapsedTimer started_;
    QElapsedTimer sinceUpdate_;
    int total_;
    int done_ = 0;
};

} // namespace ormivex
