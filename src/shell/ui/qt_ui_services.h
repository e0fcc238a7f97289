// The UI services of the desktop program: message and confirmation boxes, the input box, file and folder
// dialogs, the text viewer, the grid and SQL windows, the clipboard, the event loop, the screen cursor, the beep and opening
// documents, all with Qt Widgets. Installed by the entry point for the whole process.
#pragma once

#include "platform/ui_services.h"

class QWidget;

namespace ormivex {

class QtUiServices : public UiServices {
public:
    void messageBox(const QString& text, const QString& caption = QString()) override;
    bool confirm(const QString& text, const QString& caption = QString()) override;
    bool inputQuery(const QString& caption, const QString& prompt, QString& value) override;
    int messageDialog(const QString& text, int type, unsigned buttons) override;
    bool folderDialog(const QString& caption, const QString& header, const QString& startFolder,
                      QString& folder) override;
    bool fileDialog(const QString& initialFolder, const QString& startFile, const QString& filter, quint32 options,
                    QString& fileName) override;
    bool textViewer(const QString& text, const QString& caption, const QString& header, bool maximised) override;
    bool gridWindow(ScriptGrid& grid, const QString& caption, const QString& heading, bool fullScreen,
                    bool edit) override;
    bool sqlWindow(FbDatabase& database, const QString& sql) override;

    QString clipboardText() override;
    void setClipboardText(const QString& text) override;
    void processEvents() override;
    int screenCursor() const override;
    void setScreenCursor(int cursor) override;
    void beep() override;
    bool openDocument(const QString& path) override;

    // "description|mask|description|mask" (masks separated by ";") as a Qt file dialog filter.
    static QString qtFilter(const QString& filter);

private:
    // The window boxes belong to: the active window, if any.
    static QWidget* parentWindow();
    int cursor_ = crDefault;
};

} // namespace ormivex
