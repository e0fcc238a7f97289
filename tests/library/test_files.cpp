// Files and folders functions on real files in a temporary folder.
#include "library/files.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

using namespace ormivex;

namespace {

// Exercises the library's file and folder functions against real files in a fresh temporary folder
// per test. The functions covered are mask matching, path sorting, listing, tree walking,
// existence checks, creating, deleting and copying. The fixture's helpers take paths relative to
// that folder: they write, read, create folders and change modes, and each test builds a layout,
// calls a function and compares lists or file contents. Permission checks need an unprivileged
// user. When run as root, ReadOnlyFolderRefusesChanges re-runs this same program under setpriv
// with an environment variable set, so FilesAsNobody does its work only inside that child and
// skips everywhere else.
class FilesTest : public ::testing::Test {
protected:
    QTemporaryDir tmp;
    // Ends in '/', so the relative names passed to the helpers are appended directly.
    QString root() const { return tmp.path() + u'/'; }

    void write(const QString& rel, const QByteArray& bytes = "x")
    {
        const QString path = root() + rel;
        // Parent folders are created first, so a test can write "in/a.txt" without a separate
        // mkdir.
        QDir().mkpath(pathFolderPart(path));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QByteArray read(const QString& rel)
    {
        QFile f(root() + rel);
        // An unreadable or absent file yields "<missing>" instead of an empty array, so it never
        // equals an expected empty content.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    void mkdir(const QString& rel) { ASSERT_TRUE(QDir().mkpath(root() + rel)); }
    void chmod(const QString& rel, mode_t mode)
    {
        // An empty rel changes the temporary root itself, which the read-only test uses to open it
        // to other users.
        ASSERT_EQ(::chmod(QFile::encodeName(root() + rel).constData(), mode), 0);
    }
    bool exists(const QString& rel) { return QFileInfo::exists(root() + rel); }
};

// Takes the list by value and returns a sorted copy, used wherever the function under test
// promises no order.
QStringList sorted(QStringList l)
{
    l.sort();
    return l;
}

} // namespace

// The table pins the rules. Matching ignores letter case, Cyrillic included. "*.*" matches names
// with no dot or a leading dot, and "?" stands for exactly one character. The whole name must
// match, so "a.txt.bak" fails "*.txt". The dot in "*.bak" is literal, so the bare name "bak"
// fails.
TEST(FileMask, MatchesLikeTheOldSystem)
{
    struct Case {
        const char16_t* mask;
        const char16_t* name;
        bool match;
    } cases[] = {
        {u"*.*", u"README", true},
        {u"*.*", u".hidden", true},
        {u"*", u"a.b.c", true},
        {u"*.txt", u"A.TXT", true},
        {u"*.TXT", u"notes.txt", true},
        {u"*.txt", u"a.txt.bak", false},
        {u"?.txt", u"a.txt", true},
        {u"?.txt", u"ab.txt", false},
        {u"a*c", u"abbbc", true},
        {u"a*c", u"abcd", false},
        {u"*a*b", u"xaxbxab", true},
        {u"ПРИВЕТ.*", u"привет.doc", true},
        {u"data??.csv", u"DATA01.csv", true},
        {u"data??.csv", u"data1.csv", false},
        {u"*.bak", u"bak", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fileMaskMatches(QString::fromUtf16(c.mask), QString::fromUtf16(c.name)), c.match)
            << QString::fromUtf16(c.mask).toStdString() << " vs " << QString::fromUtf16(c.name).toStdString();
}

// sortPathTexts sorts in place by upper-cased text with "/" given its own weight.
TEST(PathSort, UpperCasedStableWithSlashAsBackslash)
{
    struct Case {
        QStringList in;
        QStringList out;
    } cases[] = {
        // "/" weighs 92: after "=" (61) and digits, before "_" (95).
        {{"A/X=2", "A=1", "B=1"}, {"A=1", "A/X=2", "B=1"}},
        {{"/t/A/X", "/t/A1", "/t/A_"}, {"/t/A1", "/t/A/X", "/t/A_"}},
        // upper-cased: "b" sorts with "B", after "A"; equal keys keep their order
        {{"b", "a", "B", "A"}, {"a", "A", "b", "B"}},
        {{"Straße", "STRASSE", "strasse"}, {"Straße", "STRASSE", "strasse"}},
        {{"яблоко", "Вишня", "арбуз"}, {"арбуз", "Вишня", "яблоко"}},
    };
    for (Case& c : cases) {
        sortPathTexts(c.in);
        EXPECT_EQ(c.in, c.out);
    }
}

TEST_F(FilesTest, FilesListGetListsFilesOnlyWithTheMaskOfTheNamePart)
{
    write("in/a.txt");
    write("in/B.TXT");
    write("in/c.doc");
    write("in/.hidden.txt");
    mkdir("in/sub.txt");
    struct Case {
        QString mask;
        bool namesOnly;
        QStringList expected;
    } cases[] = {
        {"*.txt", true, {".hidden.txt", "B.TXT", "a.txt"}},
        {"", true, {".hidden.txt", "B.TXT", "a.txt", "c.doc"}},
        {"*.*", true, {".hidden.txt", "B.TXT", "a.txt", "c.doc"}},
        {"/elsewhere/other/*.doc", true, {"c.doc"}},
        {"?.DOC", false, {root() + "in/c.doc"}},
        {"*.none", true, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sorted(filesListGet(root() + "in", c.mask, c.namesOnly)), sorted(c.expected)) << c.mask.toStdString();
    }
    // trimmed folder text with or without the trailing "/"
    EXPECT_EQ(filesListGet("  " + root() + "in/ ", "c.*", true), QStringList{"c.doc"});
    // A missing folder and an empty folder text both give an empty list and no error.
    EXPECT_TRUE(filesListGet(root() + "missing", "*.*", true).isEmpty());
    EXPECT_TRUE(filesListGet("", "*.*", true).isEmpty());
    int pumped = 0;
    // The callback runs once per directory entry examined, not per match. "*.txt" matches three
    // names, yet all five entries, the folder included, pump it.
    filesListGet(root() + "in", "*.txt", true, [&] { ++pumped; });
    EXPECT_EQ(pumped, 5); // after every entry examined
}

// The second argument selects full paths and the third sorts. Dot folders, files and deeper levels
// are left out. Sorting ignores case, so "Alpha" precedes "beta".
TEST_F(FilesTest, DirsListGetSkipsFilesAndDotFolders)
{
    mkdir("t/beta");
    mkdir("t/Alpha");
    mkdir("t/.git");
    mkdir("t/gamma/deep");
    write("t/file");
    EXPECT_EQ(dirsListGet(root() + "t", false, true), (QStringList{"Alpha", "beta", "gamma"}));
    // The trailing "/" on the folder does not double the separator in the full paths.
    EXPECT_EQ(dirsListGet(root() + "t/", true, true),
              (QStringList{root() + "t/Alpha", root() + "t/beta", root() + "t/gamma"}));
    EXPECT_EQ(sorted(dirsListGet(root() + "t", false, false)), (QStringList{"Alpha", "beta", "gamma"}));
    // A path naming a file gives an empty list.
    EXPECT_TRUE(dirsListGet(root() + "t/file", false, true).isEmpty());
    EXPECT_TRUE(dirsListGet("", false, true).isEmpty());
}

// Each parent comes before its children, and dot folders are skipped together with everything
// under them, so ".hid/Y" never appears. With levels, "=depth" is appended, starting at 1 for
// direct children. Relative names come from withoutStart or from fullName false: the {false,
// false, false} case also yields "A", "A/X", "B".
TEST_F(FilesTest, DirsTreeGetFlags)
{
    mkdir("T/A/X");
    mkdir("T/B");
    mkdir("T/.hid/Y");
    write("T/A/f.txt");
    const QString t = root() + "T";
    struct Case {
        bool withoutStart, levels, fullName;
        QStringList expected;
    } cases[] = {
        {false, false, true, {t + "/A", t + "/A/X", t + "/B"}},
        {true, false, true, {"A", "A/X", "B"}},
        {true, true, true, {"A=1", "A/X=2", "B=1"}},
        {false, true, true, {t + "/A=1", t + "/A/X=2", t + "/B=1"}},
        {false, false, false, {"A", "A/X", "B"}},
        {true, true, false, {"A=1", "A/X=2", "B=1"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(dirsTreeGet(t, c.withoutStart, c.levels, c.fullName), c.expected)
            << c.withoutStart << c.levels << c.fullName;
    }
    // Both a missing start folder and a file as the start give an empty list.
    EXPECT_TRUE(dirsTreeGet(root() + "nothing", false, false, true).isEmpty());
    EXPECT_TRUE(dirsTreeGet(root() + "T/A/f.txt", false, false, true).isEmpty());
}

TEST_F(FilesTest, DirsTreeGetStopsAtALinkBackToAnAncestor)
{
    mkdir("L/A");
    ASSERT_EQ(::symlink(QFile::encodeName(root() + "L").constData(), QFile::encodeName(root() + "L/A/up").constData()),
              0);
    // "up" links back to L. It is listed once, at depth 2, but not entered, so the walk ends
    // instead of looping through L again.
    EXPECT_EQ(dirsTreeGet(root() + "L", true, true, true), (QStringList{"A=1", "A/up=2"}));
}

// File_Exist trims surrounding spaces and reports false for a folder. File_Delete refuses a mode
// 0444 file even though its folder is writable, refuses folders, and fails a second time on an
// already deleted file.
TEST_F(FilesTest, FileExistAndDelete)
{
    write("d/plain");
    write("d/locked");
    chmod("d/locked", 0444);
    mkdir("d/folder");
    EXPECT_TRUE(File_Exist(" " + root() + "d/plain "));
    EXPECT_FALSE(File_Exist(root() + "d/folder"));
    EXPECT_FALSE(File_Exist(""));
    EXPECT_FALSE(File_Delete(root() + "d/locked"));
    EXPECT_TRUE(exists("d/locked"));
    EXPECT_FALSE(File_Delete(root() + "d/folder"));
    EXPECT_TRUE(File_Delete(root() + "d/plain"));
    EXPECT_FALSE(exists("d/plain"));
    EXPECT_FALSE(File_Delete(root() + "d/plain"));
}

// Matching follows filesListGet: letter case is ignored, hidden files are included and subfolders
// are not searched. a.bak, B.BAK and .h.bak make 3, while the 0444 ro.bak is kept and left out of
// the count. A mask with an empty name part, such as "tmp/", deletes nothing.
TEST_F(FilesTest, FilesDeleteKeepsReadOnlyFilesAndDoesNotCountThem)
{
    write("tmp/a.bak");
    write("tmp/B.BAK");
    write("tmp/.h.bak");
    write("tmp/ro.bak");
    write("tmp/keep.txt");
    write("tmp/sub/deep.bak");
    chmod("tmp/ro.bak", 0444);
    EXPECT_EQ(Files_Delete(root() + "tmp/*.bak"), 3);
    EXPECT_TRUE(exists("tmp/ro.bak"));
    EXPECT_TRUE(exists("tmp/keep.txt"));
    EXPECT_TRUE(exists("tmp/sub/deep.bak"));
    EXPECT_FALSE(exists("tmp/a.bak"));
    EXPECT_FALSE(exists("tmp/.h.bak"));
    EXPECT_EQ(Files_Delete(root() + "tmp/*.bak"), 0);
    EXPECT_EQ(Files_Delete(""), 0);
    EXPECT_EQ(Files_Delete(root() + "tmp/"), 0);
    EXPECT_TRUE(exists("tmp/keep.txt"));
}

// Refused: the same file spelled differently ("./a.txt"), a hard link to it, and empty paths. Also
// refused: a missing source, an existing target without rewrite, a 0444 target even with rewrite,
// and a missing target folder. "A.TXT" is a separate name here, so copying to it succeeds even
// with rewrite false.
TEST_F(FilesTest, FileCopyRefusesOnlyTheSameFile)
{
    write("c/a.txt", "first");
    write("c/old.txt", "old");
    write("c/ro.txt", "ro");
    chmod("c/ro.txt", 0444);
    ASSERT_EQ(
        ::link(QFile::encodeName(root() + "c/a.txt").constData(), QFile::encodeName(root() + "c/hard.txt").constData()),
        0);
    const QString c = root() + "c/";
    struct Case {
        QString from, to;
        bool rewrite;
        bool ok;
    } cases[] = {
        {c + "a.txt", c + "a.txt", true, false},
        {c + "a.txt", c + "./a.txt", true, false},
        {c + "a.txt", c + "hard.txt", true, false},
        {c + "a.txt", "", true, false},
        {"", c + "a.txt", true, false},
        {c + "missing", c + "x.txt", true, false},
        {c + "a.txt", c + "old.txt", false, false},
        {c + "a.txt", c + "ro.txt", true, false},
        {c + "a.txt", c + "nofolder/x.txt", true, false},
        {c + "a.txt", c + "A.TXT", false, true},
        {c + "a.txt", c + "new.txt", false, true},
    };
    for (const Case& k : cases)
        EXPECT_EQ(File_Copy(k.from, k.to, k.rewrite), k.ok) << k.from.toStdString() << " -> " << k.to.toStdString();
    EXPECT_EQ(read("c/a.txt"), "first");
    EXPECT_EQ(read("c/A.TXT"), "first");
    EXPECT_EQ(read("c/new.txt"), "first");
    EXPECT_EQ(read("c/old.txt"), "old");
    EXPECT_EQ(read("c/ro.txt"), "ro");
    EXPECT_TRUE(File_Copy(c + "a.txt", c + "old.txt", true));
    EXPECT_EQ(read("c/old.txt"), "first");
    // nothing but the copies was left behind
    EXPECT_EQ(sorted(filesListGet(c, "*.*", true)),
              (QStringList{"A.TXT", "a.txt", "hard.txt", "new.txt", "old.txt", "ro.txt"}));
}

TEST_F(FilesTest, FileCopyKeepsContentModeAndTime)
{
    // The size is deliberately not a round number, and the bytes vary, so truncation or misplaced
    // blocks would show in the comparison.
    QByteArray big(3 * 1024 * 1024 + 17, '\0');
    for (int i = 0; i < big.size(); ++i)
        big[i] = char(i * 31 % 251);
    write("big.bin", big);
    chmod("big.bin", 0640);
    // utimensat takes access time first and modification time second. Only the modification time
    // is checked after the copy.
    struct timespec times[2] = {{1000000000, 0}, {1234567890, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(root() + "big.bin").constData(), times, 0), 0);
    ASSERT_TRUE(File_Copy(root() + "big.bin", root() + "copy.bin"));
    EXPECT_EQ(read("copy.bin"), big);
    struct stat st;
    ASSERT_EQ(::stat(QFile::encodeName(root() + "copy.bin").constData(), &st), 0);
    // Only the permission bits are compared: 0640 must survive the copy.
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(st.st_mtim.tv_sec, 1234567890);
}

// Files_Copy takes a source mask and a target. Hidden ".secret.txt" and the folder "dir.txt" are
// skipped, and "b.TXT" matches regardless of case, giving 2. Without rewrite, existing targets are
// skipped and count nothing. A missing target folder is not created.
TEST_F(FilesTest, FilesCopyCopiesNoHiddenFilesAndNoFolders)
{
    write("In/a.txt", "a");
    write("In/b.TXT", "b");
    write("In/.secret.txt", "s");
    write("In/c.doc", "c");
    mkdir("In/dir.txt");
    mkdir("Out");
    EXPECT_EQ(Files_Copy(root() + "In/*.txt", root() + "Out/"), 2);
    EXPECT_EQ(sorted(filesListGet(root() + "Out", "*.*", true)), (QStringList{"a.txt", "b.TXT"}));
    // the target is the folder part of DirTo: "Out/*.*" means Out as well
    EXPECT_EQ(Files_Copy(root() + "In/*.doc", root() + "Out/*.*"), 1);
    EXPECT_EQ(read("Out/c.doc"), "c");
    write("In/a.txt", "new");
    EXPECT_EQ(Files_Copy(root() + "In/*.txt", root() + "Out/", false), 0);
    EXPECT_EQ(read("Out/a.txt"), "a");
    EXPECT_EQ(Files_Copy(root() + "In/*.txt", root() + "Out/", true), 2);
    EXPECT_EQ(read("Out/a.txt"), "new");
    EXPECT_EQ(Files_Copy(root() + "In/*.txt", root() + "Missing/"), 0);
    EXPECT_EQ(Files_Copy("", root() + "Out/"), 0);
}

// Dir_Create reports whether the folder exists afterwards, so the second case returns true for a
// folder that was already there. Spaces and a trailing "/" are trimmed. It fails beneath a file or
// on a file, whichever the control flag is.
TEST_F(FilesTest, DirExistAndCreate)
{
    write("file");
    struct Case {
        QString path;
        bool control;
        bool created;
    } cases[] = {
        {root() + "one/two/three", true, true}, {" " + root() + "one/two/three/ ", true, true}, // existed before
        {root() + "x/y/z", false, true},        {root() + "file/sub", true, false},
        {root() + "file", false, false},        {"", true, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Dir_Create(c.path, c.control), c.created) << c.path.toStdString();
    EXPECT_TRUE(Dir_Exist(root() + "one/two/three"));
    EXPECT_TRUE(Dir_Exist(" " + root() + "x/y/z/ "));
    EXPECT_FALSE(Dir_Exist(root() + "file"));
    EXPECT_FALSE(Dir_Exist(""));
    // The root "/" still counts as a folder after trailing-slash trimming.
    EXPECT_TRUE(Dir_Exist("/"));
}

// Root ignores permission bits, so what a read-only folder refuses is tried by this same test program
// run as an unprivileged user (the "nobody" user and group).
namespace {
// The parent sets this variable to its temporary folder; seeing it tells the program it is the
// unprivileged child.
const char* const nobodyDirVar = "ORMIVEX_TEST_NOBODY_DIR";
}

TEST(FilesAsNobody, InsideReadOnlyFolder)
{
    const QByteArray dir = qgetenv(nobodyDirVar);
    if (dir.isEmpty())
        GTEST_SKIP() << "run by FilesTest.ReadOnlyFolderRefusesChanges";
    const QString ro = QString::fromUtf8(dir) + "/ro/";
    const QString rw = QString::fromUtf8(dir) + "/rw/";
    // In the 0555 folder nothing can be created, deleted or copied in. The 0777 "rw" folder
    // accepts everything, and its "*.txt" delete counts 2: b.txt plus the a.txt copied there just
    // before.
    EXPECT_FALSE(Dir_Create(ro + "new", true));
    EXPECT_FALSE(Dir_Create(ro + "new", false));
    EXPECT_FALSE(Dir_Exist(ro + "new"));
    EXPECT_EQ(Files_Delete(ro + "*.*"), 0);
    EXPECT_FALSE(File_Delete(ro + "a.txt"));
    EXPECT_FALSE(File_Copy(rw + "b.txt", ro + "b.txt"));
    EXPECT_EQ(Files_Copy(rw + "*.txt", ro), 0);
    EXPECT_TRUE(Dir_Create(rw + "new/deeper", true));
    EXPECT_TRUE(File_Copy(ro + "a.txt", rw + "a.txt"));
    EXPECT_EQ(Files_Delete(rw + "*.txt"), 2);
    // A writable file in the read-only folder is copied over as an ordinary write would.
    EXPECT_TRUE(File_Copy(ro + "a.txt", ro + "open.txt", true));
}

TEST_F(FilesTest, ReadOnlyFolderRefusesChanges)
{
    // Both running as root and the setpriv tool are needed; without either, the test skips.
    if (::geteuid() != 0 || !QFileInfo::exists("/usr/bin/setpriv"))
        GTEST_SKIP() << "needs root and setpriv to act as an unprivileged user";
    write("ro/a.txt", "a");
    write("ro/open.txt", "a longer old text");
    chmod("ro/open.txt", 0666);
    write("rw/b.txt", "b");
    // The temporary root is opened to 0755 so the unprivileged child can reach "ro" and "rw" at
    // all.
    chmod("ro", 0555);
    chmod("rw", 0777);
    chmod("", 0755);
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(nobodyDirVar, tmp.path());
    child.setProcessEnvironment(env);
    // Runs this same executable, resolved through /proc/self/exe, filtered to FilesAsNobody. User
    // and group become 65534 and supplementary groups are dropped.
    child.start("/usr/bin/setpriv", {"--reuid=65534", "--regid=65534", "--clear-groups",
                                     QFile::symLinkTarget("/proc/self/exe"), "--gtest_filter=FilesAsNobody.*"});
    ASSERT_TRUE(child.waitForFinished(-1));
    const QByteArray out = child.readAllStandardOutput();
    EXPECT_EQ(child.exitCode(), 0) << out.constData();
    // A skipped child also exits 0, so the output is checked to confirm the test really ran and
    // passed.
    EXPECT_TRUE(out.contains("[  PASSED  ] 1 test")) << out.constData();
    EXPECT_EQ(read("ro/a.txt"), "a");
    // open.txt now holds exactly "a", shorter than its old text, so the in-place copy also
    // truncated it.
    EXPECT_EQ(read("ro/open.txt"), "a");
}

// Where a rename would change what the target is, the copy is written into it.
TEST_F(FilesTest, FileCopyWritesInPlaceWhereARenameWouldChangeTheTarget)
{
    // other.txt is a hard link to linked.txt. Replacing the entry would detach them, so seeing
    // "new" through other.txt proves the copy wrote into the shared file.
    write("src.txt", "new");
    write("linked.txt", "old and long");
    ASSERT_EQ(::link(QFile::encodeName(root() + "linked.txt").constData(),
                     QFile::encodeName(root() + "other.txt").constData()),
              0);
    EXPECT_TRUE(File_Copy(root() + "src.txt", root() + "linked.txt", true));
    EXPECT_EQ(read("other.txt"), "new");
    // The rest creates a device node and changes ownership, both of which need root.
    if (::geteuid() != 0)
        GTEST_SKIP() << "device nodes and other owners need root";
    const QString null = root() + "null";
    ASSERT_EQ(::mknod(QFile::encodeName(null).constData(), S_IFCHR | 0666, makedev(1, 3)), 0);
    EXPECT_TRUE(File_Copy(root() + "src.txt", null, true));
    struct stat st;
    ASSERT_EQ(::stat(QFile::encodeName(null).constData(), &st), 0);
    // After the copy, the target is still a character device and has not been replaced by a
    // regular file.
    EXPECT_TRUE(S_ISCHR(st.st_mode));
    write("theirs.txt", "theirs");
    ASSERT_EQ(::chown(QFile::encodeName(root() + "theirs.txt").constData(), 65534, 65534), 0);
    EXPECT_TRUE(File_Copy(root() + "src.txt", root() + "theirs.txt", true));
    ASSERT_EQ(::stat(QFile::encodeName(root() + "theirs.txt").constData(), &st), 0);
    // The owner, user 65534, is kept, because the existing file was written rather than replaced.
    EXPECT_EQ(st.st_uid, uid_t(65534));
    EXPECT_EQ(read("theirs.txt"), "new");
}
