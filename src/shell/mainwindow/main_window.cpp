// The main window (see main_window.h).
#include "shell/mainwindow/main_window.h"

#include "data/fb_catalog.h"
#include "data/fb_database.h"
#include "engine/script.h"
#include "engine/script_error.h"
#include "host/languages.h"
#include "host/script_host.h"
#include "platform/file_helpers.h"
#include "platform/ini_file.h"
#include "platform/text_helpers.h"
#include "platform/ui_services.h"
#include "shell/dialogs/new_script_dialog.h"
#include "shell/editor/editor_dialog.h"
#include "shell/editor/script_view.h"
#include "shell/hotkeys/hotkeys_page.h"
#include "shell/mainwindow/startup_settings.h"
#include "shell/ui/message_panel.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QScreen>
#include <QShortcut>
#include <QSplitter>
#include <QStatusBar>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QStyle>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace ormivex {

namespace {

// Builds a flat tool button with a 22-pixel standard icon. The key sequence only goes into the
// tooltip, in the platform's notation: a hint "H" with F9 becomes "H (F9)", and an empty sequence
// leaves the hint bare. The keys themselves are bound by the actions in buildMenus, not by the
// button.
QToolButton* toolButton(QWidget* parent, const char* name, QStyle::StandardPixmap icon, const QString& hint,
                        const QKeySequence& keys)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setIcon(parent->style()->standardIcon(icon));
    b->setIconSize(QSize(22, 22));
    b->setToolTip(keys.isEmpty() ? hint : hint + QStringLiteral(" (") + keys.toString(QKeySequence::NativeText) + u')');
    b->setAutoRaise(true);
    return b;
}

// Each pair holds the label shown in the filter box and the mask stored as that item's data. The
// masks are read back in the currentIndexChanged handler. The last entry, "*.*", is turned into
// "*" by refreshFiles.
const std::pair<const char*, const char*> kFilters[] = {
    {"PAS-файлы (*.pas)", "*.pas"}, {"C-файлы (*.cpp)", "*.cpp"}, {"JS-файлы (*.js)", "*.js"},
    {"BAS-файлы (*.bas)", "*.bas"}, {"Все файлы (*.*)", "*.*"},
};

} // namespace

// The order matters. Both tabs are built before the menus, because buildMenus attaches actions to
// ts_Scripts and FileListBox1. fillRoots runs inside buildScriptsTab before setCurrentFolder,
// which needs the roots. The layout is restored only after every splitter exists. The timer starts
// last, and its first tick finishes start-up in startupStep.
TForm1::TForm1(ScriptHost& host, const QString& programFolder, const QString& exeName, QWidget* parent)
    : QMainWindow(parent), host_(host), programFolder_(Dir_WithSlash(programFolder)), exeName_(exeName),
      database_(std::make_unique<FbDatabase>())
{
    setObjectName(QStringLiteral("TForm1"));
    setWindowTitle(QStringLiteral("Ormivex"));
    resize(1100, 760);
    // Centres the window on the primary screen's free area. Without a primary screen the window
    // stays where the system puts it. Any geometry saved earlier overrides this in restoreLayout.
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    PC_main = new QTabWidget(this);
    PC_main->setObjectName(QStringLiteral("PC_main"));
    setCentralWidget(PC_main);
    buildScriptsTab();
    buildSettingsTab();
    buildMenus();
    Label_RunStatus = new QLabel(this);
    Label_RunStatus->setObjectName(QStringLiteral("Label_RunStatus"));
    statusBar()->addPermanentWidget(Label_RunStatus);
    Label_RunStatus->setContentsMargins(4, 0, 12, 0);
    Label_DT = new QLabel(this);
    Label_DT->setObjectName(QStringLiteral("Label_DT"));
    Label_DT->setContentsMargins(4, 0, 8, 0);
    statusBar()->addPermanentWidget(Label_DT);

    // Creation: the scripts folder when the program folder takes it, the browser there.
    firstTick_ = true;
    // A failure to disconnect is swallowed so that building the window goes on.
    try {
        database_->disconnect();
    } catch (const std::exception&) {
    }
    const QString scripts = programFolder_ + QStringLiteral("Scripts/");
    // Dir_Force may fail to create the folder, for example in a read-only program folder.
    // Dir_Exists then sends the browser to the program folder itself.
    Dir_Force(scripts, true);
    setCurrentFolder(Dir_Exists(scripts) ? scripts : programFolder_);
    PC_main->setCurrentWidget(ts_Scripts);
    PC_work->setCurrentWidget(ts_Script);
    // This comes after the fixed resize, move and splitter sizes, so saved values win wherever the
    // settings file has them.
    restoreLayout();

    // The top-level report of a run-time error names its place as the headless runner does
    // ("name.pas:6:8: Division by zero"); a run the user stopped is told in the status bar, not a box.
    host_.setErrorReporter([this](const QString& message) {
        // A stop is recognised by comparing the text with the message of a ScriptStopped error.
        if (message == ScriptStopped().message()) {
            statusBar()->showMessage(
                QStringLiteral("Скрипт остановлен: ") + QFileInfo(host_.scriptFileName()).fileName(), 10000);
            return;
        }
        // The place starts as the script's file name. A non-empty RunErrorUnit replaces it, and a
        // non-empty RunErrorPos is appended after a colon. With file "a.pas", no unit and position
        // "6:8", the report reads "a.pas:6:8: Division by zero". With no place at all, only the
        // message is shown.
        const TfsScript& program = host_.program();
        QString place = QFileInfo(host_.scriptFileName()).fileName();
        if (!Trim(program.RunErrorUnit).isEmpty())
            place = Trim(program.RunErrorUnit);
        if (!Trim(program.RunErrorPos).isEmpty())
            place += u':' + Trim(program.RunErrorPos);
        uiServices().messageBox(place.isEmpty() ? message : place + QStringLiteral(": ") + message);
    });

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    // The first tick comes after 100 ms so start-up runs soon after the window shows. startupStep
    // then slows the clock to one second.
    Timer1->setInterval(100);
    connect(Timer1, &QTimer::timeout, this, &TForm1::onTimer);
    Timer1->start();
}

