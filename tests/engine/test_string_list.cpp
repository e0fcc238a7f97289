// String lists: comma text, text, name=value access, sorting, searching and files. Expected values were
// worked out once with the reference runtime's TStringList.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/string_list.h"
#include "engine/variant.h"

namespace ormivex {
namespace {

// Wraps every line of the list in square brackets and joins them, so an empty line shows as [] and
// an empty list as an empty string; every expectation below compares against this form, which
// keeps empty and blank lines visible.
QString bracketed(const TStrings& list)
{
    QString out;
    for (const QString& s : list.toStringList())
        out += u'[' + s + u']';
    return out;
}

// Each case is parsed into the same list, so setCommaText must replace earlier contents rather
// than add to them. An unquoted space splits items like a comma ("a b,c" gives [a][b][c]), while a
// semicolon does not ("a;b" stays one item).
TEST(StringList, CommaTextReading)
{
    const struct {
        const char* text;
        const char* items;
    } cases[] = {
        {"a,b,c", "[a][b][c]"},
        {"a b,c", "[a][b][c]"},
        {"a,,b", "[a][][b]"},
        {"a,", "[a][]"},
        {",a", "[][a]"},
        {" a , b ", "[a][b]"},
        {"\"a b\",c", "[a b][c]"},
        {"\"a\"\"b\",c", "[a\"b][c]"},
        {"\"a\"b,c", "[a][b][c]"},
        {"x\"y\",z", "[x\"y\"][z]"},
        {"", ""},
        {"  ", ""},
        {"\"\",a", "[][a]"},
        {"a, ,b", "[a][][b]"},
        {"\"a,b\"", "[a,b]"},
        {"a;b", "[a;b]"},
        {"\"unterminated", "[unterminated]"},
    };
    // The list is shared across cases on purpose, so a leftover line from an earlier case would
    // break the next expectation.
    TStringList list;
    for (const auto& c : cases) {
        list.setCommaText(QString::fromUtf8(c.text));
        // The input text tags any failure. Traced quoting cases: a doubled quote inside quotes
        // becomes one quote ("a""b" gives [a"b]). Text after a closing quote starts a new item
        // ("a"b gives [a][b]). A quote that does not open an item is kept literally (x"y" gives
        // [x"y"]). An unterminated quote takes the rest of the text.
        EXPECT_EQ(bracketed(list), QString::fromUtf8(c.items)) << c.text;
    }
}

// An item is quoted when it contains a space, quote, comma or tab, and each inner quote is
// doubled. An empty item is written as nothing between two commas, and a plain item is left bare.
TEST(StringList, CommaTextWritingQuotesWhatNeedsIt)
{
    TStringList list(QStringList{"a b", "", "x\"y", "p,q", "plain", "tab\tx"});
    EXPECT_EQ(list.commaText(), QStringLiteral("\"a b\",,\"x\"\"y\",\"p,q\",plain,\"tab\tx\""));
    // Reading back the written text must give the same six items, so the writer and the reader
    // agree on every quoting rule.
    list.setCommaText(list.commaText());
    EXPECT_EQ(bracketed(list), QStringLiteral("[a b][][x\"y][p,q][plain][tab\tx]"));
    // A lone item made only of a quoted word shows the doubling: each of its two quotes becomes
    // two, and the whole item is wrapped in one more pair.
    EXPECT_EQ(TStringList(QStringList{"\"q\""}).commaText(), QStringLiteral("\"\"\"q\"\"\""));
    EXPECT_EQ(TStringList().commaText(), QString());
}

// CR LF, a lone CR and a lone LF each end one line, so "\n\r" is two breaks and makes an empty
// line. A final break adds no empty line, yet "\r\n" alone still gives one empty line.
TEST(StringList, TextSplitsAtEveryLineBreakAndEndsEachLine)
{
    const struct {
        const char* text;
        const char* items;
    } cases[] = {
        {"a\r\nb\rc\nd\n\re", "[a][b][c][d][][e]"}, {"a\r\n", "[a]"}, {"a\r\n\r\n", "[a][]"}, {"", ""}, {"\r\n", "[]"},
    };
    TStringList list;
    for (const auto& c : cases) {
        list.setText(QString::fromUtf8(c.text));
        EXPECT_EQ(bracketed(list), QString::fromUtf8(c.items)) << c.text;
    }
    // text() puts CR LF after every line, the last included, so an empty middle line shows as two
    // breaks in a row.
    EXPECT_EQ(TStringList(QStringList{"a", "", "b"}).text(), QStringLiteral("a\r\n\r\nb\r\n"));
}

// A name is the part before the first '=', and a line without '=' has none. "=e" has an empty
// name, which is why value(QString()) finds it. Lookups ignore case ("NAME" finds "Name"), and the
// value keeps everything after the first '=' ("v=w").
TEST(StringList, NamesAndValues)
{
    TStringList list(QStringList{"Name=Value", "x", "k=v=w", "=e"});
    EXPECT_EQ(list.names(0), QStringLiteral("Name"));
    EXPECT_EQ(list.names(1), QString());
    EXPECT_EQ(list.names(2), QStringLiteral("k"));
    EXPECT_EQ(list.names(3), QString());
    EXPECT_EQ(list.value(QStringLiteral("NAME")), QStringLiteral("Value"));
    EXPECT_EQ(list.value(QStringLiteral("k")), QStringLiteral("v=w"));
    EXPECT_EQ(list.value(QStringLiteral("x")), QString());
    EXPECT_EQ(list.value(QString()), QStringLiteral("e"));
    EXPECT_EQ(list.indexOfName(QStringLiteral("K")), 2);
    EXPECT_EQ(list.indexOfName(QStringLiteral("x")), -1);
    // setValue appends a missing name at the end. It replaces an existing line in place, spelled
    // with the name as given ("Name=Value" becomes "name=Z"). An empty value keeps the line as
    // "k=" instead of removing it.
    list.setValue(QStringLiteral("new"), QStringLiteral("1"));
    list.setValue(QStringLiteral("k"), QString());
    list.setValue(QStringLiteral("name"), QStringLiteral("Z"));
    EXPECT_EQ(bracketed(list), QStringLiteral("[name=Z][x][k=][=e][new=1]"));
}

TEST(StringList, SortAndSearchIgnoreCase)
{
    TStringList list(QStringList{"b", "_x", "a", "10", "9", "a b", "ab", "a-b", "Z"});
    // Sorting ignores case and compares as text, so "Z" lands after "b", "10" before "9", "_x"
    // before the letters, and "a b" before "a-b" before "ab".
    list.sort();
    EXPECT_EQ(bracketed(list), QStringLiteral("[10][9][_x][a][a b][a-b][ab][b][Z]"));
    EXPECT_EQ(list.indexOf(QStringLiteral("z")), 8);
    EXPECT_EQ(list.indexOf(QStringLiteral("q")), -1);
    // Case folding covers Cyrillic letters too, and indexOf returns the first match, index 0.
    EXPECT_EQ(TStringList(QStringList{"Я", "я"}).indexOf(QStringLiteral("я")), 0);

    // A sorted list places each added line in order and, by default, silently ignores an added
    // line that equals an existing one without regard to case.
    TStringList sorted;
    sorted.setSorted(true);
    sorted.add(QStringLiteral("b"));
    sorted.add(QStringLiteral("a"));
    EXPECT_EQ(sorted.add(QStringLiteral("B")), 1); // ignored duplicate: index of the existing line
    EXPECT_EQ(bracketed(sorted), QStringLiteral("[a][b]"));
    // On a miss, find still reports where the string would go: "C" after [a][b] gives 2. On a hit
    // it gives the matching position.
    int index = -1;
    EXPECT_FALSE(sorted.find(QStringLiteral("C"), index));
    EXPECT_EQ(index, 2);
    EXPECT_TRUE(sorted.find(QStringLiteral("A"), index));
    EXPECT_EQ(index, 0);
    // Switching to dupAccept lets an equal line in, so the count grows from 2 to 3.
    sorted.setDuplicates(Duplicates::dupAccept);
    sorted.add(QStringLiteral("A"));
    EXPECT_EQ(sorted.count(), 3);
}

// Every operation must throw ListError with exactly the listed message, and one that returns
// normally is recorded as a failure. Insert is refused on a sorted list even at a valid index, and
// index 1 on an empty list is out of bounds.
TEST(StringList, InvalidOperationsRaiseListErrors)
{
    TStringList sorted;
    sorted.setSorted(true);
    sorted.add(QStringLiteral("a"));
    // dupError is set after "a" is added, so only the later add of "A" meets it.
    sorted.setDuplicates(Duplicates::dupError);
    const struct {
        std::function<void()> op;
        const char* message;
    } cases[] = {
        {[&] { sorted.add(QStringLiteral("A")); }, "String list does not allow duplicates"},
        {[&] { sorted.insert(0, QStringLiteral("x")); }, "Operation not allowed on sorted list"},
        {[&] { sorted.strings(10); }, "List index (10) out of bounds"},
        {[&] { sorted.deleteAt(-1); }, "List index (-1) out of bounds"},
        {[&] { TStringList().insert(1, QStringLiteral("x")); }, "List index (1) out of bounds"},
        {[&] { TStringList(QStringList{"a"}).exchange(0, 5); }, "List index (5) out of bounds"},
        {[&] {
             // i is only an out-parameter, since find must raise before giving it any meaning.
             int i;
             TStringList().find(QStringLiteral("0"), i);
         },
         "Cannot use find on unsorted list"},
    };
    for (const auto& c : cases) {
        try {
            c.op();
            ADD_FAILURE() << "no error for " << c.message;
        } catch (const ListError& e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(c.message));
        }
    }
}

// Objects travel with their strings. The object set on "b" sits at 0 after exchange(0,1) gives
// [b][a][c], then at 2 after move(0,2) gives [a][c][b], then at 1 after deleting "a".
TEST(StringList, MoveExchangeAndObjects)
{
    TStringList list(QStringList{"a", "b", "c"});
    TStringList other;
    list.setObjects(1, &other);
    list.exchange(0, 1);
    list.move(0, 2);
    EXPECT_EQ(bracketed(list), QStringLiteral("[a][c][b]"));
    EXPECT_EQ(list.indexOfObject(&other), 2);
    list.deleteAt(0);
    EXPECT_EQ(list.objects(1), &other);
    // "gone" is added as the third line, index 2, and its object is deleted while the list still
    // refers to it.
    auto* freed = new TStringList;
    list.addObject(QStringLiteral("gone"), freed);
    delete freed;
    EXPECT_EQ(list.objects(2), nullptr); // a freed object reads as nil, never as a dangling pointer
}

// Weak references, variants and the object share one life record: whichever goes last frees it.
TEST(StringList, WeakReferencesAndVariantsSeeTheSameFree)
{
    auto* object = new TStringList;
    ObjectRef first(object);
    ObjectRef copy = first;
    ObjectRef assigned;
    assigned = copy;
    Variant held(static_cast<TObject*>(object));
    {
        ObjectRef gone(object); // a holder that leaves before the object
    }
    // The scoped holder leaving before the object does not clear the other references.
    EXPECT_EQ(assigned.get(), object);
    // Deleting the object clears every holder at once: copies, assigned references and the variant
    // alike.
    delete object;
    EXPECT_EQ(first.get(), nullptr);
    EXPECT_EQ(copy.get(), nullptr);
    EXPECT_EQ(assigned.get(), nullptr);
    EXPECT_EQ(held.objectOrNull(), nullptr);
    // Reassigning a reference whose object is already freed must release its hold on the shared
    // record without touching the freed object.
    assigned = ObjectRef();
    EXPECT_EQ(assigned.get(), nullptr);
}

// Each case writes raw bytes, loads them, checks the lines, saves over the same file and compares
// the bytes. Loading accepts CR LF, a bare LF and a missing final break, and saving ends every
// line with CR LF. The second and fourth cases come back byte for byte, so the encoding found on
// load is reused on save. The case marked Windows-1251 is saved as different bytes.
TEST(StringList, FilesKeepLinesAndEncodings)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("list.txt"));
    // An ASSERT inside a lambda only returns from the lambda, so a failed open stops this write
    // while the loop goes on.
    auto writeBytes = [&](const QByteArray& bytes) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    // An unreadable file yields an empty array, which then fails the byte comparison instead of
    // throwing.
    auto readBytes = [&] {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    // The last case is built with an explicit length of 8 because its bytes contain zeros that
    // would otherwise end the literal early.
    const struct {
        QByteArray bytes;
        const char* items;
        QByteArray savedAs;
    } cases[] = {
        {"a\r\nb\nc", "[a][b][c]", "a\r\nb\r\nc\r\n"},
        {"\xEF\xBB\xBF\xD0\xAF\r\n", "[Я]", "\xEF\xBB\xBF\xD0\xAF\r\n"},
        {"\xDF\xE1\n", "[Яб]", "\xD0\xAF\xD0\xB1\r\n"}, // not UTF-8: Windows-1251
        {QByteArray("\xFF\xFE"
                    "a\0\r\0\n\0",
                    8),
         "[a]",
         QByteArray("\xFF\xFE"
                    "a\0\r\0\n\0",
                    8)},
    };
    for (const auto& c : cases) {
        writeBytes(c.bytes);
        TStringList list;
        list.loadFromFile(path);
        EXPECT_EQ(bracketed(list), QString::fromUtf8(c.items));
        list.saveToFile(path);
        EXPECT_EQ(readBytes(), c.savedAs);
    }
    TStringList list;
    // A path inside a missing directory makes both load and save raise ListError instead of
    // failing silently.
    EXPECT_THROW(list.loadFromFile(dir.filePath(QStringLiteral("missing/x.txt"))), ListError);
    EXPECT_THROW(list.saveToFile(dir.filePath(QStringLiteral("missing/x.txt"))), ListError);
}

