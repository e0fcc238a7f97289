// Folder, file-name and document helpers on real folders, including a read-only folder seen by an
// unprivileged user.
#include "platform/file_helpers.h"
#include "platform/headless_ui.h"
#include "platform/ini_file.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <atomic>
#include <cstdio>
#include <thread>
#include <vector>
#include <cstdlib>
#include "qt_printers.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace ormivex;

namespace {

// Creates or truncates the file and writes content; a failed open is a fatal gtest failure that
// leaves only this helper, with the path added to the message.
void touch(const QString& path, const QByteArray& content = QByteArray())
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(content);
}

// A file that cannot be opened yields the marker "<missing>" instead of an empty array, so it
// never compares equal to an expected empty content.
QByteArray readBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Hidden and system entries are listed too, so a leftover probe or temporary file of any kind
// shows up; sorting by name keeps comparisons with literal lists stable.
QStringList entries(const QString& dir)
{
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// When this program is started with ORMIVEX_PROBE_DIR set, it runs the writing helpers on the folders
// "ro" and "rw" in it, prints what they returned, and ends before any test runs. The read-only test
// starts it under an unprivileged user, since root ignores permission bits.
const bool probeHelper = [] {
    // The lambda runs during static initialization, before any test starts; without the variable
    // it returns false and the normal run goes on.
    const char* dir = std::getenv("ORMIVEX_PROBE_DIR");
    if (!dir)
        return false;
    const QString base = QString::fromLocal8Bit(dir);
    // Both folders get the same calls; the parent makes "ro" mode 0555 and hands "rw" to the
    // child's user, so only "rw" should receive writes.
    for (const char* name : {"ro", "rw"}) {
        const QString folder = base + u'/' + QLatin1String(name) + u'/';
        const bool writable = Dir_IsWritable(folder);
        // In "ro" this targets an existing file that must stay byte for byte as it was; the parent
        // checks it after the child ends.
        Ini_WriteText(folder + QStringLiteral("Ormivex.ini"), QStringLiteral("ABOUT"), QStringLiteral("Version"),
                      QStringLiteral("0.18"));
        const bool forced = Dir_Force(folder + QStringLiteral("Scripts/"));
        // The parent compares this output exactly, so the format, the order "ro" then "rw" and the
        // 0/1 values are part of the test.
        std::printf("%s writable=%d force=%d\n", name, int(writable), int(forced));
    }
    // A settings file this user cannot read is not replaced by a file holding only the new key.
    Ini_WriteText(base + QStringLiteral("/rw/locked.ini"), QStringLiteral("S"), QStringLiteral("k"),
                  QStringLiteral("v"));
    // std::_Exit does not flush stdio, so without this the buffered lines could be lost when
    // stdout is a pipe to the parent.
    std::fflush(stdout);
    // Ending with status 0 here skips static destructors and the test runner, so the child never
    // runs the tests themselves.
    std::_Exit(0);
}();

} // namespace

