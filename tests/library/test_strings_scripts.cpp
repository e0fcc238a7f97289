// The text families end to end: each fixture script runs through ormivex-run, as a user would run it, and
// what it prints must be the lines its "expect:" comments give, in order. "input:" comments are the lines
// the runner's dialogs read from standard input.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

struct Fixture {
    QStringList expected;
    QByteArray input;
};

Fixture readFixture(const QString& path)
{
    static const QRegularExpression re(QStringLiteral(R"((?://|')\s*(expect|input):[ ]?(.*?)\s*$)"));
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

TEST(TextScripts, FixturesRunEndToEnd)
{
    const QDir dir(QStringLiteral(ORMIVEX_SOURCE_DIR "/tests/library/scripts"));
    const QStringList files = dir.entryList({QStringLiteral("text_*")}, QDir::Files, QDir::Name);
    ASSERT_GE(files.size(), 4);
    for (const QString& name : files) {
        SCOPED_TRACE(name.toStdString());
        const Fixture f = readFixture(dir.filePath(name));
        ASSERT_FALSE(f.expected.isEmpty());
        QTemporaryDir programDir;
        ASSERT_TRUE(programDir.isValid());
        QProcess process;
        process.setProgram(QStringLiteral(ORMIVEX_BINARY_DIR "/src/app/ormivex-run"));
        process.setArguments({QStringLiteral("--program-dir"), programDir.path(), dir.filePath(name)});
        process.start();
        process.write(f.input);
        process.closeWriteChannel();
        ASSERT_TRUE(process.waitForFinished(60000));
        const QString err = QString::fromUtf8(process.readAllStandardError());
        EXPECT_EQ(process.exitCode(), 0) << err.toStdString();
        EXPECT_EQ(err, QString());
        QStringList out = QString::fromUtf8(process.readAllStandardOutput()).split(u'\n');
        if (!out.isEmpty() && out.last().isEmpty())
            out.removeLast();
        EXPECT_EQ(out.join(u'\n').toStdString(), f.expected.join(u'\n').toStdString());
    }
}

} // namespace
