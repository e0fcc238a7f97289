// The folder dialog (see folder_dialog.h).
#include "shell/files/folder_dialog.h"

#include "platform/file_helpers.h"
#include "platform/text_helpers.h"
#include "platform/ui_services.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPalette>
#include <QPushButton>
#include <QStorageInfo>
#include <QStyle>
#include <QVBoxLayout>

namespace ormivex {

namespace {

const QString kPickHint = QStringLiteral("Двойной щелчок левой кнопкой мыши - выбрать папку (каталог)");

} // namespace

// Any listed character rejects the name. Only the first slash is looked at, so "data/" passes,
// while "a/b", "/data" and "a//" fail.
bool folderNameAllowed(const QString& name)
{
    for (QChar c : {u'*', u'?', u':', u'\t', u'\'', u'"', u'\\'})
        if (name.contains(c))
            return false;
    const qsizetype slash = name.indexOf(u'/');
    return slash < 0 || slash == name.size() - 1;
}

// "/" and the home folder always come first. Volume roots get a trailing slash and are added only
// once, so a volume mounted at "/" does not appear twice. Invalid and not-ready volumes are
// skipped.
QStringList FolderDialog::roots()
{
    QStringList list{QStringLiteral("/"), Dir_WithSlash(QDir::homePath())};
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        if (!volume.isValid() || !volume.isReady())
            continue;
        const QString root = Dir_WithSlash(volume.rootPath());
        // Pseudo file systems of the system are no places for files.
        if (root.startsWith(QLatin1String("/proc/")) || root.startsWith(QLatin1String("/sys/"))
            || root.startsWith(QLatin1String("/dev/")) || root.startsWith(QLatin1String("/run/")))
            continue;
        if (!list.contains(root))
            list.append(root);
    }
    return list;
}

// The drive box is filled and the process's current folder is opened before the dialog is shown,
// so there is always a folder to show, even if prepare changes nothing.
FolderDialog::FolderDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TDlg_DirSelect"));
    setWindowTitle(QStringLiteral("Выбор папки(каталога)"));
    resize(640, 440);

    labelHead_ = new QLabel(this);
    labelHead_->setObjectName(QStringLiteral("Label_Head"));
    QPalette navy = labelHead_->palette();
    navy.setColor(QPalette::WindowText, QColor(0, 0, 0x80));
    labelHead_->setPalette(navy);
    // Stays hidden until prepare is given a header that is not empty.
    labelHead_->hide();

    auto* left = new QGroupBox(QStringLiteral("Папки : "), this);
    driveBox_ = new QComboBox(left);
    driveBox_->setObjectName(QStringLiteral("DriveComboBox1"));
    folderList_ = new QListWidget(left);
    folderList_->setObjectName(QStringLiteral("DirectoryListBox1"));
    folderList_->setContextMenuPolicy(Qt::CustomContextMenu);
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->addWidget(driveBox_);
    leftLayout->addWidget(folderList_, 1);

    auto* right = new QGroupBox(QStringLiteral("Файлы : "), this);
    labelDir_ = new QLabel(right);
    labelDir_->setObjectName(QStringLiteral("Label_Dir"));
    labelDir_->setToolTip(kPickHint);
    labelDir_->setWordWrap(true);
    fileList_ = new QListWidget(right);
    fileList_->setObjectName(QStringLiteral("FileListBox1"));
    fileList_->setToolTip(kPickHint);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->addWidget(labelDir_);
    rightLayout->addWidget(fileList_, 1);

    folderMenu_ = new QMenu(folderList_);
    newFolder_ = folderMenu_->addAction(QStringLiteral("Создать папку (каталог)"));
    newFolder_->setObjectName(QStringLiteral("N_NewFolder"));
    connect(newFolder_, &QAction::triggered, this, &FolderDialog::createFolder);
    connect(folderList_, &QListWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { folderMenu_->popup(folderList_->viewport()->mapToGlobal(at)); });
    connect(folderList_, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { openFolder(item->data(Qt::UserRole).toString()); });
    // A double click on a file accepts the dialog. The result is still the current folder, not the
    // file.
    connect(fileList_, &QListWidget::itemDoubleClicked, this, [this] { okBtn_->click(); });
    labelDir_->installEventFilter(this);
    // filling_ is set while fillDrives and openFolder change the box themselves. Without it, those
    // changes would call openFolder again with a bare root.
    connect(driveBox_, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (!filling_ && i >= 0)
            openFolder(driveBox_->itemText(i));
    });

    okBtn_ = new QPushButton(QStringLiteral("OK"), this);
    okBtn_->setObjectName(QStringLiteral("SB_OK"));
    okBtn_->setFlat(true);
    okBtn_->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    // Neither button becomes a default button. Enter and Esc are handled in keyPressEvent.
    okBtn_->setAutoDefault(false);
    connect(okBtn_, &QPushButton::clicked, this, &QDialog::accept);
    cancelBtn_ = new QPushButton(QStringLiteral("Cancel"), this);
    cancelBtn_->setObjectName(QStringLiteral("SB_Cancel"));
    cancelBtn_->setFlat(true);
    cancelBtn_->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    cancelBtn_->setAutoDefault(false);
    connect(cancelBtn_, &QPushButton::clicked, this, &QDialog::reject);

    auto* groups = new QHBoxLayout;
    groups->addWidget(left, 1);
    groups->addWidget(right, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(okBtn_);
    bottom->addWidget(cancelBtn_);
    bottom->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(labelHead_);
    layout->addLayout(groups, 1);
    layout->addLayout(bottom);

    fillDrives();
    openFolder(QDir::currentPath());
    folderList_->setFocus();
}