// A save that runs out of disk space raises and keeps the good file (the disk's limit is the process's
// file-size limit, set in a child process; the full device fails every write).
TEST(StringList, SaveOnAFullDiskRaisesAndKeepsTheOldFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("list.txt"));
    TStringList good;
    good.add(QStringLiteral("good line"));
    good.saveToFile(path);
    // Only the child gets the 1024-byte file-size limit and the ignored SIGXFSZ, so an oversized
    // write fails with an error instead of killing the process. The parent keeps its normal limits
    // to check the result.
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        const struct rlimit limit = {1024, 1024};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        // 1000 lines of 24 characters plus CR LF come to about 26000 bytes, far over the 1024-byte
        // limit.
        TStringList big;
        for (int i = 0; i < 1000; ++i)
            big.add(QStringLiteral("a line that will not fit"));
        // Exit code 1 means the save raised and 0 means it did not. _exit leaves the child without
        // running the copied test framework's cleanup.
        try {
            big.saveToFile(path);
        } catch (const ListError&) {
            ::_exit(1);
        }
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // Any exit other than a normal exit with code 1, including a crash, fails here, and the raw
    // status is printed.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
    // The file must still hold the earlier good line, so the failed save must not have cut the
    // original file short.
    TStringList back;
    back.loadFromFile(path);
    EXPECT_EQ(bracketed(back), QStringLiteral("[good line]"));
    // Every write to /dev/full fails, so saving there must raise even for a one-line list.
    EXPECT_THROW(good.saveToFile(QStringLiteral("/dev/full")), ListError);
}

} // namespace
} // namespace ormivex
