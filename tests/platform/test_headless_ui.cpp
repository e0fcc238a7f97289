// The headless UI services: boxes print, dialogs read one answer line, end of input is Cancel.
#include "platform/headless_ui.h"

#include "qt_printers.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <cstdlib>
#include <unistd.h>

using namespace ormivex;

namespace {

// A headless UI over real temporary streams: the given input, and the output read back afterwards.
struct Streams {
    // Both ends are temporary files; the input is written and rewound first so the UI reads it
    // from the start.
    explicit Streams(const QByteArray& input) : in(std::tmpfile()), out(std::tmpfile())
    {
        std::fwrite(input.constData(), 1, size_t(input.size()), in);
        std::rewind(in);
    }
    ~Streams()
    {
        std::fclose(in);
        std::fclose(out);
    }
    // Flushes first so whatever the UI wrote through the FILE buffer is in the file, then reads at
    // most 64 KiB and keeps only the bytes actually read before decoding them as UTF-8.
    QString output()
    {
        std::fflush(out);
        std::rewind(out);
        QByteArray bytes(65536, '\0');
        bytes.truncate(qsizetype(std::fread(bytes.data(), 1, size_t(bytes.size()), out)));
        return QString::fromUtf8(bytes);
    }
    // Where the UI reads its answers.
    FILE* in;
    // Where the UI prints its messages.
    FILE* out;
};

// Shorthand so a button set reads as bit(mbYes) | bit(mbNo).
constexpr unsigned bit(UiServices::MsgDlgBtn b)
{
    return UiServices::buttonBit(b);
}

} // namespace

// Button names match in any letter case and map to modal results 1 to 10. A number, with
// surrounding spaces trimmed, is taken as it is even when no button has it (42), while any other
// word and empty text give no answer.
TEST(HeadlessUi, AnswersNameButtonsOrModalResults)
{
    struct Case {
        const char* answer;
        int result;
    };
    const Case cases[] = {
        {"OK", 1}, {"cancel", 2}, {"Abort", 3},   {"RETRY", 4},     {"ignore", 5}, {"yes", 6},
        {"No", 7}, {"all", 8},    {"NoToAll", 9}, {"yestoall", 10}, {" 7 ", 7},    {"42", 42},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HeadlessUi::parseAnswer(QString::fromUtf8(c.answer)), c.result) << c.answer;
    EXPECT_EQ(HeadlessUi::parseAnswer(QStringLiteral("maybe")), std::nullopt);
    EXPECT_EQ(HeadlessUi::parseAnswer(QString()), std::nullopt);
}

TEST(HeadlessUi, MessageDialogReadsOneLinePerDialog)
{
    // Each dialog takes one line, and the CR of a CR LF ending is dropped before parsing. The
    // lines answer by name, by number (6 is Yes), with an empty line and with an unknown word.
    Streams s("no\r\n6\n\nbogus\n");
    HeadlessUi ui(s.in, s.out);
    const unsigned yesNo = bit(UiServices::mbYes) | bit(UiServices::mbNo);
    EXPECT_EQ(ui.messageDialog(QStringLiteral("Удалить?"), UiServices::mtConfirmation, yesNo), UiServices::mrNo);
    EXPECT_EQ(ui.messageDialog(QStringLiteral("Второй"), UiServices::mtConfirmation, yesNo), UiServices::mrYes);
    // An empty answer takes the first button of the set.
    EXPECT_EQ(ui.messageDialog(QStringLiteral("3"), UiServices::mtWarning,
                               bit(UiServices::mbAbort) | bit(UiServices::mbIgnore)),
              UiServices::mrAbort);
    // An answer that is not understood, read from input that is not a terminal, cancels instead of
    // asking again.
    EXPECT_EQ(ui.messageDialog(QStringLiteral("4"), UiServices::mtWarning, yesNo), UiServices::mrCancel);
    // A single button asks nothing; the end of input cancels.
    EXPECT_EQ(ui.messageDialog(QStringLiteral("5"), UiServices::mtError, bit(UiServices::mbOK)), UiServices::mrOk);
    EXPECT_EQ(ui.messageDialog(QStringLiteral("6"), UiServices::mtWarning, yesNo), UiServices::mrCancel);
    // Each message is printed on its own line whether it was answered or not, and no button
    // choices appear in the output stream.
    EXPECT_EQ(s.output(), QStringLiteral("Удалить?\nВторой\n3\n4\n5\n6\n"));
}

