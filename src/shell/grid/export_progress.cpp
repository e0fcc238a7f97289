// The progress window of a long export (see export_progress.h).
#include "shell/grid/export_progress.h"

#include <QApplication>
#include <QProgressDialog>

namespace ormivex {

namespace {
constexpr int kShowAfterMs = 1000;
constexpr int kUpdateEveryMs = 50;
} // namespace

ExportProgress::ExportProgress(QWidget* parent, int total) : parent_(parent), total_(total)
{
    started_.start();
    sinceUpdate_.start();
}

ExportProgress::~ExportProgress()
{
    delete dialog_;
}

void ExportProgress::setTotal(int total)
{
    total_ = total;
    if (dialog_)
        dialog_->setMaximum(total);
}

void ExportProgress::step()
{
    ++done_;
    if (sinceUpdate_.elapsed() < kUpdateEveryMs)
        return;
    sinceUpdate_.restart();
    if (!dialog_ && started_.elapsed() >= kShowAfterMs) {
        dialog_ =
            new QProgressDialog(QStringLiteral("Экспорт в Excel..."), QStringLiteral("Cancel"), 0, total_, parent_);
        dialog_->setObjectName(QStringLiteral("ExportProgress"));
        dialog_->setWindowTitle(QStringLiteral("Экспорт в Excel"));
        dialog_->setWindowModality(Qt::WindowModal);
        dialog_->setMinimumDuration(0);
        dialog_->setAutoReset(false);
        dialog_->setAutoClose(false);
        dialog_->show();
    }
    if (dialog_) {
        if (total_ > 0)
            dialog_->setValue(std::min(done_, total_));
        dialog_->setLabelText(QStringLiteral("Экспорт в Excel: строк %1").arg(done_));
    }
    QApplication::processEvents();
    if (dialog_ && dialog_->wasCanceled())
        throw Cancelled{};
}

} // namespace ormivex