TEST(FileHelpers, DirExistsAndWithSlash)
{
    QTemporaryDir tmp;
    const QString d = tmp.path();
    touch(d + QStringLiteral("/file"));
    struct Case {
        QString path;
        bool exists;
    };
    // Surrounding spaces and a trailing "/ \t" are trimmed before the check, a whitespace-only
    // path is no folder, and a regular file is not a folder.
    const Case cases[] = {
        {QString(), false},
        {QStringLiteral("   "), false},
        {d, true},
        {u' ' + d + QStringLiteral("/ \t"), true},
        {d + QStringLiteral("/file"), false},
        {d + QStringLiteral("/missing"), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Dir_Exists(c.path), c.exists) << c.path.toStdString();

    // A '/' is appended only when missing, after trimming; a whitespace-only input becomes an
    // empty string rather than "/".
    EXPECT_EQ(Dir_WithSlash(QStringLiteral(" /a/b ")), QStringLiteral("/a/b/"));
    EXPECT_EQ(Dir_WithSlash(QStringLiteral("/a/b/")), QStringLiteral("/a/b/"));
    EXPECT_EQ(Dir_WithSlash(QStringLiteral("a\\")), QStringLiteral("a\\/")); // "\" is an ordinary character
    EXPECT_EQ(Dir_WithSlash(QStringLiteral("  ")), QString());
}

TEST(FileHelpers, DeepestExistingFolder)
{
    QTemporaryDir tmp;
    const QString d = tmp.path();
    ASSERT_TRUE(QDir().mkpath(d + QStringLiteral("/Data")));
    touch(d + QStringLiteral("/Data/file"));
    struct Case {
        QString path;
        QString result;
    };
    // The result is the deepest existing ancestor with one trailing slash: repeated slashes
    // collapse, a regular file on the path yields the folder holding it, an absolute path ends at
    // "/" at worst, and a relative path with no existing part gives an empty string.
    const Case cases[] = {
        {d + QStringLiteral("/Data/New/Deeper/"), d + QStringLiteral("/Data/")},
        {d + QStringLiteral("/Data/New/Deeper"), d + QStringLiteral("/Data/")},
        {QStringLiteral(" ") + d + QStringLiteral("/Data "), d + QStringLiteral("/Data/")},
        {d + QStringLiteral("//Data///New"), d + QStringLiteral("/Data/")},
        {d + QStringLiteral("/Data/file/x"), d + QStringLiteral("/Data/")},
        {QStringLiteral("/no-such-root-folder/a/"), QStringLiteral("/")},
        {QStringLiteral("no-such-relative-folder/a/"), QString()},
        {QString(), QString()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Dir_DeepestExisting(c.path), c.result) << c.path.toStdString();
}

TEST(FileHelpers, UniqueNameIsTheFirstFreeOne)
{
    QTemporaryDir tmp;
    const QString d = tmp.path() + u'/';
    ASSERT_TRUE(QDir().mkpath(d + QStringLiteral("v.1")));
    touch(d + QStringLiteral("a.txt"));
    touch(d + QStringLiteral("a-1.txt"));
    touch(d + QStringLiteral("a-3.txt"));
    touch(d + QStringLiteral("b"));
    ASSERT_TRUE(QDir().mkpath(d + QStringLiteral("c.txt"))); // a folder takes the name too
    struct Case {
        QString name;
        QString unique;
    };
    // Numbering starts at 1 and takes the first gap: a-1.txt and a-3.txt exist, so a-2.txt wins.
    // The counter goes before the last dot, so "v.1" becomes "v-1.1", and a folder occupies a name
    // just as a file does.
    const Case cases[] = {
        {d + QStringLiteral("a.txt"), d + QStringLiteral("a-2.txt")},
        {d + QStringLiteral("free.txt"), d + QStringLiteral("free.txt")},
        {QStringLiteral("  ") + d + QStringLiteral("b "), d + QStringLiteral("b-1")},
        {d + QStringLiteral("c.txt"), d + QStringLiteral("c-1.txt")},
        {d + QStringLiteral("v.1"), d + QStringLiteral("v-1.1")},
        {d, d},
        {QString(), QString()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FileName_Unique(c.name), c.unique) << c.name.toStdString();
}

TEST(FileHelpers, SanitizeReplacesTheSetCharacters)
{
    struct Case {
        QString text;
        QString chars;
        QString result;
    };
    // Each character of the set becomes one '_', so the 17 characters of the new-name set give 17
    // underscores; an empty set falls back to ":\/?*", surrounding spaces are trimmed, and
    // Cyrillic letters and inner spaces are kept.
    const Case cases[] = {
        {QStringLiteral("a:b.c"), FileName_NewNameChars(), QStringLiteral("a_b_c")},
        {QStringLiteral(":;,\\/?*.\"+{}<>`№'"), FileName_NewNameChars(), QString(17, u'_')},
        {QStringLiteral(" a:b.c "), QString(), QStringLiteral("a_b.c")}, // the default set ":\/?*"
        {QStringLiteral("x\\y/z?*"), QString(), QStringLiteral("x_y_z__")},
        {QStringLiteral("Имя файла"), FileName_NewNameChars(), QStringLiteral("Имя файла")},
        {QStringLiteral("   "), FileName_NewNameChars(), QString()},
    };
    // Ties the set's size to the 17 characters listed in the second case, so a change to the set
    // shows up here too.
    EXPECT_EQ(FileName_NewNameChars().size(), 17);
    for (const Case& c : cases)
        EXPECT_EQ(FileName_Sanitize(c.text, c.chars, u'_'), c.result) << c.text.toStdString();
}

TEST(FileHelpers, ProbeLeavesNothingAndNeverTouchesAnExistingProbeFile)
{
    QTemporaryDir tmp;
    const QString d = tmp.path() + u'/';
    // A folder, a file path inside it and a path under missing folders all resolve to this
    // writable folder, and none of the checks leaves an entry behind.
    EXPECT_TRUE(Dir_IsWritable(d));
    EXPECT_TRUE(Dir_IsWritable(d + QStringLiteral("settings.ini")));
    EXPECT_TRUE(Dir_IsWritable(d + QStringLiteral("missing/deeper/file.txt"))); // the deepest existing folder
    EXPECT_TRUE(entries(d).isEmpty());

    // A file under the helper's own probe name, owner-read-only and with known content, must not
    // stop the folder from reading as writable, and it must keep its bytes and stay the only
    // entry.
    touch(d + Dir_ProbeName(), "keep me");
    QFile::setPermissions(d + Dir_ProbeName(), QFile::ReadOwner);
    EXPECT_TRUE(Dir_IsWritable(d));
    EXPECT_EQ(entries(d), QStringList{Dir_ProbeName()});
    EXPECT_EQ(readBytes(d + Dir_ProbeName()), QByteArray("keep me"));

    // An empty path, a bare file name with no folder part and a relative path whose folders do not
    // exist are all not writable.
    EXPECT_FALSE(Dir_IsWritable(QString()));
    EXPECT_FALSE(Dir_IsWritable(QStringLiteral("no-folder-part.txt")));
    EXPECT_FALSE(Dir_IsWritable(QStringLiteral("no-such-relative-folder/x/")));
}

// Probes racing each other on one folder (as concurrent runs saving their variables do) all see it writable,
// and creating a folder that exists always succeeds.
TEST(FileHelpers, ConcurrentProbesAllSeeAWritableFolder)
{
    QTemporaryDir tmp;
    const QString d = tmp.path() + u'/';
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    // 8 threads with 400 rounds each give 3200 probe-and-create pairs on the same folder and
    // subfolder.
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 400; ++i) {
                // By short-circuiting, Dir_Force runs only after a successful probe; either
                // failure counts once.
                if (!Dir_IsWritable(d) || !Dir_Force(d + QStringLiteral("sub")))
                    ++failures;
            }
        });
    }
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(failures.load(), 0);
    // Only "sub" remains, so no racing probe left a file behind.
    EXPECT_EQ(entries(d), QStringList{QStringLiteral("sub")});
}

