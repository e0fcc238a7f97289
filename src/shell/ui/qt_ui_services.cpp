// The Qt Widgets UI services (see qt_ui_services.h).
#include "shell/ui/qt_ui_services.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include <utility>

namespace ormivex {

namespace {

QString captionOr(const QString& caption)
{
    return caption.isEmpty() ? QApplication::applicationName() : caption;
}

// The class library's open options that change how the dialog behaves here.
constexpr quint32 ofAllowMultiSelect = 512;
constexpr quint32 ofForceShowHidden = 2097152;

} // namespace

QWidget* QtUiServices::parentWindow()
{
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    return QApplication::activeWindow();
}

void QtUiServices::messageBox(const QString& text, const QString& caption)
{
    QMessageBox box(QMessageBox::Information, captionOr(caption), text, QMessageBox::Ok, parentWindow());
    box.exec();
}

bool QtUiServices::confirm(const QString& text, const QString& caption)
{
    QMessageBox box(QMessageBox::Question, captionOr(caption), text, QMessageBox::Ok | QMessageBox::Cancel,
                    parentWindow());
    box.setDefaultButton(QMessageBox::Ok);
    return box.exec() == QMessageBox::Ok;
}

bool QtUiServices::inputQuery(const QString& caption, const QString& prompt, QString& value)
{
    QInputDialog dialog(parentWindow());
    dialog.setWindowTitle(captionOr(caption));
    dialog.setLabelText(prompt);
    dialog.setTextValue(value);
    dialog.setOkButtonText(QStringLiteral("OK"));
    dialog.setCancelButtonText(QStringLiteral("Cancel"));
    dialog.resize(std::max(dialog.sizeHint().width(), 360), dialog.sizeHint().height());
    if (dialog.exec() != QDialog::Accepted)
        return false;
    value = dialog.textValue();
    return true;
}

int QtUiServices::messageDialog(const QString& text, int type, unsigned buttons)
{
    static const std::pair<MsgDlgBtn, std::pair<QMessageBox::StandardButton, ModalResult>> kButtons[] = {
        {mbYes, {QMessageBox::Yes, mrYes}},         {mbNo, {QMessageBox::No, mrNo}},
        {mbOK, {QMessageBox::Ok, mrOk}},            {mbCancel, {QMessageBox::Cancel, mrCancel}},
        {mbAbort, {QMessageBox::Abort, mrAbort}},   {mbRetry, {QMessageBox::Retry, mrRetry}},
        {mbIgnore, {QMessageBox::Ignore, mrIgnore}}, {mbAll, {QMessageBox::YesToAll, mrAll}},
        {mbNoToAll, {QMessageBox::NoToAll, mrNoToAll}}, {mbYesToAll, {QMessageBox::YesToAll, mrYesToAll}},
        {mbHelp, {QMessageBox::Help, mrNone}},
    };
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString caption = QApplication::applicationName();
    switch (type) {
    case mtWarning: icon = QMessageBox::Warning; caption = QStringLiteral("Warning"); break;
    case mtError: icon = QMessageBox::Critical; caption = QStringLiteral("Error"); break;
    case mtInformation: icon = QMessageBox::Information; caption = QStringLiteral("Information"); break;
    case mtConfirmation: icon = QMessageBox::Question; caption = QStringLiteral("Confirmation"); break;
    default: break;
    }
    QMessageBox box(icon, caption, text, QMessageBox::NoButton, parentWindow());
    QList<std::pair<QAbstractButton*, ModalResult>> made;
    for (const auto& [bit, qt] : kButtons) {
        if (!(buttons & buttonBit(bit)))
            continue;
        // mbAll and mbYesToAll share a standard button; the second gets a button of its own.
        QAbstractButton* b = box.button(qt.first) ? box.addButton(QStringLiteral("All"), QMessageBox::AcceptRole)
                                                  : box.addButton(qt.first);
        made.append({b, qt.second});
    }
    if (made.isEmpty())
        made.append({box.addButton(QMessageBox::Ok), mrOk});
    box.exec();
    for (const auto& [b, result] : made) {
        if (box.clickedButton() == b)
            return result;
    }
    return mrCancel;
}

bool QtUiServices::folderDialog(const QString& caption, const QString& header, const QString& startFolder,
                                QString& folder)
{
    QFileDialog dialog(parentWindow(), captionOr(caption.isEmpty() ? header : caption), startFolder);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    if (!header.isEmpty())
        dialog.setLabelText(QFileDialog::LookIn, header);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    folder = dialog.selectedFiles().first();
    return true;
}

QString QtUiServices::qtFilter(const QString& filter)
{
    const QStringList parts = filter.split(u'|');
    QStringList result;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString masks = parts[i + 1];
        masks.replace(u';', u' ');
        result.append(parts[i].trimmed() + QStringLiteral(" (") + masks.trimmed() + u')');
    }
    return result.join(QStringLiteral(";;"));
}