TForm1::~TForm1()
{
    // The reporter captures this, so it is cleared before the form goes away. The database is
    // detached only while the host still points at this form's own database, which is destroyed
    // together with the form.
    host_.setErrorReporter(nullptr);
    if (host_.database() == database_.get())
        host_.Host_SetDatabase(nullptr, false);
}

QString TForm1::settingsFile() const
{
    // The settings file is located from the program folder alone. Every read and write in this
    // class goes through this name.
    return Settings_File(programFolder_);
}

// --- layout --------------------------------------------------------------------------------------------

void TForm1::buildScriptsTab()
{
    // Builds the browser on the left and the script and message tabs on the right. It also wires
    // the signals that keep folder_, mask_, the file list and the preview in step.
    ts_Scripts = new QWidget(PC_main);
    ts_Scripts->setObjectName(QStringLiteral("ts_Scripts"));
    PC_main->addTab(ts_Scripts, QStringLiteral("Скрипты"));
    auto* layout = new QHBoxLayout(ts_Scripts);
    layout->setContentsMargins(4, 4, 4, 4);
    mainSplitter_ = new QSplitter(Qt::Horizontal, ts_Scripts);
    mainSplitter_->setObjectName(QStringLiteral("Splitter_Browser"));
    layout->addWidget(mainSplitter_);

    // Left column: roots, folder tree, filter, file list.
    auto* left = new QWidget(mainSplitter_);
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->setSpacing(4);
    DriveComboBox1 = new QComboBox(left);
    DriveComboBox1->setObjectName(QStringLiteral("DriveComboBox1"));
    DriveComboBox1->setToolTip(QStringLiteral("Корневая папка"));
    leftLayout->addWidget(DriveComboBox1);
    leftSplitter_ = new QSplitter(Qt::Vertical, left);
    leftSplitter_->setObjectName(QStringLiteral("Splitter_Folders"));
    DirectoryListBox1 = new QTreeView(leftSplitter_);
    DirectoryListBox1->setObjectName(QStringLiteral("DirectoryListBox1"));
    DirectoryListBox1->setMinimumHeight(50);
    DirectoryListBox1->setHeaderHidden(true);
    DirectoryListBox1->setContextMenuPolicy(Qt::CustomContextMenu);
    // The model lists folders only, without "." and "..". It is read-only, so the tree cannot
    // rename or move anything.
    dirModel_ = new QFileSystemModel(this);
    dirModel_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
    dirModel_->setReadOnly(true);
    DirectoryListBox1->setModel(dirModel_);
    // Hides size, type and date, so the tree shows names alone.
    for (int c = 1; c < dirModel_->columnCount(); ++c)
        DirectoryListBox1->hideColumn(c);
    auto* files = new QWidget(leftSplitter_);
    auto* filesLayout = new QVBoxLayout(files);
    filesLayout->setContentsMargins(0, 0, 0, 0);
    filesLayout->setSpacing(4);
    FilterComboBox1 = new QComboBox(files);
    FilterComboBox1->setObjectName(QStringLiteral("FilterComboBox1"));
    for (const auto& [label, mask] : kFilters)
        FilterComboBox1->addItem(QString::fromUtf8(label), QString::fromLatin1(mask));
    FileListBox1 = new QListWidget(files);
    FileListBox1->setObjectName(QStringLiteral("FileListBox1"));
    FileListBox1->setContextMenuPolicy(Qt::CustomContextMenu);
    filesLayout->addWidget(FilterComboBox1);
    filesLayout->addWidget(FileListBox1, 1);
    leftSplitter_->addWidget(DirectoryListBox1);
    leftSplitter_->addWidget(files);
    leftSplitter_->setChildrenCollapsible(false);
    leftLayout->addWidget(leftSplitter_, 1);

    // Right: the script tab (tool bar and preview) and the message tab.
    PC_work = new QTabWidget(mainSplitter_);
    PC_work->setObjectName(QStringLiteral("PC_work"));
    ts_Script = new QWidget(PC_work);
    ts_Script->setObjectName(QStringLiteral("ts_Script"));
    auto* scriptLayout = new QVBoxLayout(ts_Script);
    scriptLayout->setContentsMargins(4, 4, 4, 4);
    scriptLayout->setSpacing(4);
    auto* bar = new QHBoxLayout;
    bar->setSpacing(2);
    // These keys appear only in tooltips. The matching QActions carry the real shortcuts.
    sb_Script_Exec = toolButton(ts_Script, "sb_Script_Exec", QStyle::SP_MediaPlay, QStringLiteral("Выполнить скрипт"),
                                QKeySequence(Qt::Key_F9));
    sb_Script_Edit = toolButton(ts_Script, "sb_Script_Edit", QStyle::SP_FileDialogContentsView,
                                QStringLiteral("Редактировать скрипт"), QKeySequence(Qt::Key_F4));
    sb_Script_Add = toolButton(ts_Script, "sb_Script_Add", QStyle::SP_FileIcon, QStringLiteral("Добавить скрипт"),
                               QKeySequence(Qt::CTRL | Qt::Key_N));
    sb_Script_Del = toolButton(ts_Script, "sb_Script_Del", QStyle::SP_TrashIcon, QStringLiteral("Удалить скрипт"),
                               QKeySequence(Qt::Key_Delete));
    for (QToolButton* b : {sb_Script_Exec, sb_Script_Edit, sb_Script_Add, sb_Script_Del})
        bar->addWidget(b);
    bar->addStretch(1);
    scriptLayout->addLayout(bar);
    previewPanel_ = new QWidget(ts_Script);
    previewPanel_->setObjectName(QStringLiteral("Panel_Script_Text"));
    auto* previewLayout = new QVBoxLayout(previewPanel_);
    previewLayout->setContentsMargins(0, 0, 0, 0);
    previewLayout->setSpacing(2);
    Label_fnScript = new QLabel(previewPanel_);
    Label_fnScript->setObjectName(QStringLiteral("Label_fnScript"));
    QFont bold = Label_fnScript->font();
    bold.setBold(true);
    Label_fnScript->setFont(bold);
    fsSyntMem = new ScriptView(previewPanel_);
    fsSyntMem->setObjectName(QStringLiteral("fsSyntMem"));
    fsSyntMem->setReadOnly(true);
    // The preview stays hidden until startupStep has finished.
    fsSyntMem->setHidden(true);
    Label_LangName = new QLabel(QStringLiteral("???"), previewPanel_);
    Label_LangName->setObjectName(QStringLiteral("Label_LangName"));
    Label_LangName->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    previewLayout->addWidget(Label_fnScript);
    previewLayout->addWidget(fsSyntMem, 1);
    previewLayout->addWidget(Label_LangName);
    scriptLayout->addWidget(previewPanel_, 1);
    PC_work->addTab(ts_Script, QStringLiteral("Скрипт"));

    ts_Log = new QWidget(PC_work);
    ts_Log->setObjectName(QStringLiteral("ts_Log"));
    auto* logLayout = new QVBoxLayout(ts_Log);
    logLayout->setContentsMargins(4, 4, 4, 4);
    panel_ = new MessagePanel(ts_Log);
    logLayout->addWidget(panel_);
    PC_work->addTab(ts_Log, QStringLiteral("Панель сообщений"));

    mainSplitter_->addWidget(left);
    mainSplitter_->addWidget(PC_work);
    // Only the right column grows with the window. The sizes 260 and 840 apply until restoreLayout
    // loads saved ones.
    mainSplitter_->setStretchFactor(1, 1);
    mainSplitter_->setChildrenCollapsible(false);
    mainSplitter_->setSizes({260, 840});

    // Tab walks the browser top to bottom, then the tool bar and the preview.
    setTabOrder(DriveComboBox1, DirectoryListBox1);
    setTabOrder(DirectoryListBox1, FilterComboBox1);
    setTabOrder(FilterComboBox1, FileListBox1);
    setTabOrder(FileListBox1, sb_Script_Exec);
    setTabOrder(sb_Script_Exec, sb_Script_Edit);
    setTabOrder(sb_Script_Edit, sb_Script_Add);
    setTabOrder(sb_Script_Add, sb_Script_Del);
    setTabOrder(sb_Script_Del, fsSyntMem);

    connect(DriveComboBox1, &QComboBox::activated, this, &TForm1::onRootChosen);
    // The tree reads folders in the background: once the current folder's parent is read, show it.
    connect(dirModel_, &QFileSystemModel::directoryLoaded, this, [this](const QString& loaded) {
        // Folder strings here always end in a slash. A loaded folder is relevant when it is
        // folder_ itself or one of its ancestors: "/home/u" matches folder_ "/home/u/a/". The
        // index stays invalid until the model has read the folder, so this handler may retry on
        // several loads. Signals are blocked so the currentChanged handler does not rebuild the
        // file list again.
        if (!folder_.startsWith(Dir_WithSlash(loaded)))
            return;
        const QModelIndex index = dirModel_->index(folder_);
        if (!index.isValid())
            return;
        const QSignalBlocker block(DirectoryListBox1->selectionModel());
        DirectoryListBox1->setCurrentIndex(index);
        DirectoryListBox1->scrollTo(index, QAbstractItemView::PositionAtCenter);
    });
    connect(DirectoryListBox1->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& index) {
                // Acting only when the folder really differs keeps a reselection of the same
                // folder from clearing the list and the preview.
                if (index.isValid() && Dir_WithSlash(dirModel_->filePath(index)) != folder_) {
                    folder_ = Dir_WithSlash(dirModel_->filePath(index));
                    refreshFiles();
                    browserChanged();
                }
            });
    connect(FilterComboBox1, &QComboBox::currentIndexChanged, this, [this](int index) {
        // Takes the mask from the item's data, not from its label.
        mask_ = FilterComboBox1->itemData(index).toString();
        refreshFiles();
        browserChanged();
    });
    // A click on the entry that is already current changes nothing, so both are followed.
    connect(FileListBox1, &QListWidget::currentItemChanged, this, &TForm1::fileClicked);
    // Clicking the item that is already current emits no currentItemChanged, so it is caught here.
    connect(FileListBox1, &QListWidget::itemClicked, this, &TForm1::fileClicked);
    connect(FileListBox1, &QListWidget::itemDoubleClicked, this, &TForm1::commandEdit);
    connect(FileListBox1, &QListWidget::itemActivated, this, [this] {
        // Enter in the list edits, as a double click does (a double click also activates: once is enough).
        if (!FileListBox1->underMouse())
            commandEdit();
    });
    connect(sb_Script_Exec, &QToolButton::clicked, this, &TForm1::commandExecute);
    connect(sb_Script_Edit, &QToolButton::clicked, this, &TForm1::commandEdit);
    connect(sb_Script_Add, &QToolButton::clicked, this, &TForm1::commandAdd);
    connect(sb_Script_Del, &QToolButton::clicked, this, &TForm1::commandDelete);
    // Must run before any setCurrentFolder call, because rootIndexFor searches this combo box.
    fillRoots();
}