// The private runtime folder is made safely or verified: a link, another user's folder or one that others
// may write is refused with the reason.
TEST(FileHelpers, PrivateRuntimeFolderIsVerified)
{
    QTemporaryDir runtime;
    // The caller's value is restored at the end; meanwhile only the temporary folder is used as
    // the runtime folder.
    const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    QString error;
    const QString made = Dir_PrivateRuntime(QStringLiteral("firebird"), &error);
    EXPECT_EQ(made, runtime.path() + QStringLiteral("/firebird/")) << error.toStdString();
    struct stat st {};
    ASSERT_EQ(::lstat(QFile::encodeName(made).constData(), &st), 0);
    // Only the permission bits are compared, and they must be exactly owner read, write and
    // search.
    EXPECT_EQ(st.st_mode & 0777, mode_t(0700));
    EXPECT_EQ(Dir_PrivateRuntime(QStringLiteral("firebird"), &error), made) << "an existing private folder is used";

    QTemporaryDir elsewhere;
    // A symbolic link to a real folder of this user is still refused, with "symbolic link" in the
    // reason.
    ASSERT_TRUE(QFile::link(elsewhere.path(), runtime.filePath(QStringLiteral("linked"))));
    EXPECT_EQ(Dir_PrivateRuntime(QStringLiteral("linked"), &error), QString());
    EXPECT_TRUE(error.contains(QStringLiteral("symbolic link"))) << error.toStdString();
    ASSERT_TRUE(QDir(runtime.path()).mkdir(QStringLiteral("open")));
    ASSERT_EQ(::chmod(QFile::encodeName(runtime.filePath(QStringLiteral("open"))).constData(), 0777), 0);
    EXPECT_EQ(Dir_PrivateRuntime(QStringLiteral("open"), &error), QString());
    EXPECT_TRUE(error.contains(QStringLiteral("other users"))) << error.toStdString();
    // Only root can hand a folder to uid and gid 65534, the ids the read-only test runs its child
    // as; other users skip this case.
    if (::geteuid() == 0) {
        ASSERT_TRUE(QDir(runtime.path()).mkdir(QStringLiteral("theirs")));
        ASSERT_EQ(::chown(QFile::encodeName(runtime.filePath(QStringLiteral("theirs"))).constData(), 65534, 65534), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(runtime.filePath(QStringLiteral("theirs"))).constData(), 0700), 0);
        EXPECT_EQ(Dir_PrivateRuntime(QStringLiteral("theirs"), &error), QString());
        EXPECT_TRUE(error.contains(QStringLiteral("another user"))) << error.toStdString();
    }
    if (saved.isEmpty())
        qunsetenv("XDG_RUNTIME_DIR");
    else
        qputenv("XDG_RUNTIME_DIR", saved);
}

