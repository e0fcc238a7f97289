// Library fixtures with dialogs run through ormivex-run as a user runs them: the "stdin:" answers go to the
// process's standard input, its message lines come out on standard output, standard error holds the
// dialogs' questions only and the exit status is 0. The script fixture runner checks every fixture inside
// one process; this checks the executable's own streams with the dialogs of both kinds (the input box, the folder dialog).
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct Fixture {
    QStringList expected;
    QByteArray input;
};

Fixture readFixture(const QString& path)
{
    static const QRegularExpression re(QStringLiteral(R"((?://|')\s*(expect|stdin):[ ]?(.*?)\s*$)"));
    Fixture f;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return f;
    for (const QString& line : QString::fromUtf8(file.readAll()).split(u'\n')) {
        const QRegularExpressionMatch m = re.match(line);
        if (!m.hasMatch())
            continue;
        if (m.captured(1) == u"expect")
            f.expected << m.captured(2);
        else
            f.input += m.captured(2).toUtf8() + '\n';
    }
    return f;
}

} // namespace

TEST(FixturesFromTheRunner, DialogsReadStandardInputInEachLanguage)
{
    const QString runner = QStringLiteral(ORMIVEX_BINARY_DIR "/src/app/ormivex-run");
    ASSERT_TRUE(QFileInfo(runner).isExecutable()) << "build ormivex-run first";
    for (const char* name :
         {"files_dialogs.pas", "files_dialogs.cpp", "files_dialogs.js", "files_dialogs.vb", "text_strings.pas"}) {
        SCOPED_TRACE(name);
        const QString path = QStringLiteral(ORMIVEX_SOURCE_DIR "/tests/scripts/library/") + QString::fromLatin1(name);
        const Fixture f = readFixture(path);
        ASSERT_FALSE(f.expected.isEmpty());
        ASSERT_FALSE(f.input.isEmpty());
        QTemporaryDir program;
        ASSERT_TRUE(program.isValid());
        QProcess run;
        run.start(runner, {QStringLiteral("--program-dir"), program.path(), path});
        ASSERT_TRUE(run.waitForStarted());
        run.write(f.input);
        run.closeWriteChannel();
        ASSERT_TRUE(run.waitForFinished(60000));
        const QString err = QString::fromUtf8(run.readAllStandardError());
        EXPECT_EQ(run.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(run.exitCode(), 0) << err.toStdString();
        // Standard error holds the dialogs' questions only: no error or warning, which name the file.
        EXPECT_FALSE(err.contains(path)) << err.toStdString();
        QStringList out = QString::fromUtf8(run.readAllStandardOutput()).split(u'\n');
        if (!out.isEmpty() && out.last().isEmpty())
            out.removeLast();
        EXPECT_EQ(out.join(u'\n').toStdString(), f.expected.join(u'\n').toStdString());
    }
}