void TForm1::buildSettingsTab()
{
    // The hot key page owns its settings. The window only hands it ways to run scripts and to show
    // status text.
    ts_Settings = new QWidget(PC_main);
    ts_Settings->setObjectName(QStringLiteral("ts_Settings"));
    PC_main->addTab(ts_Settings, QStringLiteral("Настройки"));
    auto* layout = new QVBoxLayout(ts_Settings);
    layout->setContentsMargins(4, 4, 4, 4);
    // The hot key page writes HotKeys/Yes itself when its box is clicked.
    hotKeysPage = new HotKeysPage(programFolder_, ts_Settings);
    hotKeysPage->setObjectName(QStringLiteral("HotKeysPage"));
    layout->addWidget(hotKeysPage, 1);
    // Aliases the page's own check box; the window does not create a second one.
    cb_YesHotKey = hotKeysPage->cb_YesHotKey;
    // Hot-key runs go through runScriptFile, so the same re-entry guard and run status apply to
    // them as to the Execute button.
    hotKeysPage->runScript = [this](const QString& path) { return runScriptFile(path); };
    hotKeysPage->executeSelected = [this] { commandExecute(); };
    connect(hotKeysPage, &HotKeysPage::statusMessage, this,
            [this](const QString& text) { statusBar()->showMessage(text); });
}