TEST(FileHelpers, ForceCreatesTheWholePath)
{
    QTemporaryDir tmp;
    const QString d = tmp.path() + u'/';
    EXPECT_TRUE(Dir_Force(d + QStringLiteral("a/b/c")));
    EXPECT_TRUE(Dir_Exists(d + QStringLiteral("a/b/c/")));
    EXPECT_TRUE(Dir_Force(QStringLiteral(" ") + d + QStringLiteral("x/y/ "), false));
    EXPECT_TRUE(Dir_Exists(d + QStringLiteral("x/y")));
    // A whitespace-only path fails, and so does a path through a regular file; the final listing
    // shows neither left an entry.
    EXPECT_FALSE(Dir_Force(QStringLiteral("  ")));
    touch(d + QStringLiteral("file"));
    EXPECT_FALSE(Dir_Force(d + QStringLiteral("file/sub")));
    EXPECT_EQ(entries(d), (QStringList{QStringLiteral("a"), QStringLiteral("file"), QStringLiteral("x")}));
}

// Runs this program as the unprivileged user (when root) on a read-only and a writable folder: nothing
// appears in the read-only one, no error is raised, and the writable one gets its writes.
TEST(FileHelpers, ReadOnlyFolderGetsNothingWritten)
{
    QTemporaryDir tmp;
    const QString d = tmp.path();
    // QTemporaryDir creates its folder for the owner only; 0755 lets the unprivileged child reach
    // ro, rw and the copied program.
    ASSERT_EQ(::chmod(QFile::encodeName(d).constData(), 0755), 0);
    const QString ro = d + QStringLiteral("/ro"), rw = d + QStringLiteral("/rw");
    ASSERT_TRUE(QDir().mkpath(ro));
    ASSERT_TRUE(QDir().mkpath(rw));
    // A byte-order mark, CRLF line ends and spaces around '=' make any rewrite visible in the
    // byte-for-byte check at the end.
    const QByteArray ini = "\xEF\xBB\xBF[ABOUT]\r\nVersion = old\r\n";
    touch(ro + QStringLiteral("/Ormivex.ini"), ini);
    // Read-only is set only after the file exists, since creating it inside a 0555 folder would
    // fail.
    ASSERT_EQ(::chmod(QFile::encodeName(ro).constData(), 0555), 0);
    const QByteArray locked = "[S]\r\nk=old\r\nother=1\r\n";
    touch(rw + QStringLiteral("/locked.ini"), locked);
    // Mode 0200 leaves the file writable but unreadable, so the child cannot read its old keys and
    // must leave it as it is.
    ASSERT_EQ(::chmod(QFile::encodeName(rw + QStringLiteral("/locked.ini")).constData(), 0200), 0);
    const bool root = ::geteuid() == 0;
    if (root) {
        // The dropped child must own rw to write there; without root it runs as the owner already.
        ASSERT_EQ(::chown(QFile::encodeName(rw).constData(), 65534, 65534), 0);
    }

    // A copy of this program, so that the unprivileged user can run it wherever the build lives.
    const QString exe = d + QStringLiteral("/probe-helper");
    // /proc/self/exe names the running binary on Linux; the copy lies in the 0755 folder, so the
    // other user can run it.
    ASSERT_TRUE(QFile::copy(QStringLiteral("/proc/self/exe"), exe));
    ASSERT_EQ(::chmod(QFile::encodeName(exe).constData(), 0755), 0);
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ORMIVEX_PROBE_DIR"), d);
    p.setProcessEnvironment(env);
    // setpriv sets real and effective ids to 65534 and clears supplementary groups, so no group of
    // root grants access.
    if (root)
        p.start(QStringLiteral("setpriv"), {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                                            QStringLiteral("--clear-groups"), exe});
    else
        p.start(exe, {});
    ASSERT_TRUE(p.waitForFinished(-1));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    EXPECT_EQ(QString::fromUtf8(p.readAllStandardOutput()),
              QStringLiteral("ro writable=0 force=0\nrw writable=1 force=1\n"));

    // ro keeps only its original file: no probe file, no Scripts folder and no temporary settings
    // file.
    EXPECT_EQ(entries(ro), QStringList{QStringLiteral("Ormivex.ini")});
    EXPECT_EQ(readBytes(ro + QStringLiteral("/Ormivex.ini")), ini);
    EXPECT_EQ(entries(rw),
              (QStringList{QStringLiteral("Ormivex.ini"), QStringLiteral("Scripts"), QStringLiteral("locked.ini")}));
    ::chmod(QFile::encodeName(rw + QStringLiteral("/locked.ini")).constData(), 0600);
    // The 0600 mode set just above lets this read succeed; with 0200 readBytes would return
    // "<missing>".
    EXPECT_EQ(readBytes(rw + QStringLiteral("/locked.ini")), locked);
    // The newly created file has no byte-order mark, no spaces around '=' and CRLF line ends.
    EXPECT_EQ(readBytes(rw + QStringLiteral("/Ormivex.ini")), QByteArray("[ABOUT]\r\nVersion=0.18\r\n"));
    ::chmod(QFile::encodeName(ro).constData(), 0755);
}

