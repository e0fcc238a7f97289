// The parser's and the compiler's outputs kept exactly: for every script fixture, every parser and script
// fuzz seed, and a set of mutated copies of them, the syntax tree as `ormivex-run --syntax-tree` prints it
// (its SHA-1, or the error text itself) and the outcome of a check (error message, position, unit and the
// warnings; as `--check` compiles, and again with the fixture runner's test procedures) must equal the
// outputs recorded in syntax_outputs.txt. Changes inside the parser or the builder
// must leave them byte for byte alone.
//
// To record them again (only when a change of output is intended):
//     ORMIVEX_RECORD_OUTPUTS=1 ./tests/test_host --gtest_filter='SyntaxOutputs.*'
#include "app/function_families.h"
#include "engine/ilparser.h"
#include "engine/script.h"
#include "engine/variant.h"
#include "host/function_table.h"
#include "host/script_host.h"
#include "platform/format_settings.h"
#include "platform/headless_ui.h"
#include "platform/ui_services.h"

#include "host_files.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>

#include <cstdio>
#include <map>

using namespace ormivex;
using ormivex::test::readBytes;
using ormivex::test::writeBytes;

namespace {

const QString kSource = QStringLiteral(ORMIVEX_SOURCE_DIR);
const QString kRecorded = kSource + QStringLiteral("/tests/host/syntax_outputs.txt");

struct Input {
    QString id;        // relative name, with the mutation's suffix
    QString extension; // decides the language when the text has no "#language" line
    QByteArray text;
    QString folder; // where its units are found
};

const char* const kCorpusExtensions[] = {"pas", "cpp", "js", "vb"};

// Deterministic damage of the kinds an editor sees: a line gone, a text cut short, a stray parenthesis, a
// character gone, a block keyword duplicated.
QList<QPair<QString, QByteArray>> mutations(const QByteArray& text)
{
    QList<QPair<QString, QByteArray>> out;
    const qsizetype n = text.size();
    if (n < 4)
        return out;
    QList<QByteArray> lines = text.split('\n');
    if (lines.size() > 2) {
        QList<QByteArray> less = lines;
        less.removeAt(lines.size() / 2);
        out.append({QStringLiteral("~noline"), less.join('\n')});
    }
    out.append({QStringLiteral("~cut"), text.left(n * 2 / 3)});
    out.append({QStringLiteral("~paren"), text.left(n / 3) + '(' + text.mid(n / 3)});
    out.append({QStringLiteral("~nochar"), text.left(n / 2) + text.mid(n / 2 + 1)});
    const qsizetype semi = text.indexOf(';', n / 4);
    if (semi > 0)
        out.append({QStringLiteral("~begin"), text.left(semi + 1) + " begin " + text.mid(semi + 1)});
    return out;
}

QList<Input> inputs()
{
    QList<Input> base;
    QDirIterator it(kSource + QStringLiteral("/tests/scripts"), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        const QString ext = info.suffix().toLower();
        if (ext != u"pas" && ext != u"cpp" && ext != u"js" && ext != u"vb")
            continue;
        base.append(
            {QDir(kSource).relativeFilePath(info.filePath()), ext, readBytes(info.filePath()), info.absolutePath()});
    }
    for (const char* kind : {"parser", "script"}) {
        QDirIterator c(kSource + QStringLiteral("/tests/fuzz/corpus/") + QLatin1String(kind), QDir::Files);
        while (c.hasNext()) {
            const QFileInfo info(c.next());
            const QByteArray bytes = readBytes(info.filePath());
            if (bytes.isEmpty())
                continue;
            base.append({QDir(kSource).relativeFilePath(info.filePath()),
                         QLatin1String(kCorpusExtensions[std::uint8_t(bytes[0]) % 4]), bytes.mid(1),
                         info.absolutePath()});
        }
    }
    std::sort(base.begin(), base.end(), [](const Input& a, const Input& b) { return a.id < b.id; });
    QList<Input> all;
    for (const Input& in : base) {
        all.append(in);
        for (const auto& [suffix, text] : mutations(in.text))
            all.append({in.id + suffix, in.extension, text, in.folder});
    }
    return all;
}

// One line per input: id, the tree's digest (or its error), and the check's outcome.
class SyntaxOutputs : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        setFormatSettings(defaultFormatSettings());
        static HeadlessUi quiet(std::fopen("/dev/null", "r"), std::fopen("/dev/null", "w"));
        setUiServices(&quiet);
        static const bool registered = [] {
            registerAllFunctions(hostFunctionTable());
            return true;
        }();
        (void)registered;
    }

    // Paths that differ from machine to machine are replaced by names.
    QString placeless(QString s) const
    {
        s.replace(dir.path(), QStringLiteral("<tmp>"));
        s.replace(kSource, QStringLiteral("<src>"));
        s.replace(u'\n', QStringLiteral("\\n"));
        s.replace(u'\t', QStringLiteral("\\t"));
        return s;
    }

    QString outcome(const Input& in)
    {
        // In a copy of the original's folder, so that its units are found as they are there.
        const QString program = dir.path() + u'/';
        const QString folder = program + QDir(kSource).relativeFilePath(in.folder).replace(u'/', u'_');
        if (!QFileInfo(folder).isDir()) {
            QDir().mkpath(folder);
            for (const QFileInfo& f : QDir(in.folder).entryInfoList(QDir::Files))
                QFile::copy(f.filePath(), folder + u'/' + f.fileName());
        }
        const QString path = folder + QStringLiteral("/~syntax_outputs.") + in.extension;
        writeBytes(path, in.text);
        QString tree;
        const bool parsed = SyntaxTreeOfFile(path, tree);
        const QString treePart =
            parsed ? QString::fromLatin1(QCryptographicHash::hash(tree.toUtf8(), QCryptographicHash::Sha1).toHex())
                   : placeless(tree);

        ScriptHost host;
        host.setProgramFolder(program);
        host.setVarsFolder(program);
        host.setRunMessageHandler([](const QString&) {});
        QString thrown;
        host.setErrorReporter([&thrown](const QString& text) { thrown += text; });
        QStringList lines;
        readScriptText(path, lines);
        host.Host_SetScriptFile(path);
        host.Host_SetScriptLines(&lines);
        const bool compiled = host.Host_Recompile();
        const QString check = compileOutcome(compiled, host.program(), thrown);

        // Compiled again with the fixture runner's test-only procedures, so that the fixtures' own
        // programs are built past their first Print.
        thrown.clear();
        bool built = false;
        if (host.Host_Prepare(true)) {
            TfsScript& script = host.program();
            const auto nothing = [](TObject*, TfsClassVariable*, const QString&, TfsCallArgs) { return Variant(); };
            for (const char* declaration :
                 {"procedure Print(v: Variant)", "procedure TestSwap(var a, b: Variant)",
                  "function TestDefault(a: Integer; b: Integer = 7): Integer", "function TestTwice: Integer",
                  "procedure TestRaise(msg: String)", "function TestCount: Integer"})
                script.AddMethod(QLatin1String(declaration), nothing);
            script.SyntaxType = in.extension == u"cpp"  ? QStringLiteral("C++Script")
                                : in.extension == u"js" ? QStringLiteral("JScript")
                                : in.extension == u"vb" ? QStringLiteral("BasicScript")
                                                        : QStringLiteral("PascalScript");
            try {
                built = host.Host_Compile();
            } catch (const ScriptError& e) {
                thrown = e.message();
            }
        }
        const QString build = compileOutcome(built, host.program(), thrown);
        QFile::remove(path);
        return in.id + u'\t' + (parsed ? u'T' : u'E') + treePart + u'\t' + placeless(check) + u'\t' + placeless(build);
    }

    static QString compileOutcome(bool compiled, const TfsScript& p, const QString& thrown)
    {
        QString s = compiled ? QStringLiteral("Ok") : QStringLiteral("Error");
        s += u'|' + p.ErrorPos + u'|' + p.ErrorUnit + u'|' + p.ErrorMsg + u'|' + thrown;
        for (const TfsWarning& w : p.Warnings)
            s += u'|' + w.Unit + u'@' + w.Pos + u' ' + w.Msg;
        return s;
    }

    QTemporaryDir dir;
};

