// The folder dialog (TDlg_DirSelect): a root selector and a folder list on the left, the current folder's
// path and files on the right for orientation, OK and Cancel at the bottom. The folder list's pop-up menu
// creates a new folder inside the current one.
#pragma once

#include <QDialog>

class QAction;
class QComboBox;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QPushButton;

namespace ormivex {

class FolderDialog : public QDialog {
    Q_OBJECT
public:
    explicit FolderDialog(QWidget* parent = nullptr);

    // Shows the dialog; true and folder := the current folder (with a trailing "/") when closed with OK.
    static bool ask(const QString& caption, const QString& header, const QString& startFolder, QString& folder,
                    QWidget* parent = nullptr);
    void prepare(const QString& caption, const QString& header, const QString& startFolder);

    // The folder the list shows, with a trailing "/".
    QString currentFolder() const { return current_; }
    void openFolder(const QString& path);
    // The new-folder command of the folder list's pop-up menu.
    void createFolder();
    QListWidget* folderList() const { return folderList_; }
    QListWidget* fileList() const { return fileList_; }
    QComboBox* driveBox() const { return driveBox_; }

    // The roots the drive box offers: "/", the home folder and the mounted volumes.
    static QStringList roots();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fillDrives();

    QLabel* labelHead_;
    QComboBox* driveBox_;
    QListWidget* folderList_;
    QLabel* labelDir_;
    QListWidget* fileList_;
    QMenu* folderMenu_;
    QAction* newFolder_;
    QPushButton* okBtn_;
    QPushButton* cancelBtn_;
    QString current_;
    bool filling_ = false;
};

// The new-folder name rule: none of * ? : TAB ' " \ and "/" only as the last character.
bool folderNameAllowed(const QString& name);

} // namespace ormivex