// Document_Open speaks through the UI services; the headless ones print its messages.
TEST(FileHelpers, DocumentOpenReportsThroughTheUiServices)
{
    QTemporaryDir tmp;
    const QString doc = tmp.path() + QStringLiteral("/help.html");
    touch(doc, "<html/>");
    FILE* out = std::tmpfile();
    FILE* in = std::tmpfile();
    HeadlessUi ui(in, out);
    // The services pointer is process-wide; it is cleared before the streams close, so nothing
    // later writes to a closed file.
    setUiServices(&ui);
    EXPECT_FALSE(Document_Open(QStringLiteral("   ")));
    EXPECT_FALSE(Document_Open(tmp.path() + QStringLiteral("/missing.chm")));
    // This missing file still fails, but the expected output holds its error line only once, so
    // with false nothing is printed.
    EXPECT_FALSE(Document_Open(tmp.path() + QStringLiteral("/missing.chm"), false));
    // The leading space is trimmed, and success also prints a line: the trimmed path of the
    // document.
    EXPECT_TRUE(Document_Open(QStringLiteral(" ") + doc));
    setUiServices(nullptr);
    std::rewind(out);
    QByteArray printed(4096, '\0');
    // At most 4096 bytes are read and the array is cut to the count read, so no trailing zero
    // bytes enter the comparison.
    printed.truncate(qsizetype(std::fread(printed.data(), 1, size_t(printed.size()), out)));
    std::fclose(out);
    std::fclose(in);
    EXPECT_EQ(QString::fromUtf8(printed),
              QStringLiteral("НЕ указано имя файла документа\nОшибка при открытии документа : ") + tmp.path()
                  + QStringLiteral("/missing.chm\n") + doc + u'\n');
}
