// The script editor "Редактор скриптов": a modal window over one script with New/Open/Save/Save As, the
// compile-only error check, Execute in debug mode with its own message panel, and OK/Cancel with their
// questions. It runs the text in the window (not the file) through the script host.
#pragma once

#include <QDialog>
#include <QStringList>

class QAction;
class QCheckBox;
class QComboBox;
class QFileDialog;
class QGroupBox;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QSplitter;
class QToolButton;

namespace ormivex {

class MessageLines;
class MessagePanel;
class RunStatus;
class ScriptView;
class ScriptHost;

class TDlg_fsEditor : public QDialog {
    Q_OBJECT
public:
    explicit TDlg_fsEditor(ScriptHost& host, QWidget* parent = nullptr);
    ~TDlg_fsEditor() override;

    // Loads the script (path, or the scripts folder + path when it has no folder), else shows the initial
    // text; copies the given message lines into the panel; clears the modified flag.
    void load(const QString& path, const QString* initialText, const MessageLines* messages);

    // --- commands -------------------------------------------------------------------------------------------
    void commandNew();
    void commandOpen();
    bool commandSave();
    bool commandSaveAs();
    // The compile-only check; true for "Ok".
    bool commandCheck();
    // Runs the text in debug mode; true when the run completed.
    bool commandExecute();
    void commandHelp();

    // Runs from here count as runs in progress there (status bar, stop key, refused hot keys).
    void setRunStatus(RunStatus* status) { runStatus_ = status; }

    bool modified() const { return modified_; }
    void setModified(bool value);
    QString fileName() const { return fileName_; }
    QString scriptsFolder() const;

    // --- controls, by the names the windows of this program use -------------------------------------------
    QToolButton *sb_New, *sb_Open, *sb_Save2, *sb_CtrlErr, *sb_Exec, *sb_Help, *sb_ModifyClear;
    QComboBox* cbListLangs;
    QCheckBox* cb_YesVarGlobsSave;
    QLabel *Label_FileName, *Label_YesModify, *Label_Caret;
    QGroupBox* GB_Script;
    ScriptView* fsSyntMemo;
    QSplitter* splitter;
    MessagePanel* Panel_Msg_Main;
    // The input-data panel (hidden until "Входные данные" of the "Скрипт" menu shows it): a text box for
    // a script's sample input that "АвтоВосстановление" puts back after each run.
    QGroupBox* GB_InputData;
    QPlainTextEdit* Memo_InputData;
    QCheckBox* cb_AutoRestore;
    QPushButton *btnOk, *CancelBtn;
    QAction *actNew, *actOpen, *actSave, *actSaveAs, *actCheck, *actExec, *actWordOpen, *actWordClose;
    QAction *actPanelHide, *actPanelShow, *actPanelAuto, *actHelp, *actInputData;

    // The result Editor_Open gives once the window has closed.
    bool closeResult() const { return closeResult_; }

protected:
    void done(int result) override;
    void showEvent(QShowEvent* event) override;

private:
    void buildMenus(QWidget* bar);
    void buildToolBar(QWidget* bar);
    // Lines, message list and script file handed to the host before a check or a run.
    void handToHost();
    // Caret onto the compile error's position and "Error in " with the host's error text.
    void showHostError();
    // Caret onto the statement that raised the run-time error (engine's place) and "Error in " with the
    // place and the error's text.
    void showRunTimeError(const QString& message);
    // The warnings of the last compile (after a failed one only the note on the "#language" line), in
    // the wording of the headless runner, added to the message panel.
    void listWarnings(bool compiled);
    bool askContinueWhenModified();
    bool writeTo(const QString& path);
    // Folder of the file name when it exists, else the scripts folder.
    QString saveFolder() const;
    void setFileName(const QString& path);
    void showPanel(bool show);
    void openWordDocument();

    ScriptHost& host_;
    RunStatus* runStatus_ = nullptr;
    QString fileName_;
    QString dialogFolder_;
    bool modified_ = false;
    bool closeResult_ = false;
    bool maximisedOnce_ = false;
};

// Opens the editor modally on a script, as the main window does; the Part's result (OK: true after the
// save of a modified text; otherwise the result of Save As when the user asks to save, else false).
// Debug mode and the message callback are set while it is open and reset afterwards, and the host's
// database is disconnected.
bool Editor_Open(ScriptHost& host, const QString& path, const QString* initialText = nullptr,
                 const MessageLines* messages = nullptr, QWidget* parent = nullptr, RunStatus* runStatus = nullptr);

// The filters of the editor's file dialogs, in their order.
QStringList Editor_ScriptFilters();

} // namespace ormivex
