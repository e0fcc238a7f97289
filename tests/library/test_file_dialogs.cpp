// Folder and file choice through the headless UI services: answers come as lines of input.
#include "library/file_dialogs.h"

#include "platform/headless_ui.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace ormivex;

namespace {

// The answers as an input stream; a base of AnsweringUi so that it exists before the headless UI.
struct AnswerStreams {
    // Members are built in declaration order, so text exists before fmemopen reads from its
    // buffer, and it stays alive as long as the stream. An empty answer opens /dev/null instead,
    // so the first read reaches end of input.
    explicit AnswerStreams(const QByteArray& answers)
        : text(answers.isEmpty() ? std::string(" ") : answers.toStdString()),
          in(answers.isEmpty() ? fopen("/dev/null", "r") : fmemopen(text.data(), text.size(), "r")),
          out(fopen("/dev/null", "w"))
    {}
    // AnswerStreams comes first in AnsweringUi's base list, so it is destroyed after HeadlessUi
    // and the streams stay open for as long as the UI uses them.
    ~AnswerStreams()
    {
        fclose(in);
        fclose(out);
    }
    std::string text;
    FILE* in;
    FILE* out;
};

// The headless dialogs, answering from a given text, remembering what each dialog was opened with.
class AnsweringUi : private AnswerStreams, public HeadlessUi {
public:
    // The bases are built in the order listed, so in and out are already open when HeadlessUi
    // receives them. Registering as the global UI services makes the library's dialogs use this
    // object until the destructor resets them.
    explicit AnsweringUi(const QByteArray& answers) : AnswerStreams(answers), HeadlessUi(in, out)
    {
        setUiServices(this);
    }
    ~AnsweringUi() override { setUiServices(nullptr); }

    // Records the arguments as the library passed them, after its own trimming and defaults, then
    // answers as the headless UI does.
    bool folderDialog(const QString& caption, const QString& header, const QString& startFolder,
                      QString& folder) override
    {
        seen = {caption, header, startFolder};
        return HeadlessUi::folderDialog(caption, header, startFolder, folder);
    }
    bool fileDialog(const QString& initialFolder, const QString& startFile, const QString& filter, quint32 options,
                    QString& fileName) override
    {
        seen = {initialFolder, startFile, filter};
        seenOptions = options;
        return HeadlessUi::fileDialog(initialFolder, startFile, filter, options, fileName);
    }

    QStringList seen;
    quint32 seenOptions = 0;
};

} // namespace

// Option names are matched without regard to case and may be split by spaces, tabs, commas or
// semicolons. An empty text, or one with no known name, gives ofFileMustExist. "ofReadOnlyX"
// matches nothing, so only ofOverwritePrompt counts there.
TEST(FileDialogOptions, NamesToBits)
{
    struct Case {
        const char* names;
        quint32 bits;
    } cases[] = {
        {"", ofFileMustExist},
        {"nonsense", ofFileMustExist},
        {"ofAllowMultiSelect;ofHideReadOnly", 64 | 4},
        {" OFREADONLY, ofForceShowHidden\tofenablesizing ", 1 | 2097152 | 524288},
        {"ofReadOnlyX ofOverwritePrompt", 2},
        {";;,ofNoChangeDir,,ofDontAddToRecent;", 8 | 1048576},
        {"ofPathMustExist", 256},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fileDialogOptions(QString::fromUtf8(c.names)), c.bits) << c.names;
}

// The answer is trimmed and must name an existing folder, which comes back with a trailing slash;
// otherwise the result is empty.
TEST(FileDialogs, DirSelectGivesAnExistingFolderWithSlash)
{
    QTemporaryDir tmp;
    const QString dir = tmp.path();
    ASSERT_TRUE(QDir().mkpath(dir + "/sub"));
    struct Case {
        QByteArray answer;
        QString result;
    } cases[] = {
        {(dir + "/sub\n").toUtf8(), dir + "/sub/"},
        {("  " + dir + "/sub/  \n").toUtf8(), dir + "/sub/"},
        {(dir + "/gone\n").toUtf8(), ""},
        {"\n", ""},
        {"", ""}, // end of input: cancelled
    };
    for (const Case& c : cases) {
        AnsweringUi ui(c.answer);
        EXPECT_EQ(Dir_Select(dir, "", ""), c.result) << c.answer.constData();
    }
    // A blank caption falls back to the default caption, the header is trimmed, and a start folder
    // that does not exist is passed on as empty.
    AnsweringUi ui("\n");
    Dir_Select(" " + dir + "/missing ", "  ", " Head ");
    EXPECT_EQ(ui.seen, (QStringList{folderDialogDefaultCaption, "Head", ""}));
    Dir_Select(dir + "/sub", " Caption ", "");
    EXPECT_EQ(ui.seen, (QStringList{"Caption", "", dir + "/sub"}));
}

// By default the chosen file must exist. ofOverwritePrompt alone drops that rule, ofPathMustExist
// rejects a missing folder, and naming a folder is never accepted.
TEST(FileDialogs, FileSelectDefaultsAndFileMustExist)
{
    QTemporaryDir tmp;
    const QString file = tmp.path() + "/a.txt";
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    struct Case {
        QByteArray answer;
        const char* options;
        QString result;
    } cases[] = {
        {(" " + file + " \n").toUtf8(), "", file},
        {(tmp.path() + "/new.txt\n").toUtf8(), "", ""},
        {(tmp.path() + "/new.txt\n").toUtf8(), "ofOverwritePrompt", tmp.path() + "/new.txt"},
        {(tmp.path() + "/nofolder/new.txt\n").toUtf8(), "ofPathMustExist", ""},
        {(tmp.path() + "\n").toUtf8(), "", ""},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        AnsweringUi ui(c.answer);
        EXPECT_EQ(File_Select("", "", QString::fromUtf8(c.options)), c.result) << c.answer.constData();
    }

    // With no start file the default filter is used. A given file is split into its folder, with a
    // slash, and the file itself, and the filter is trimmed.
    AnsweringUi ui("");
    File_Select("", "", "ofAllowMultiSelect;ofHideReadOnly");
    EXPECT_EQ(ui.seenOptions, quint32(ofAllowMultiSelect | ofHideReadOnly));
    EXPECT_EQ(ui.seen, (QStringList{"", "", fileDialogDefaultFilter}));
    File_Select("  " + file + " ", " Text|*.txt|All|*.* ", "nonsense");
    EXPECT_EQ(ui.seenOptions, quint32(ofFileMustExist));
    EXPECT_EQ(ui.seen, (QStringList{tmp.path() + "/", file, "Text|*.txt|All|*.*"}));
}
