// The Qt Widgets UI services (see qt_ui_services.h).
#include "shell/ui/qt_ui_services.h"

#include "shell/files/file_dialog.h"
#include "shell/files/folder_dialog.h"
#include "shell/grid/grid_window.h"
#include "shell/sql/sql_window.h"
#include "shell/textview/text_viewer.h"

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

// An empty caption falls back to the application name.
QString captionOr(const QString& caption)
{
    return caption.isEmpty() ? QApplication::applicationName() : caption;
}

} // namespace

QWidget* QtUiServices::parentWindow()
{
    // An active modal dialog is preferred, so a box opened from inside one stacks on it; with no
    // active window the result is null and the box has no parent.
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
    // Ok is the default button, so Enter confirms.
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
    // The dialog is at least 360 pixels wide, or wider if its size hint asks for more.
    dialog.resize(std::max(dialog.sizeHint().width(), 360), dialog.sizeHint().height());
    // On cancel, value is left exactly as the caller passed it.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    value = dialog.textValue();
    return true;
}

int QtUiServices::messageDialog(const QString& text, int type, unsigned buttons)
{
    // Maps each button bit to a Qt standard button and the result it returns; the table order is
    // also the order in which buttons are added.
    static const std::pair<MsgDlgBtn, std::pair<QMessageBox::StandardButton, ModalResult>> kButtons[] = {
        {mbYes, {QMessageBox::Yes, mrYes}},
        {mbNo, {QMessageBox::No, mrNo}},
        {mbOK, {QMessageBox::Ok, mrOk}},
        {mbCancel, {QMessageBox::Cancel, mrCancel}},
        {mbAbort, {QMessageBox::Abort, mrAbort}},
        {mbRetry, {QMessageBox::Retry, mrRetry}},
        {mbIgnore, {QMessageBox::Ignore, mrIgnore}},
        {mbAll, {QMessageBox::YesToAll, mrAll}},
        {mbNoToAll, {QMessageBox::NoToAll, mrNoToAll}},
        {mbYesToAll, {QMessageBox::YesToAll, mrYesToAll}},
        {mbHelp, {QMessageBox::Help, mrNone}},
    };
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString caption = QApplication::applicationName();
    // Any other type shows no icon and uses the application name as the caption.
    switch (type) {
    case mtWarning:
        icon = QMessageBox::Warning;
        caption = QStringLiteral("Warning");
        break;
    case mtError:
        icon = QMessageBox::Critical;
        caption = QStringLiteral("Error");
        break;
    case mtInformation:
        icon = QMessageBox::Information;
        caption = QStringLiteral("Information");
        break;
    case mtConfirmation:
        icon = QMessageBox::Question;
        caption = QStringLiteral("Confirmation");
        break;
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
    // With no recognised bit set, the box still gets a single Ok button that returns mrOk.
    if (made.isEmpty())
        made.append({box.addButton(QMessageBox::Ok), mrOk});
    box.exec();
    for (const auto& [b, result] : made) {
        if (box.clickedButton() == b)
            return result;
    }
    // If the box closes without a click on any of the added buttons, the result is mrCancel.
    return mrCancel;
}

bool QtUiServices::folderDialog(const QString& caption, const QString& header, const QString& startFolder,
                                QString& folder)
{
    return FolderDialog::ask(caption, header, startFolder, folder, parentWindow());
}

QString QtUiServices::qtFilter(const QString& filter)
{
    const QStringList parts = filter.split(u'|');
    QStringList result;
    // Parts are read in description/mask pairs, and a trailing unpaired part is dropped. For
    // example, "Text|*.txt;*.log|All|*.*" becomes "Text (*.txt *.log);;All (*.*)".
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
    return showFileDialog(initialFolder, startFile, filter, options, fileName, parentWindow());
}

bool QtUiServices::textViewer(const QString& text, const QString& caption, const QString& header, bool maximised)
{
    return TextViewer::view(text, caption, header, maximised, parentWindow());
}

bool QtUiServices::gridWindow(ScriptGrid& grid, const QString& caption, const QString& heading, bool fullScreen,
                              bool edit)
{
    return GridWindow::StrGrid_Show(grid, caption, heading, fullScreen, edit, parentWindow());
}

bool QtUiServices::sqlWindow(FbDatabase& database, const QString& sql)
{
    return SqlQueryWindow::Dlg_SQL_Query_Show(database, sql, parentWindow());
}

QString QtUiServices::clipboardText()
{
    return QApplication::clipboard()->text();
}

void QtUiServices::setClipboardText(const QString& text)
{
    // An empty text clears the clipboard instead of storing an empty string.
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
    // The value is stored before the switch, so crDefault is recorded and then returns with no
    // override cursor set.
    cursor_ = cursor;
    Qt::CursorShape shape = Qt::ArrowCursor;
    switch (cursor) {
    case crDefault: return;
    case crHourGlass:
    case crSQLWait: shape = Qt::WaitCursor; break;
    case crAppStart: shape = Qt::BusyCursor; break;
    case crNo: shape = Qt::ForbiddenCursor; break;
    case crHandPoint: shape = Qt::PointingHandCursor; break;
    // Any value not listed still stores cursor_ and shows an arrow as the override cursor.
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
    // Directories and missing paths return false without trying to open anything; a file is opened
    // through its absolute path as a local-file URL.
    if (!QFileInfo(path).isFile())
        return false;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()));
}

} // namespace ormivex