TEST_F(SyntaxOutputs, TreesErrorsAndPositionsAreThoseRecorded)
{
    QStringList actual;
    for (const Input& in : inputs())
        actual << outcome(in);
    if (qEnvironmentVariableIsSet("ORMIVEX_RECORD_OUTPUTS")) {
        writeBytes(kRecorded, (actual.join(u'\n') + u'\n').toUtf8());
        GTEST_SKIP() << "recorded " << kRecorded.toStdString();
    }
    const QStringList recorded = QString::fromUtf8(readBytes(kRecorded)).split(u'\n', Qt::SkipEmptyParts);
    std::map<QString, QString> expected;
    QSet<QString> seen;
    for (const QString& line : recorded)
        expected[line.section(u'\t', 0, 0)] = line;
    int differing = 0;
    for (const QString& line : actual) {
        const QString id = line.section(u'\t', 0, 0);
        const auto it = expected.find(id);
        if (it != expected.end())
            seen.insert(id);
        if (it == expected.end()) {
            ADD_FAILURE() << "no recorded output for " << id.toStdString();
        } else if (it->second != line) {
            if (++differing <= 20) // the first ones tell enough
                ADD_FAILURE() << "recorded: " << it->second.toStdString() << "\nnow:      " << line.toStdString();
        }
    }
    for (const auto& [id, line] : expected)
        EXPECT_TRUE(seen.contains(id)) << "recorded input no longer compared: " << id.toStdString();
}

} // namespace
