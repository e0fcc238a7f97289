// The UI services: everything below the desktop program that needs a window, the clipboard, the mouse
// cursor or the event loop asks through this one interface. The desktop program installs its Qt Widgets
// implementation at start-up; the headless runner and the tests use the headless one (headless_ui.h),
// which is also what uiServices() returns until something else is installed.
#pragma once

#include <QString>

namespace ormivex {

class ScriptGrid;
class FbDatabase;

class UiServices {
public:
    // Message dialog types and buttons, with the class library's values; a button set is a bit set with
    // bit (1 << button) for each button.
    enum MsgDlgType { mtWarning = 0, mtError = 1, mtInformation = 2, mtConfirmation = 3, mtCustom = 4 };
    enum MsgDlgBtn {
        mbYes = 0,
        mbNo,
        mbOK,
        mbCancel,
        mbAbort,
        mbRetry,
        mbIgnore,
        mbAll,
        mbNoToAll,
        mbYesToAll,
        mbHelp
    };
    static constexpr unsigned buttonBit(MsgDlgBtn b) { return 1u << unsigned(b); }

    // Modal results of dialogs.
    enum ModalResult {
        mrNone = 0,
        mrOk = 1,
        mrCancel = 2,
        mrAbort = 3,
        mrRetry = 4,
        mrIgnore = 5,
        mrYes = 6,
        mrNo = 7,
        mrAll = 8,
        mrNoToAll = 9,
        mrYesToAll = 10
    };

    // Screen cursors, with the class library's values.
    enum Cursor {
        crDefault = 0,
        crArrow = -2,
        crHourGlass = -11,
        crSQLWait = -17,
        crNo = -18,
        crAppStart = -19,
        crHandPoint = -21
    };

    virtual ~UiServices() = default;

    // A modal information box with one OK button; an empty caption means the application's title.
    virtual void messageBox(const QString& text, const QString& caption = QString()) = 0;
    // A confirmation dialog with OK and Cancel: true only for OK.
    virtual bool confirm(const QString& text, const QString& caption = QString()) = 0;
    // The one-line input dialog: value pre-fills the edit box; confirmed: true and value gets the text;
    // cancelled: false and value stays unchanged.
    virtual bool inputQuery(const QString& caption, const QString& prompt, QString& value) = 0;
    // The message dialog: type is a MsgDlgType, buttons a bit set of MsgDlgBtn; returns a ModalResult
    // (mrCancel when the dialog is closed without a button).
    virtual int messageDialog(const QString& text, int type, unsigned buttons) = 0;

    // The folder dialog (caption, header line, start folder). Confirmed: true and folder gets the
    // folder the user chose, as the dialog gives it; cancelled: false.
    virtual bool folderDialog(const QString& caption, const QString& header, const QString& startFolder,
                              QString& folder) = 0;
    // The open-file dialog: initial folder, text of the file name field, filter ("description|mask|..."),
    // option bits of the class library's open options (ofReadOnly 1 .. ofForceShowHidden 2097152),
    // passed through unchanged. Confirmed: true and fileName gets the chosen file; cancelled: false.
    virtual bool fileDialog(const QString& initialFolder, const QString& startFile, const QString& filter,
                            quint32 options, QString& fileName) = 0;
    // The read-only text viewer; true when closed with OK.
    virtual bool textViewer(const QString& text, const QString& caption, const QString& header, bool maximised) = 0;
    // The grid window over a script grid, for viewing or editing; true when closed with OK.
    virtual bool gridWindow(ScriptGrid& grid, const QString& caption, const QString& heading, bool fullScreen,
                            bool edit) = 0;
    // The SQL query window over a connected database with the initial SQL text; true when closed with OK.
    virtual bool sqlWindow(FbDatabase& database, const QString& sql) = 0;

    // The clipboard as plain text; setting the empty text empties it.
    virtual QString clipboardText() = 0;
    virtual void setClipboardText(const QString& text) = 0;

    // Lets the user interface handle its pending events once.
    virtual void processEvents() = 0;
    // The application's screen cursor (a Cursor value).
    virtual int screenCursor() const = 0;
    virtual void setScreenCursor(int cursor) = 0;
    // The error beep.
    virtual void beep() = 0;
    // Asks the desktop to open an existing file with its default application; false on failure.
    virtual bool openDocument(const QString& path) = 0;
};

// The process-wide UI services. Until setUiServices() installs another implementation (not owned),
// this is a headless one reading standard input and writing standard output; nullptr restores it.
UiServices& uiServices();
void setUiServices(UiServices* services);

} // namespace ormivex
