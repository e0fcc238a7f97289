// The headless UI services and the process-wide accessor.
#include "platform/headless_ui.h"

#include "platform/text_helpers.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <string>
#include <unistd.h>

namespace ormivex {

namespace {

// The services installed by setUiServices. While this is null, uiServices hands out its own
// headless instance. setUiServices only stores the pointer and never deletes it.
UiServices* installed = nullptr;

// The buttons in the order of their bits, with their modal results.
struct Button {
    const char* name;
    UiServices::MsgDlgBtn button;
    int result;
};
// The table order matters. messageDialog lists the choices in this order and gives an empty answer
// to the first button of the set that appears here. For example, with mbOK and mbCancel an empty
// line gives mrOk.
constexpr Button buttons[] = {
    {"YES", UiServices::mbYes, UiServices::mrYes},
    {"NO", UiServices::mbNo, UiServices::mrNo},
    {"OK", UiServices::mbOK, UiServices::mrOk},
    {"CANCEL", UiServices::mbCancel, UiServices::mrCancel},
    {"ABORT", UiServices::mbAbort, UiServices::mrAbort},
    {"RETRY", UiServices::mbRetry, UiServices::mrRetry},
    {"IGNORE", UiServices::mbIgnore, UiServices::mrIgnore},
    {"ALL", UiServices::mbAll, UiServices::mrAll},
    {"NOTOALL", UiServices::mbNoToAll, UiServices::mrNoToAll},
    {"YESTOALL", UiServices::mbYesToAll, UiServices::mrYesToAll},
};

} // namespace

UiServices& uiServices()
{
    // Built on the first call and reading standard input and output, with no prompt stream.
    // Installing other services hides it but does not destroy it.
    static HeadlessUi headless;
    return installed ? *installed : headless;
}

void setUiServices(UiServices* services)
{
    installed = services;
}

HeadlessUi::HeadlessUi(FILE* input, FILE* output, FILE* prompts) : in_(input), out_(output), prompts_(prompts) {}

std::optional<int> HeadlessUi::parseAnswer(const QString& line)
{
    // The line is trimmed and upper-cased first, so " yes " matches "YES". A button name is tried
    // before a number. Any integer text is returned as it stands, even if no button has that
    // result.
    const QString t = UpperCaseAscii(Trim(line));
    for (const Button& b : buttons) {
        if (t == QLatin1String(b.name))
            return b.result;
    }
    bool ok = false;
    const int n = t.toInt(&ok);
    if (ok)
        return n;
    return std::nullopt;
}

std::optional<QString> HeadlessUi::readLine()
{
    if (!in_)
        return std::nullopt;
    // Flushing the output first makes a question written by writeLine appear before the call
    // blocks on input.
    if (out_)
        std::fflush(out_);
    std::string line;
    int c;
    bool any = false;
    // Reads one byte at a time up to '\n', so nothing past the line is taken from the stream. An
    // empty line still counts as a line. Only an end of input with no byte read gives nothing, and
    // a last line without '\n' is returned as it is.
    while ((c = std::fgetc(in_)) != EOF) {
        any = true;
        if (c == '\n')
            break;
        line.push_back(char(c));
    }
    if (!any)
        return std::nullopt;
    // Drops the CR of a CR LF line end.
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return QString::fromUtf8(line);
}

void HeadlessUi::writeLine(const QString& text)
{
    if (!out_)
        return;
    const QByteArray bytes = text.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), out_);
    std::fflush(out_);
}

bool HeadlessUi::interactive() const
{
    // Interactive only when there is an input stream and it is a terminal. Piped input is never
    // asked again.
    return in_ && isatty(fileno(in_));
}

void HeadlessUi::prompt(const QString& question, const QString& choices, bool shown)
{
    // An explicit prompt stream always wins. Otherwise prompts go to standard error only for
    // terminal input, and with neither the prompt is skipped.
    FILE* stream = prompts_ ? prompts_ : interactive() ? stderr : nullptr;
    if (!stream)
        return;
    const bool terminal = isatty(fileno(stream));
    QString text = question;
    // When both the prompt stream and the output are terminals, the question already printed by
    // writeLine is on screen, so only the choices are written.
    if (shown && terminal && out_ && isatty(fileno(out_)))
        text.clear();
    if (!choices.isEmpty())
        text += (text.isEmpty() ? QString() : QStringLiteral(" ")) + choices;
    // On a terminal the answer is typed after the question; otherwise each question is a line.
    const QByteArray bytes = text.toUtf8() + (interactive() && terminal ? " " : "\n");
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
}