void TForm1::buildMenus()
{
    // The actions own the shortcuts, and the context menu reuses them so it shows the same keys.
    actExec = new QAction(style()->standardIcon(QStyle::SP_MediaPlay), QStringLiteral("Выполнить"), this);
    actExec->setShortcut(QKeySequence(Qt::Key_F9));
    actEdit = new QAction(QStringLiteral("Редактировать"), this);
    actEdit->setShortcut(QKeySequence(Qt::Key_F4));
    actAdd = new QAction(QStringLiteral("Создать новый"), this);
    actAdd->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    actDelete = new QAction(QStringLiteral("Удалить"), this);
    actDelete->setShortcut(QKeySequence(Qt::Key_Delete));
    actCreateFolder = new QAction(QStringLiteral("Создать папку"), this);
    actCreateFolder->setShortcut(QKeySequence(Qt::Key_F7));
    connect(actExec, &QAction::triggered, this, &TForm1::commandExecute);
    connect(actEdit, &QAction::triggered, this, &TForm1::commandEdit);
    connect(actAdd, &QAction::triggered, this, &TForm1::commandAdd);
    connect(actDelete, &QAction::triggered, this, &TForm1::commandDelete);
    connect(actCreateFolder, &QAction::triggered, this, &TForm1::commandCreateFolder);
    // Execute, Edit, Add and Create folder work anywhere on the scripts tab; Delete only in the file list.
    for (QAction* a : {actExec, actEdit, actAdd, actCreateFolder}) {
        // These keys work only while the focus is inside the scripts tab. F9 on the settings tab
        // does nothing.
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        ts_Scripts->addAction(a);
    }
    // Delete acts only while the file list itself has the focus. The same key in a combo box or
    // the tree never deletes a script.
    actDelete->setShortcutContext(Qt::WidgetShortcut);
    FileListBox1->addAction(actDelete);

    pm_ListScripts = new QMenu(this);
    pm_ListScripts->setObjectName(QStringLiteral("pm_ListScripts"));
    pm_ListScripts->addAction(actExec);
    pm_ListScripts->addSeparator();
    pm_ListScripts->addAction(actEdit);
    pm_ListScripts->addSeparator();
    pm_ListScripts->addAction(actAdd);
    pm_ListScripts->addSeparator();
    pm_ListScripts->addAction(actDelete);
    pm_DirList = new QMenu(this);
    pm_DirList->setObjectName(QStringLiteral("pm_DirList"));
    pm_DirList->addAction(actCreateFolder);
    // The position of a custom menu request on a scroll view is in viewport coordinates, hence the
    // mapping from the viewport.
    connect(FileListBox1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { pm_ListScripts->popup(FileListBox1->viewport()->mapToGlobal(p)); });
    connect(DirectoryListBox1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { pm_DirList->popup(DirectoryListBox1->viewport()->mapToGlobal(p)); });

    QMenu* help = menuBar()->addMenu(QStringLiteral("Help"));
    // F1 opens the help through the menu action, with the action's default window-wide context.
    nHelp = help->addAction(QStringLiteral("Help"), QKeySequence(Qt::Key_F1), this, &TForm1::commandHelp);
    nVersion = help->addAction(QStringLiteral("Версия"));
    nVersion->setObjectName(QStringLiteral("nVersion"));
    // The entry only shows text and cannot be triggered; startupStep sets that text.
    nVersion->setEnabled(false);

    // Ctrl+Q closes the window as its close button does.
    auto* quit = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q), this);
    connect(quit, &QShortcut::activated, this, &QWidget::close);
}