void FolderDialog::fillDrives()
{
    // Clearing the box and adding its first item both change the current index; the flag keeps
    // those signals from opening a folder.
    filling_ = true;
    driveBox_->clear();
    driveBox_->addItems(roots());
    filling_ = false;
}

void FolderDialog::prepare(const QString& caption, const QString& header, const QString& startFolder)
{
    // A caption that is empty after trimming brings back the default title.
    const QString c = Trim(caption);
    setWindowTitle(c.isEmpty() ? QStringLiteral("Выбор папки(каталога)") : c);
    const QString h = Trim(header);
    labelHead_->setText(h);
    labelHead_->setVisible(!h.isEmpty());
    const QString start = Trim(startFolder);
    // A start folder that is empty or does not exist is ignored, and the dialog stays at the
    // folder the constructor opened.
    if (!start.isEmpty() && Dir_Exists(start)) {
        QApplication::processEvents();
        openFolder(start);
    }
}

// A static helper. folder is written only on OK, and then gets current_ with its trailing slash.
bool FolderDialog::ask(const QString& caption, const QString& header, const QString& startFolder, QString& folder,
                       QWidget* parent)
{
    FolderDialog dialog(parent);
    dialog.prepare(caption, header, startFolder);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    folder = dialog.currentFolder();
    return true;
}