TEST(HeadlessUi, InputConfirmAndPathDialogs)
{
    // Confirm accepts the line "ok" and refuses "Cancel"; an empty line cancels the file dialog.
    // The first line keeps its spaces, with only the CR LF removed.
    Streams s("  new value \r\nok\nCancel\n/tmp/Scripts\n\n/tmp/a.txt\n");
    HeadlessUi ui(s.in, s.out);
    QString value = QStringLiteral("old");
    EXPECT_TRUE(ui.inputQuery(QStringLiteral("Caption"), QStringLiteral("Prompt"), value));
    EXPECT_EQ(value, QStringLiteral("  new value ")); // the answer as typed
    EXPECT_TRUE(ui.confirm(QStringLiteral("Продолжить?")));
    EXPECT_FALSE(ui.confirm(QStringLiteral("Точно?")));
    QString folder;
    EXPECT_TRUE(ui.folderDialog(QString(), QString(), QString(), folder));
    EXPECT_EQ(folder, QStringLiteral("/tmp/Scripts"));
    QString file = QStringLiteral("unchanged");
    EXPECT_FALSE(ui.fileDialog(QString(), QString(), QString(), 512, file)); // empty line: cancelled
    EXPECT_EQ(file, QStringLiteral("unchanged"));
    EXPECT_TRUE(ui.fileDialog(QString(), QString(), QString(), 512, file));
    EXPECT_EQ(file, QStringLiteral("/tmp/a.txt"));
    // End of input: every dialog cancels and leaves its value alone.
    value = QStringLiteral("kept");
    EXPECT_FALSE(ui.inputQuery(QStringLiteral("C"), QStringLiteral("P"), value));
    EXPECT_EQ(value, QStringLiteral("kept"));
    EXPECT_FALSE(ui.confirm(QStringLiteral("Ещё?")));
    EXPECT_FALSE(ui.folderDialog(QString(), QString(), QString(), folder));
    ui.messageBox(QStringLiteral("Готово"));
    // Only the confirm questions and the message box reach the output stream; the input, folder
    // and file dialogs print nothing there.
    EXPECT_EQ(s.output(), QStringLiteral("Продолжить?\nТочно?\nЕщё?\nГотово\n"));
}

TEST(HeadlessUi, ClipboardAndCursorLiveInTheProcess)
{
    // Null streams are accepted: the clipboard and cursor need no I/O, and a dialog with no input
    // cancels.
    HeadlessUi ui(nullptr, nullptr);
    EXPECT_EQ(ui.clipboardText(), QString());
    // The clipboard keeps text exactly, CR LF included, and setting empty text clears it.
    ui.setClipboardText(QStringLiteral("строка 1\r\nline 2\r\n"));
    EXPECT_EQ(ui.clipboardText(), QStringLiteral("строка 1\r\nline 2\r\n"));
    ui.setClipboardText(QString());
    EXPECT_EQ(ui.clipboardText(), QString());
    ui.setScreenCursor(UiServices::crHourGlass);
    EXPECT_EQ(ui.screenCursor(), -11);
    QString v = QStringLiteral("x");
    EXPECT_FALSE(ui.inputQuery(QString(), QString(), v)); // no input at all
    // uiServices() returns the same object on every call; setUiServices installs another, and
    // nullptr puts back one that is not the installed UI.
    EXPECT_EQ(&uiServices(), &uiServices());
    setUiServices(&ui);
    EXPECT_EQ(&uiServices(), static_cast<UiServices*>(&ui));
    setUiServices(nullptr);
    EXPECT_NE(&uiServices(), static_cast<UiServices*>(&ui));
}

TEST(HeadlessUi, QuestionsGoToThePromptStreamAndATerminalIsAskedAgain)
{
    // From a pipe: every question and its choices on a line of the prompt stream; an answer that is not
    // understood cancels.
    Streams s("maybe\nAnna\n");
    // The third stream receives the questions, apart from the output stream.
    FILE* prompts = std::tmpfile();
    ASSERT_NE(prompts, nullptr);
    {
        // The block ends the UI's lifetime before the prompt file is rewound and read back.
        HeadlessUi ui(s.in, s.out, prompts);
        const unsigned yesNo = bit(UiServices::mbYes) | bit(UiServices::mbNo);
        EXPECT_EQ(ui.messageDialog(QStringLiteral("Удалить?"), UiServices::mtConfirmation, yesNo),
                  UiServices::mrCancel);
        QString value;
        EXPECT_TRUE(ui.inputQuery(QStringLiteral("Caption"), QStringLiteral("Name?"), value));
        EXPECT_EQ(value, QStringLiteral("Anna"));
    }
    std::rewind(prompts);
    char buffer[256] = {};
    const size_t n = std::fread(buffer, 1, sizeof buffer - 1, prompts);
    std::fclose(prompts);
    // A message dialog lists its choices in upper case inside brackets; an input query asks with
    // its prompt, not its caption.
    EXPECT_EQ(QString::fromUtf8(buffer, qsizetype(n)), QStringLiteral("Удалить? [YES/NO]\nName?\n"));

    // From a terminal (a pseudo-terminal here): the question is asked again until the answer is understood.
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    FILE* terminal = std::fopen(ptsname(master), "r");
    ASSERT_NE(terminal, nullptr);
    const char typed[] = "maybe\nyes\n";
    // Bytes written to the master become the lines the UI reads from the slave.
    ASSERT_EQ(write(master, typed, sizeof typed - 1), ssize_t(sizeof typed - 1));
    FILE* asked = std::tmpfile();
    FILE* out = std::tmpfile();
    {
        HeadlessUi ui(terminal, out, asked);
        EXPECT_EQ(ui.messageDialog(QStringLiteral("Go on?"), UiServices::mtConfirmation,
                                   bit(UiServices::mbYes) | bit(UiServices::mbNo)),
                  UiServices::mrYes);
    }
    std::rewind(asked);
    const size_t m = std::fread(buffer, 1, sizeof buffer - 1, asked);
    // After "maybe" the UI asks for a valid answer, and "yes" then settles the dialog.
    EXPECT_EQ(QString::fromUtf8(buffer, qsizetype(m)), QStringLiteral("Go on? [YES/NO]\nPlease answer [YES/NO]\n"));
    std::fclose(asked);
    std::fclose(out);
    std::fclose(terminal);
    close(master);
}
