// The UI services without a display, for the headless runner and the tests. Boxes print their text, one
// line each, to the output; a dialog reads its answer as one line from the input, and the end of input
// means Cancel. The clipboard is a text kept in the process.
#pragma once

#include "platform/ui_services.h"

#include <cstdio>
#include <optional>

namespace ormivex {

class HeadlessUi : public UiServices {
public:
    // Standard input and output unless other streams are given (not owned). A dialog that reads an answer
    // first writes its question and choices as one line to `prompts` (the runner: standard error, so a
    // transcript reads as a dialogue); without one, they go to standard error only while the input is a
    // terminal. On a terminal, an answer that is not understood asks again.
    explicit HeadlessUi(FILE* input = stdin, FILE* output = stdout, FILE* prompts = nullptr);

    // Boxes: the text on one line of the output. A confirmation then reads an answer: OK (or the
    // modal-result number 1, or an empty line, OK being the default button) confirms; anything else and
    // the end of input cancel.
    void messageBox(const QString& text, const QString& caption = QString()) override;
    bool confirm(const QString& text, const QString& caption = QString()) override;
    // Reads the new value as one line; end of input cancels.
    bool inputQuery(const QString& caption, const QString& prompt, QString& value) override;
    // Prints the text and reads a button name (OK Cancel Yes No Abort Retry Ignore All NoToAll YesToAll,
    // any letter case) or a modal-result number; an empty line picks the first button of the set; end of
    // input and unknown answers give mrCancel. A dialog with a single button reads nothing.
    int messageDialog(const QString& text, int type, unsigned buttons) override;
    // Read a path as one line; an empty line or end of input cancels.
    bool folderDialog(const QString& caption, const QString& header, const QString& startFolder,
                      QString& folder) override;
    bool fileDialog(const QString& initialFolder, const QString& startFile, const QString& filter, quint32 options,
                    QString& fileName) override;
    // Prints the header and the text; closed with OK.
    bool textViewer(const QString& text, const QString& caption, const QString& header, bool maximised) override;
    // There is no window to show: false.
    bool gridWindow(ScriptGrid& grid, const QString& caption, const QString& heading, bool fullScreen,
                    bool edit) override;
    bool sqlWindow(FbDatabase& database, const QString& sql) override;

    QString clipboardText() override;
    void setClipboardText(const QString& text) override;
    void processEvents() override;
    int screenCursor() const override;
    void setScreenCursor(int cursor) override;
    void beep() override;
    // No desktop to ask: prints the path and succeeds when the file exists.
    bool openDocument(const QString& path) override;

    // The modal result that an answer line names, or nothing (button names ignore letter case).
    static std::optional<int> parseAnswer(const QString& line);

private:
    // One line of input without its line end; nothing at the end of input.
    std::optional<QString> readLine();
    void writeLine(const QString& text);
    // Shows the question and its choices (see the constructor). `shown`: the question is on the output
    // already, so a terminal that shows both gets the choices only.
    void prompt(const QString& question, const QString& choices, bool shown = false);
    bool interactive() const;
    // A button answer: asks again on a terminal until the answer names a button or a number.
    std::optional<QString> readAnswer(const QString& question, const QString& choices);

    FILE* in_;
    FILE* out_;
    FILE* prompts_;
    QString clipboard_;
    int cursor_ = crDefault;
};

} // namespace ormivex
