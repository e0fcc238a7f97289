// The language registry and the four built-in grammars.
#include "engine/grammars.h"

#include "engine/grammar_tables.h"
#include "engine/script_error.h"

#include <QFile>
#include <QMutex>
#include <vector>

// The resource object library of a static target needs an explicit reference to be linked in.
static void initGrammarResources()
{
    Q_INIT_RESOURCE(grammars);
}

namespace ormivex {

namespace {

using Entry = LanguageEntry;

struct Registry {
    QMutex mutex;
    std::vector<Entry> entries;
    std::uint64_t serial = 0;
    bool builtinsLoaded = false;
};

Registry& registry()
{
    static Registry r;
    return r;
}

// Callers must hold r.mutex. Names match without regard to case. A match is replaced in place: it
// keeps its list position and its first spelling, so registering "pascalscript" updates the
// "PascalScript" entry. The serial goes up on every call, so each replacement gets a serial no
// entry had before.
void registerLocked(Registry& r, const QString& name, const QString& grammar,
                    const grammar_tables::Grammar* table = nullptr, const char* resource = nullptr)
{
    ++r.serial;
    for (Entry& e : r.entries) {
        if (e.name.compare(name, Qt::CaseInsensitive) == 0) {
            e.grammar = grammar;
            e.serial = r.serial;
            e.table = table;
            e.resource = resource;
            return;
        }
    }
    Entry e;
    e.name = name;
    e.grammar = grammar;
    e.serial = r.serial;
    e.table = table;
    e.resource = resource;
    r.entries.push_back(std::move(e));
}

// Registers the grammars compiled into the engine, once, before any other use of the registry; their
// texts are read only when something asks for them.
Registry& loaded()
{
    // loaded() takes the mutex and releases it before returning. Callers then lock it again on
    // their own, because QMutex is not recursive and taking it inside would deadlock.
    Registry& r = registry();
    QMutexLocker lock(&r.mutex);
    if (!r.builtinsLoaded) {
        // This is set under the lock, so concurrent first calls register the built-ins once.
        r.builtinsLoaded = true;
        initGrammarResources();
        struct Builtin {
            const char* name;
            const char* file;
            const char* resource;
        };
        static const Builtin builtins[] = {
            {"C++Script", "cpp.xml", ":/grammars/cpp.xml"},
            {"JScript", "jscript.xml", ":/grammars/jscript.xml"},
            {"BasicScript", "basic.xml", ":/grammars/basic.xml"},
            {"PascalScript", "pascal.xml", ":/grammars/pascal.xml"},
        };
        // A built-in is registered only when a generated table has the same file name.
        // Registration follows this array's order, which is the order RegisteredLanguages reports.
        for (const Builtin& b : builtins) {
            for (int i = 0; i < grammar_tables::kGrammarCount; ++i) {
                if (qstrcmp(grammar_tables::kGrammars[i].file, b.file) == 0)
                    registerLocked(r, QString::fromLatin1(b.name), QString(), &grammar_tables::kGrammars[i],
                                   b.resource);
            }
        }
    }
    return r;
}

} // namespace

void RegisterLanguage(const QString& name, const QString& grammarText)
{
    Registry& r = loaded();
    QMutexLocker lock(&r.mutex);
    registerLocked(r, name, grammarText);
}

bool LanguageRegistered(const QString& name)
{
    Registry& r = loaded();
    QMutexLocker lock(&r.mutex);
    for (const Entry& e : r.entries) {
        if (e.name.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

QStringList RegisteredLanguages()
{
    Registry& r = loaded();
    QMutexLocker lock(&r.mutex);
    QStringList names;
    for (const LanguageEntry& e : r.entries)
        names << e.name;
    return names;
}

LanguageEntry FindLanguage(const QString& name)
{
    Registry& r = loaded();
    QMutexLocker lock(&r.mutex);
    for (const Entry& e : r.entries) {
        // This returns a copy, so the caller can use the entry after the lock is gone, even if the
        // grammar is replaced later.
        if (e.name.compare(name, Qt::CaseInsensitive) == 0)
            return e;
    }
    throw ScriptError(QStringLiteral("Language '%1' not found").arg(name));
}

// No lock is taken here, because only the caller's copy is read. A resource that fails to open
// gives an empty string.
QString GrammarText(const LanguageEntry& entry)
{
    if (!entry.resource)
        return entry.grammar;
    QFile file(QString::fromLatin1(entry.resource));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace ormivex
