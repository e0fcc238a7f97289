// The main window "Ormivex": the script browser (roots, folder tree, filter, file list) with a read-only
// preview, the script commands (Execute, Edit, Add, Delete, Create folder, Help), the message panel that
// receives the output of scripts run from here, the settings tab, the status-bar clock and the Help menu.
// It owns the database component it lends to the script host, runs the start-up step on its timer's first
// tick and saves the settings in its close query.
#pragma once

#include <QMainWindow>
#include <QStringList>

#include <functional>
#include <memory>

class QAction;
class QCheckBox;
class QComboBox;
class QFileSystemModel;
class QGroupBox;
class QLabel;
class QListWidget;
class QMenu;
class QSplitter;
class QTabWidget;
class QTimer;
class QToolButton;
class QTreeView;
class QVBoxLayout;

namespace ormivex {

class FbDatabase;
class HotKeysPage;
class MessagePanel;
class ScriptView;
class ScriptHost;

class TForm1 : public QMainWindow {
    Q_OBJECT
public:
    // programFolder: the folder the settings, scripts and data live in (the executable's folder).
    TForm1(ScriptHost& host, const QString& programFolder, const QString& exeName, QWidget* parent = nullptr);
    ~TForm1() override;

    // --- for the hot keys and other callers -------------------------------------------------------------
    // The run entry of the commands and the hot keys: runs a script file through the run protocol into
    // this window's message panel; true when it ran to the end. The tabs are not switched. Refused (false,
    // nothing run) while a run is in progress; the status bar names the running script meanwhile.
    bool runScriptFile(const QString& path);
    // Adds a line to the message panel and selects it.
    void addMessage(const QString& text);
    MessagePanel* messagePanel() const { return panel_; }
    ScriptHost& host() { return host_; }
    const QString& programFolder() const { return programFolder_; }

    // --- the commands ---------------------------------------------------------------------------------
    void commandExecute();
    void commandEdit();
    void commandAdd();
    void commandDelete();
    void commandCreateFolder();
    void commandHelp();

    // --- browser state --------------------------------------------------------------------------------
    // The selected script's full path, trimmed; empty when nothing is selected.
    QString selectedScript() const;
    QString currentFolder() const { return folder_; }
    // Moves the folder tree into the folder (and its root selector onto the root that contains it).
    void setCurrentFolder(const QString& folder);
    // Selects the entry of that name in the file list; false when the list does not show it.
    bool selectFile(const QString& fileName);
    // The start-up step has run.
    bool started() const { return !firstTick_; }
    // The start-up step, as the first timer tick runs it.
    void startupStep();

    // --- controls, by the names the program's windows use -------------------------------------------------
    QTabWidget *PC_main, *PC_work;
    QWidget *ts_Scripts, *ts_Settings, *ts_Script, *ts_Log;
    QComboBox* DriveComboBox1;
    QTreeView* DirectoryListBox1;
    QComboBox* FilterComboBox1;
    QListWidget* FileListBox1;
    QToolButton *sb_Script_Exec, *sb_Script_Edit, *sb_Script_Add, *sb_Script_Del;
    QLabel *Label_fnScript, *Label_LangName, *Label_DT;
    ScriptView* fsSyntMem;
    // The settings tab's hot key page (list, permission, stop key); cb_YesHotKey is its permission box.
    HotKeysPage* hotKeysPage;
    QCheckBox* cb_YesHotKey;
    // The status bar: the running script and its time so far (empty while nothing runs).
    QLabel* Label_RunStatus;
    QAction *nHelp, *nVersion;
    QAction *actExec, *actEdit, *actAdd, *actDelete, *actCreateFolder;
    QMenu *pm_ListScripts, *pm_DirList;
    QTimer* Timer1;
    FbDatabase& database() { return *database_; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildScriptsTab();
    void buildSettingsTab();
    void buildMenus();
    void onTimer();
    void closeQuery();
    void fillRoots();
    // The longest root of the selector that contains the path.
    int rootIndexFor(const QString& path) const;
    void onRootChosen(int index);
    void refreshFiles();
    void browserChanged();
    void fileClicked();
    void loadPreview(const QString& path);
    void showRunStatus();
    void saveLayout();
    void restoreLayout();
    QString settingsFile() const;

    ScriptHost& host_;
    QString programFolder_;
    QString exeName_;
    std::unique_ptr<FbDatabase> database_;
    QString folder_;
    QString mask_ = QStringLiteral("*.pas");
    bool firstTick_ = true;
    QFileSystemModel* dirModel_;
    MessagePanel* panel_;
    QWidget* previewPanel_;
    QSplitter *mainSplitter_, *leftSplitter_;
};

} // namespace ormivex