// --- roots, folders and files ----------------------------------------------------------------------------

void TForm1::fillRoots()
{
    // "/" and the home folder always come first, so roots[1] is home and gets the home icon.
    // Mounted volumes are added after them, and duplicates are skipped: a volume at "/" is already
    // listed.
    QStringList roots{QStringLiteral("/"), Dir_WithSlash(QDir::homePath())};
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        if (!volume.isValid() || !volume.isReady())
            continue;
        const QString path = Dir_WithSlash(volume.rootPath());
        const QByteArray fs = volume.fileSystemType();
        // Pseudo file systems are no places for scripts.
        if (fs == "proc" || fs == "sysfs" || fs == "devpts" || fs == "tmpfs" || fs == "cgroup2" || fs == "overlay"
            || path.startsWith(u"/proc/") || path.startsWith(u"/sys/") || path.startsWith(u"/dev/")
            || path.startsWith(u"/run/"))
            continue;
        // Paths already carry a trailing slash, so "/" and a mount root compare as equal strings.
        if (!roots.contains(path))
            roots.append(path);
    }
    DriveComboBox1->clear();
    for (const QString& root : roots)
        DriveComboBox1->addItem(
            style()->standardIcon(root == roots[1] ? QStyle::SP_DirHomeIcon : QStyle::SP_DriveHDIcon), root, root);
}

// Returns the combo index of the longest root that prefixes the path, or -1 when none does. For
// "/home/u/Scripts/" with roots "/", "/home/u/" and "/media/x/", both "/" (length 1) and
// "/home/u/" (length 8) match, so the result is 1.
int TForm1::rootIndexFor(const QString& path) const
{
    const QString p = Dir_WithSlash(path);
    int best = -1;
    qsizetype bestLength = -1;
    for (int i = 0; i < DriveComboBox1->count(); ++i) {
        const QString root = DriveComboBox1->itemData(i).toString();
        if (p.startsWith(root) && root.size() > bestLength) {
            best = i;
            bestLength = root.size();
        }
    }
    return best;
}

// An entry without a root path is ignored.
void TForm1::onRootChosen(int index)
{
    const QString root = DriveComboBox1->itemData(index).toString();
    if (!root.isEmpty())
        setCurrentFolder(root);
}

// Normalises the input first: " /home/u/a/../b" becomes "/home/u/b/". The tree is rooted at the
// matching root, or at "/" when none matches. The selection is set with signals blocked, so the
// file list and the preview are refreshed explicitly below. When the model has not yet read the
// folder, the index is invalid and the directoryLoaded handler selects it later.
void TForm1::setCurrentFolder(const QString& folderIn)
{
    const QString folder = Dir_WithSlash(QDir::cleanPath(Trim(folderIn)));
    const int rootIndex = rootIndexFor(folder);
    const QString root = rootIndex >= 0 ? DriveComboBox1->itemData(rootIndex).toString() : QStringLiteral("/");
    if (rootIndex >= 0)
        DriveComboBox1->setCurrentIndex(rootIndex);
    folder_ = folder;
    dirModel_->setRootPath(root);
    DirectoryListBox1->setRootIndex(dirModel_->index(root));
    const QModelIndex index = dirModel_->index(folder);
    {
        const QSignalBlocker block(DirectoryListBox1->selectionModel());
        DirectoryListBox1->setCurrentIndex(index);
    }
    DirectoryListBox1->scrollTo(index);
    DirectoryListBox1->expand(index);
    refreshFiles();
    browserChanged();
}