// Opens a folder: the drive box shows the longest root that holds it, the list its chain of parents
// (indented by depth) and then its subfolders, the right side its path and files.
void FolderDialog::openFolder(const QString& path)
{
    // Relative paths are resolved against the current folder, "." and ".." are removed, and a
    // slash is appended. A path that does not exist returns before any state changes.
    const QString folder = Dir_WithSlash(QDir::cleanPath(QDir(path).absolutePath()));
    if (!QDir(folder).exists())
        return;
    current_ = folder;

    // Picks the longest root that prefixes the folder. For "/home/user/docs/" with roots "/" and
    // "/home/user/", it picks "/home/user/". Since "/" is always a root, a match is found once the
    // box is filled.
    int best = -1;
    for (int i = 0; i < driveBox_->count(); ++i) {
        const QString root = driveBox_->itemText(i);
        if (folder.startsWith(root) && (best < 0 || root.size() > driveBox_->itemText(best).size()))
            best = i;
    }
    filling_ = true;
    driveBox_->setCurrentIndex(best);
    filling_ = false;

    const QIcon open = style()->standardIcon(QStyle::SP_DirOpenIcon);
    const QIcon closed = style()->standardIcon(QStyle::SP_DirClosedIcon);
    folderList_->clear();
    // "/" sits at depth 0, and each path component sits at depth i + 1 with its cumulative path.
    // For "/usr/lib/" this gives "/", "   usr" and "      lib". here ends on the current folder's
    // own entry.
    const QStringList parts = folder.split(u'/', Qt::SkipEmptyParts);
    QString walked = QStringLiteral("/");
    auto add = [&](const QString& text, const QString& full, int depth, const QIcon& icon) {
        auto* item = new QListWidgetItem(icon, QString(depth * 3, u' ') + text, folderList_);
        item->setData(Qt::UserRole, full);
        return item;
    };
    QListWidgetItem* here = add(QStringLiteral("/"), walked, 0, open);
    for (int i = 0; i < parts.size(); ++i) {
        walked += parts[i] + u'/';
        here = add(parts[i], walked, i + 1, open);
    }
    const QStringList subfolders =
        QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name | QDir::IgnoreCase);
    for (const QString& name : subfolders)
        add(name, folder + name + u'/', int(parts.size()) + 1, closed);
    folderList_->setCurrentItem(here);

    labelDir_->setText(folder);
    fileList_->clear();
    // Files, including hidden and system ones, are listed only to help the user find their way.
    // They can never be returned.
    fileList_->addItems(
        QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name | QDir::IgnoreCase));
}

void FolderDialog::createFolder()
{
    // The checks run in order: a current folder, that it exists, that it is writable, an entered
    // name, an allowed name, and a path that is still free. The first one that fails shows a
    // message and stops.
    QString folder = Trim(current_);
    if (folder.isEmpty()) {
        uiServices().messageBox(QStringLiteral("Папка(каталог), где нужно создать - не выбран!"));
        return;
    }
    folder = Dir_WithSlash(folder);
    if (!Dir_Exists(folder)) {
        uiServices().messageBox(QStringLiteral("Папка(каталог), где нужно создать - не существует: ") + folder);
        return;
    }
    if (!Dir_IsWritable(folder)) {
        uiServices().messageBox(QStringLiteral("Выбранный Вами диск НЕ доступен для создания папок (каталогов)"));
        return;
    }
    QString name;
    if (!uiServices().inputQuery(QStringLiteral("Создание новой папки(каталога)"),
                                 QStringLiteral("Введите имя папки(каталога)"), name))
        return;
    name = Trim(name);
    // A name that is empty after trimming cancels without a message.
    if (name.isEmpty())
        return;
    if (!folderNameAllowed(name)) {
        uiServices().messageBox(
            QStringLiteral("В имени новой папки есть недопустимые символы из переченя: *?:\\/<tab><кавычки>"));
        return;
    }
    const QString path = Dir_WithSlash(folder + name);
    if (Dir_Exists(path)) {
        uiServices().messageBox(QStringLiteral("Такая папка (каталог) уже существует!"));
        return;
    }
    // The result of Dir_Force is not used. Success is judged by whether the folder exists
    // afterwards, and the dialog then moves into it.
    Dir_Force(path, true);
    if (Dir_Exists(path))
        openFolder(path);
    else
        uiServices().messageBox(QStringLiteral("Ошибка при создании новой папки(каталога)"));
}

// A double click on the current folder's path closes with OK, as one on its files does.
bool FolderDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == labelDir_ && event->type() == QEvent::MouseButtonDblClick) {
        okBtn_->click();
        // Returning true consumes the double click, so the label does nothing else with it.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// Enter, with or without Alt, closes with OK; Esc with Cancel.
void FolderDialog::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Clicking the button goes through its clicked connection to accept. The modifiers are not
        // checked, so any combination is accepted.
        okBtn_->click();
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        cancelBtn_->click();
        event->accept();
        return;
    }
    // Every other key gets QDialog's default handling.
    QDialog::keyPressEvent(event);
}

} // namespace ormivex