bool QtUiServices::fileDialog(const QString& initialFolder, const QString& startFile, const QString& filter,
                              quint32 options, QString& fileName)
{
    QFileDialog dialog(parentWindow(), QString(), initialFolder);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode((options & ofAllowMultiSelect) ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    if (options & ofForceShowHidden)
        dialog.setFilter(dialog.filter() | QDir::Hidden);
    if (!filter.isEmpty())
        dialog.setNameFilter(qtFilter(filter));
    if (!startFile.isEmpty())
        dialog.selectFile(startFile);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    fileName = dialog.selectedFiles().first();
    return true;
}

bool QtUiServices::textViewer(const QString& text, const QString& caption, const QString& header,
                              bool maximised)
{
    QDialog dialog(parentWindow());
    dialog.setWindowTitle(captionOr(caption));
    auto* layout = new QVBoxLayout(&dialog);
    if (!header.isEmpty())
        layout->addWidget(new QLabel(header, &dialog));
    auto* view = new QPlainTextEdit(text, &dialog);
    view->setReadOnly(true);
    layout->addWidget(view);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    dialog.resize(720, 520);
    if (maximised)
        dialog.setWindowState(Qt::WindowMaximized);
    return dialog.exec() == QDialog::Accepted;
}

bool QtUiServices::gridWindow(ScriptGrid&, const QString&, const QString&, bool, bool)
{
    messageBox(QStringLiteral("Окно сетки в этой версии недоступно"));
    return false;
}

bool QtUiServices::sqlWindow(FbDatabase&, const QString&)
{
    messageBox(QStringLiteral("Окно SQL-запроса в этой версии недоступно"));
    return false;
}

QString QtUiServices::clipboardText()
{
    return QApplication::clipboard()->text();
}

void QtUiServices::setClipboardText(const QString& text)
{
    if (text.isEmpty())
        QApplication::clipboard()->clear();
    else
        QApplication::clipboard()->setText(text);
}

void QtUiServices::processEvents()
{
    QApplication::processEvents();
}

int QtUiServices::screenCursor() const
{
    return cursor_;
}

void QtUiServices::setScreenCursor(int cursor)
{
    // One override cursor at most: the screen cursor is a single value, not a stack.
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
    cursor_ = cursor;
    Qt::CursorShape shape = Qt::ArrowCursor;
    switch (cursor) {
    case crDefault: return;
    case crHourGlass:
    case crSQLWait: shape = Qt::WaitCursor; break;
    case crAppStart: shape = Qt::BusyCursor; break;
    case crNo: shape = Qt::ForbiddenCursor; break;
    case crHandPoint: shape = Qt::PointingHandCursor; break;
    default: shape = Qt::ArrowCursor; break;
    }
    QApplication::setOverrideCursor(QCursor(shape));
}

void QtUiServices::beep()
{
    QApplication::beep();
}

bool QtUiServices::openDocument(const QString& path)
{
    if (!QFileInfo(path).isFile())
        return false;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()));
}

} // namespace ormivex