void TForm1::refreshFiles()
{
    // The current name is read before the list is cleared.
    const QString keep = FileListBox1->currentItem() ? FileListBox1->currentItem()->text() : QString();
    // Blocking signals keeps clear and addItems from emitting currentItemChanged, which would run
    // fileClicked. Afterwards no item is current, so callers reselect with selectFile when needed.
    const QSignalBlocker block(FileListBox1);
    FileListBox1->clear();
    // "*.*" matches every name, as the mask rules of the file functions say.
    const QString mask = mask_ == u"*.*" ? QStringLiteral("*") : mask_;
    // The listing includes hidden and system files, sorted by name with case ignored.
    const QStringList names =
        QDir(folder_).entryList({mask}, QDir::Files | QDir::Hidden | QDir::System, QDir::Name | QDir::IgnoreCase);
    FileListBox1->addItems(names);
    Q_UNUSED(keep);
}

// The match is exact and case-sensitive. Making the item current emits currentItemChanged
// unblocked, so fileClicked loads the preview. Selecting the item is needed as well, because
// selectedScript requires it. Returns false when the name is not listed.
bool TForm1::selectFile(const QString& fileName)
{
    const QList<QListWidgetItem*> found = FileListBox1->findItems(fileName, Qt::MatchExactly);
    if (found.isEmpty())
        return false;
    FileListBox1->setCurrentItem(found.first());
    found.first()->setSelected(true);
    FileListBox1->scrollToItem(found.first());
    return true;
}

// Gives an empty string unless an item is both current and selected. Every command returns early
// on that empty string. folder_ ends in a slash, so plain concatenation gives the full path.
QString TForm1::selectedScript() const
{
    const QListWidgetItem* item = FileListBox1->currentItem();
    if (!item || !item->isSelected())
        return QString();
    return Trim(folder_ + item->text());
}

void TForm1::browserChanged()
{
    Label_fnScript->clear();
    Label_LangName->setText(QStringLiteral("???"));
    fsSyntMem->clear();
}

// The preview is cleared first, so a stale text never shows next to a new name. The name is shown
// even for an entry that is no longer a file, but the text is loaded only for a real file.
void TForm1::fileClicked()
{
    browserChanged();
    const QString path = selectedScript();
    if (path.isEmpty())
        return;
    Label_fnScript->setText(QFileInfo(path).fileName());
    if (QFileInfo(path).isFile())
        loadPreview(path);
}

void TForm1::loadPreview(const QString& path)
{
    QStringList lines;
    // The lines come from readScriptText, which fills the list in place.
    readScriptText(path, lines);
    fsSyntMem->setLines(lines);
    // Lets pending events be handled between showing the text and setting its highlighting.
    uiServices().processEvents();
    // The language is judged from the file name and decides both the label and the highlighting.
    const int lang = Lang_FromFileName(path);
    Label_LangName->setText(Lang_Name(lang));
    fsSyntMem->setHighlighting(Lang_Highlighting(lang));
}

// --- start-up and close ------------------------------------------------------------------------------------

void TForm1::onTimer()
{
    // The timer stays stopped while the tick runs. startupStep may open message boxes whose event
    // loops would otherwise deliver further ticks in the middle of start-up.
    Timer1->stop();
    Label_DT->setText(Settings_NowText());
    showRunStatus();
    if (firstTick_)
        startupStep();
    Timer1->start();
}

void TForm1::startupStep()
{
    // Cleared first, so the start-up step runs exactly once even if it pumps events.
    firstTick_ = false;
    fsSyntMem->setHidden(true);
    Timer1->setInterval(1000);
    setWindowState(windowState() | Qt::WindowMaximized);
    nVersion->setText(QStringLiteral("Версия: ") + QString::fromLatin1(kVersionText));

    const QString ini = settingsFile();
    // Records information about the program and its build in the settings file.
    Settings_WriteAbout(programFolder_, exeName_, Build_Status());
    // The permission (HotKeys/Yes) and the stop key.
    hotKeysPage->readSettings();
    // The last edited script reopens its folder and is selected. It gets the focus only when it is
    // found in the list.
    const QString last = Ini_ReadText(ini, QStringLiteral("Script"), QStringLiteral("fn_Edit_Last"), QString(), true);
    if (!last.isEmpty() && QFileInfo(last).isFile()) {
        setCurrentFolder(File_FolderPart(last));
        if (selectFile(QFileInfo(last).fileName()))
            FileListBox1->setFocus();
    }
    const FireBirdStartup fireBird = Settings_ReadFireBird(ini);

    // The hot keys are loaded before they are activated.
    hotKeysPage->HotKeys_Load();
    hotKeysPage->HotKeys_Activate();

    // The host is configured before the database is handed to it. The client library name comes
    // from the database's own settings.
    HostSettings names;
    names.programFolder = programFolder_;
    names.varsFolder = programFolder_;
    names.version = QString::fromLatin1(kVersionText);
    names.databaseFileName = QStringLiteral("ORMIVEX.FDB");
    names.varsGlobalFileName = QStringLiteral("qxFS_LVG.txt");
    names.varsGroupFileName = QStringLiteral("qxFS_LVGrp.txt");
    names.scriptsSubfolder = QStringLiteral("Scripts/");
    names.helpFile = QStringLiteral("Ormivex.html");
    names.clientLibrary = database_->settings().libraryName;
    host_.configure(names);
    host_.setMessageCallback([this](int) { panel_->selectLastSoon(); });

    fbDB_Conf_RootDirectory_Set(programFolder_);
    fbDB_Configure(*database_, programFolder_, ini);
    // Gives an empty string when the connection test passes, and the error text otherwise.
    QString error = Database_StartupTest(*database_, fireBird);
    try {
        // The host is told whether the database is connected. An exception text is kept only when
        // the test reported nothing, so the first error is the one shown.
        host_.Host_SetDatabase(database_.get(), database_->connected());
    } catch (const std::exception& e) {
        if (error.isEmpty())
            error = QString::fromUtf8(e.what());
    }
    // The preview appears again only after start-up has finished.
    fsSyntMem->setHidden(false);
    // The top-level report of a failed connection test.
    if (!error.isEmpty())
        uiServices().messageBox(error);
}

