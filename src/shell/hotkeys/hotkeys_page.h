// The hot key page of the main window's settings tab: the group box "Горячие клавиши: " with the
// permission cb_YesHotKey, the check list List_HotKeys beside the identifiers List_HotKeys_Id, the detail
// box re_HotKey, the context menu pm_ListHotKeys, and the stop key field. It owns the hot key list and the
// X11 service, and turns presses into runs through the main window's run entry (runScript).
//
// The main window's part:
//   start-up step:  readSettings(); HotKeys_Load(); HotKeys_Activate();
//   close query:    writeSettings(); HotKeys_Save(); HotKeys_Deactivate();
//   runScript:      runs a script file as the Execute command does (Script_RunFile with the message panel)
//                   inside a RunStatus::Scope of runStatus(), refusing while a run is in progress;
//   executeSelected: the Execute command (menu "Выполнить");
//   statusMessage:  shown in the status bar (the one notice that global hot keys need X11).
#pragma once

#include "shell/hotkeys/hotkey_list.h"
#include "shell/hotkeys/run_status.h"

#include <QWidget>

#include <functional>
#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPlainTextEdit;

namespace ormivex {

class X11HotKeys;

class HotKeysPage : public QWidget {
    Q_OBJECT
public:
    static QString defaultStopKey() { return QStringLiteral("Ctrl+Shift+Pause"); }

    // programFolder ends with "/": the settings file "Ormivex.ini" and the list file live there. The X
    // display is $DISPLAY.
    explicit HotKeysPage(const QString& programFolder, QWidget* parent = nullptr);
    ~HotKeysPage() override;

    // Whether global hot keys work here (an X11 display was reached).
    bool hotKeysAvailable() const;

    // Start-up step: the permission from HotKeys/Yes (default off) and the stop key from HotKeys/StopKey.
    void readSettings();
    // Close query: HotKeys/Yes written with the check box (only when the program folder is writable).
    void writeSettings();

    void HotKeys_Load();
    int HotKeys_Activate();
    int HotKeys_Deactivate();
    void HotKeys_Save();
    // A press of the key registered under id (on the user-interface thread).
    void HotKeys_Press(quint32 id);

    // The stop key: parsed with the named-key grammar, grabbed, and (when store) written to
    // HotKeys/StopKey. False, keeping the previous key, when it names no key or the key cannot be taken.
    bool setStopKey(const QString& keyText, bool store = true);
    QString stopKey() const { return stopKey_; }

    HotKeyList& list() { return list_; }
    RunStatus& runStatus() { return runStatus_; }

    std::function<bool(const QString& scriptPath)> runScript;
    std::function<void()> executeSelected;

    QCheckBox* cb_YesHotKey;
    QListWidget* List_HotKeys;
    QListWidget* List_HotKeys_Id;
    QPlainTextEdit* re_HotKey;
    QMenu* pm_ListHotKeys;
    QLineEdit* Edit_StopKey;
    QLabel* Label_StopKey;

    // The line commands of the context menu.
    void commandExecute();
    void commandEdit();
    void commandAdd();
    void commandDelete();
    // The list widgets shown again from the list.
    void refreshLists();

signals:
    void statusMessage(const QString& text);

private:
    void showDetails();
    int currentRow() const;
    QString settingsFile() const;
    QString listFile() const;

    QString programFolder_;
    QString stopKey_;
    HotKeyList list_;
    RunStatus runStatus_;
    std::unique_ptr<X11HotKeys> service_;
    bool refreshing_ = false;
    bool noticeGiven_ = false;
};

} // namespace ormivex