std::optional<QString> HeadlessUi::readAnswer(const QString& question, const QString& choices)
{
    prompt(question, choices, true);
    for (;;) {
        auto line = readLine();
        // The line is returned at end of input, for non-terminal input, for an empty line (the
        // caller's default) and for a parsed answer. Only an answer that is not understood, typed
        // at a terminal, loops.
        if (!line || !interactive() || Trim(*line).isEmpty() || parseAnswer(*line))
            return line;
        prompt(QStringLiteral("Please answer"), choices);
    }
}

void HeadlessUi::messageBox(const QString& text, const QString&)
{
    writeLine(text);
}

bool HeadlessUi::confirm(const QString& text, const QString&)
{
    writeLine(text);
    const auto line = readAnswer(text, QStringLiteral("[OK/Cancel]"));
    if (!line)
        return false;
    // An empty line confirms, as OK is the default.
    if (Trim(*line).isEmpty())
        return true;
    return parseAnswer(*line) == mrOk;
}

bool HeadlessUi::inputQuery(const QString& caption, const QString& promptText, QString& value)
{
    prompt(promptText.isEmpty() ? caption : promptText, QString());
    const auto line = readLine();
    if (!line)
        return false;
    // The line is stored untrimmed. Only the end of input cancels; an empty line sets an empty
    // value.
    value = *line;
    return true;
}

int HeadlessUi::messageDialog(const QString& text, int, unsigned set)
{
    writeLine(text);
    // A box with a single button has nothing to ask.
    if (set != 0 && (set & (set - 1)) == 0) {
        for (const Button& b : buttons) {
            if (set == buttonBit(b.button))
                return b.result;
        }
    }
    QStringList names;
    for (const Button& b : buttons) {
        if (set & buttonBit(b.button))
            names << QLatin1String(b.name);
    }
    const auto line = readAnswer(text, u'[' + names.join(u'/') + u']');
    if (!line)
        return mrCancel;
    // An empty line picks the first button of the set in table order. An empty set gives mrCancel.
    if (Trim(*line).isEmpty()) {
        for (const Button& b : buttons) {
            if (set & buttonBit(b.button))
                return b.result;
        }
        return mrCancel;
    }
    // Text that is not understood gives mrCancel. A number passes through unchanged, whether or
    // not it is in the set.
    return parseAnswer(*line).value_or(mrCancel);
}

bool HeadlessUi::folderDialog(const QString& caption, const QString& header, const QString&, QString& folder)
{
    prompt(header.isEmpty() ? caption : header, QStringLiteral("[folder path; an empty line cancels]"));
    const auto line = readLine();
    if (!line || Trim(*line).isEmpty())
        return false;
    // Stored trimmed, unlike the value that inputQuery reads.
    folder = Trim(*line);
    return true;
}

bool HeadlessUi::fileDialog(const QString&, const QString&, const QString& filter, quint32, QString& fileName)
{
    prompt(Trim(filter).isEmpty() ? QStringLiteral("File:") : QStringLiteral("File (%1):").arg(Trim(filter)),
           QStringLiteral("[file path; an empty line cancels]"));
    const auto line = readLine();
    if (!line || Trim(*line).isEmpty())
        return false;
    fileName = Trim(*line);
    return true;
}

bool HeadlessUi::textViewer(const QString& text, const QString&, const QString& header, bool)
{
    if (!Trim(header).isEmpty())
        writeLine(Trim(header));
    writeLine(text);
    return true;
}

bool HeadlessUi::gridWindow(ScriptGrid&, const QString&, const QString&, bool, bool)
{
    return false;
}

bool HeadlessUi::sqlWindow(FbDatabase&, const QString&)
{
    return false;
}

QString HeadlessUi::clipboardText()
{
    return clipboard_;
}

void HeadlessUi::setClipboardText(const QString& text)
{
    clipboard_ = text;
}

void HeadlessUi::processEvents()
{
    // Skipped when no QCoreApplication object exists.
    if (QCoreApplication::instance())
        QCoreApplication::processEvents();
}

int HeadlessUi::screenCursor() const
{
    return cursor_;
}

void HeadlessUi::setScreenCursor(int cursor)
{
    cursor_ = cursor;
}

void HeadlessUi::beep()
{
    // The bell is written only when standard error is a terminal, so a redirected log gets no
    // control character.
    if (isatty(fileno(stderr))) {
        std::fputc('\a', stderr);
        std::fflush(stderr);
    }
}

bool HeadlessUi::openDocument(const QString& path)
{
    // Only a path that QFileInfo reports as a file succeeds. Folders and missing paths fail
    // without writing anything.
    if (!QFileInfo(path).isFile())
        return false;
    writeLine(path);
    return true;
}

} // namespace ormivex