// Closing is never refused: the settings are saved and the event accepted.
void TForm1::closeEvent(QCloseEvent* event)
{
    closeQuery();
    event->accept();
}

// The selection and the hot key page's settings are written only to a writable program folder.
// Saving and deactivating the hot keys, the close time and the layout come next in every case.
void TForm1::closeQuery()
{
    const QString ini = settingsFile();
    if (Dir_IsWritable(programFolder_)) {
        hotKeysPage->writeSettings();
        const QString selected = selectedScript();
        if (!selected.isEmpty())
            Ini_WriteText(ini, QStringLiteral("Script"), QStringLiteral("fn_Last"), selected);
    }
    hotKeysPage->HotKeys_Save();
    hotKeysPage->HotKeys_Deactivate();
    Ini_WriteText(ini, QStringLiteral("ABOUT"), QStringLiteral("Date_Close"), Settings_NowText());
    saveLayout();
}

// The sizes of the browser's splitters and the message panel's, kept in the settings file's own section.
void TForm1::saveLayout()
{
    // Qt's binary state blobs are stored as Base64 so they fit into text values.
    const QString ini = settingsFile();
    const QString section = QStringLiteral("Window");
    Ini_WriteText(ini, section, QStringLiteral("Geometry"), QString::fromLatin1(saveGeometry().toBase64()));
    Ini_WriteText(ini, section, QStringLiteral("Browser"), QString::fromLatin1(mainSplitter_->saveState().toBase64()));
    Ini_WriteText(ini, section, QStringLiteral("Folders"), QString::fromLatin1(leftSplitter_->saveState().toBase64()));
    Ini_WriteText(ini, section, QStringLiteral("Messages"),
                  QString::fromLatin1(panel_->splitter()->saveState().toBase64()));
}

void TForm1::restoreLayout()
{
    const QString ini = settingsFile();
    const QString section = QStringLiteral("Window");
    // Reads one key and decodes it from Base64; a missing key gives an empty array.
    auto read = [&](const char* key) {
        return QByteArray::fromBase64(Ini_ReadText(ini, section, QString::fromLatin1(key), QString()).toLatin1());
    };
    // Empty values are skipped, so on a first start the built-in sizes stay.
    if (const QByteArray g = read("Geometry"); !g.isEmpty())
        restoreGeometry(g);
    if (const QByteArray s = read("Browser"); !s.isEmpty())
        mainSplitter_->restoreState(s);
    if (const QByteArray s = read("Folders"); !s.isEmpty())
        leftSplitter_->restoreState(s);
    if (const QByteArray s = read("Messages"); !s.isEmpty())
        panel_->splitter()->restoreState(s);
}

// --- commands -----------------------------------------------------------------------------------------------

bool TForm1::runScriptFile(const QString& path)
{
    // The host is never entered twice: a click or a hot key handled while a script pumps events is refused.
    if (host_.running() || hotKeysPage->runStatus().busy())
        return false;
    // A hot key handled while the editor is open runs a plain run too; the editor's mode comes back after.
    const bool editorDebugMode = host_.debugMode();
    // The editor's debug mode is turned off for this run and restored below.
    host_.setDebugMode(false);
    bool ok = false;
    {
        // The scope marks the run status busy under this path until the block ends. That busy
        // state is what the guard above refuses further runs on.
        RunStatus::Scope running(hotKeysPage->runStatus(), path);
        showRunStatus();
        try {
            // The run writes into the message panel's lines. Each message makes the panel select
            // its last line soon.
            ok = host_.Script_RunFile(path, &panel_->lines(), [this](int) { panel_->selectLastSoon(); });
        } catch (const std::exception& e) {
            // The database component failing outside the script: the top-level report.
            uiServices().messageBox(QString::fromUtf8(e.what()));
        }
        // Lets the message panel finish the run's output while the run status still counts as
        // running.
        panel_->settle();
    }
    // Restored only after the scope has ended, so the run status shows idle again.
    host_.setDebugMode(editorDebugMode);
    showRunStatus();
    // False when the run was refused, when it reported failure or when it threw.
    return ok;
}

// Shown when a run starts and on every clock tick while it goes on (the clock ticks whenever the script
// lets events be handled); painted at once, since a script may keep the event loop busy.
void TForm1::showRunStatus()
{
    // An unchanged text is not set again, so the repaint happens only when the status changes.
    const QString text = hotKeysPage->runStatus().text();
    if (Label_RunStatus->text() == text)
        return;
    Label_RunStatus->setText(text);
    // repaint paints at once instead of waiting for the event loop.
    Label_RunStatus->repaint();
}

// Adds a line and selects it immediately rather than soon.
void TForm1::addMessage(const QString& text)
{
    panel_->lines().append(text);
    panel_->selectLast();
}

// The message tab is shown before the run so its output is visible while it goes on. It switches
// back to the script tab only after a successful run, so the messages of a failed or refused run
// stay in view.
void TForm1::commandExecute()
{
    const QString path = selectedScript();
    if (path.isEmpty())
        return;
    PC_work->setCurrentWidget(ts_Log);
    if (!QFileInfo(path).isFile()) {
        uiServices().messageBox(QStringLiteral("Ошибка! Скрипт не найден"));
        return;
    }
    if (runScriptFile(path))
        PC_work->setCurrentWidget(ts_Script);
}

// The host gets this form's database marked not connected. A failure there is swallowed so the
// editor still opens.
void TForm1::commandEdit()
{
    const QString path = selectedScript();
    if (path.isEmpty())
        return;
    if (!QFileInfo(path).isFile()) {
        uiServices().messageBox(QStringLiteral("Ошибка!. Файл не найден"));
        return;
    }
    try {
        host_.Host_SetDatabase(database_.get(), false);
    } catch (const std::exception&) {
        // Without a usable client library the editor still opens; its runs do without the database.
    }
    // The editor shares this form's run status, so hot-key runs are refused while it runs a
    // script.
    Editor_Open(host_, path, nullptr, nullptr, this, &hotKeysPage->runStatus());
    // The editor leaves the host without a message callback; runs from here select their last line.
    host_.setMessageCallback([this](int) { panel_->selectLastSoon(); });
    // The file may be gone after editing. Only an existing file is previewed again and remembered
    // as fn_Edit_Last, the key startupStep reads at the next start.
    if (QFileInfo(path).isFile()) {
        loadPreview(path);
        Ini_WriteText(settingsFile(), QStringLiteral("Script"), QStringLiteral("fn_Edit_Last"), path);
    }
}

// Each failure shows its own numbered message and stops. A name "a.pas" in folder "/s/" becomes
// "/s/a.pas", and the file is written from the template of the language its name indicates. The
// new file is then listed, selected, previewed and opened in the editor.
void TForm1::commandAdd()
{
    const QString name = NewScript_Ask(QString(), this);
    if (Trim(name).isEmpty())
        return;
    UiServices& ui = uiServices();
    // A name whose last part is empty, such as "dir/", is refused.
    if (Trim(QFileInfo(name).fileName()).isEmpty()) {
        ui.messageBox(QStringLiteral("Ошибка(1)! Имя файла скрипта НеКорректно"));
        return;
    }
    const QString path = Dir_WithSlash(folder_) + name;
    // An existing file of that name is never overwritten.
    if (QFileInfo::exists(path)) {
        ui.messageBox(QStringLiteral("Ошибка(2)! Такой скрипт существует"));
        return;
    }
    if (!Lang_WriteTemplate(path, Lang_FromFileName(path))) {
        ui.messageBox(QStringLiteral("Ошибка(3)! Ошибка создания файла скрипта"));
        return;
    }
    refreshFiles();
    if (!selectFile(QFileInfo(path).fileName())) {
        ui.messageBox(QStringLiteral("Ошибка(4)! Файл нового скрипта НЕ найден"));
        return;
    }
    fileClicked();
    commandEdit();
}

void TForm1::commandDelete()
{
    const QString path = selectedScript();
    if (path.isEmpty())
        return;
    UiServices& ui = uiServices();
    // Two separate confirmations are needed; either refusal leaves the file in place.
    if (!ui.confirm(QStringLiteral("Желаете удалить скрипт ?\n") + path))
        return;
    if (!ui.confirm(QStringLiteral("Последний раз спрашиваю! Удалить скрипт ?\n") + path))
        return;
    QFile::remove(path);
    // After the refresh no item is current, so the preview is cleared too.
    refreshFiles();
    browserChanged();
}

void TForm1::commandCreateFolder()
{
    QString value;
    // A cancelled input box leaves everything as it was.
    if (!uiServices().inputQuery(QStringLiteral("Новая папка"), QStringLiteral("Введите имя"), value))
        return;
    // A name that is empty after sanitising creates nothing.
    const QString name = NewName_Sanitize(value);
    if (name.isEmpty())
        return;
    const QString path = Dir_WithSlash(folder_) + name + u'/';
    // The new folder becomes current only when it exists afterwards; otherwise a message is shown.
    Dir_Force(path, true);
    if (Dir_Exists(path))
        setCurrentFolder(path);
    else
        uiServices().messageBox(QStringLiteral("Ошибка! Папка не найдена!"));
}

void TForm1::commandHelp()
{
    // The help page is looked for in the program folder.
    Document_Open(programFolder_ + QStringLiteral("Ormivex.html"), true);
}

} // namespace ormivex
