// The language registry and the four built-in grammars.
#include "engine/grammars.h"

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

struct Entry : LanguageEntry {
    const char* resource = nullptr; // a built-in grammar not read yet: its resource file
};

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

void registerLocked(Registry& r, const QString& name, const QString& grammar, const char* resource = nullptr)
{
    ++r.serial;
    for (Entry& e : r.entries) {
        if (e.name.compare(name, Qt::CaseInsensitive) == 0) {
            e.grammar = grammar;
            e.serial = r.serial;
            e.resource = resource;
            return;
        }
    }
    Entry e;
    e.name = name;
    e.grammar = grammar;
    e.serial = r.serial;
    e.resource = resource;
    r.entries.push_back(std::move(e));
}

// Registers the grammars compiled into the engine, once, before any other use of the registry; each
// one's text is read when its language is first looked up (a process uses one or two of them).
Registry& loaded()
{
    Registry& r = registry();
    QMutexLocker lock(&r.mutex);
    if (!r.builtinsLoaded) {
        r.builtinsLoaded = true;
        initGrammarResources();
        const std::pair<const char*, const char*> builtins[] = {
            {"C++Script", ":/grammars/cpp.xml"},
            {"JScript", ":/grammars/jscript.xml"},
            {"BasicScript", ":/grammars/basic.xml"},
            {"PascalScript", ":/grammars/pascal.xml"},
        };
        for (const auto& [name, path] : builtins) {
            if (QFile::exists(QString::fromLatin1(path)))
                registerLocked(r, QString::fromLatin1(name), QString(), path);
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
    for (Entry& e : r.entries) {
        if (e.name.compare(name, Qt::CaseInsensitive) != 0)
            continue;
        if (e.resource) {
            QFile file(QString::fromLatin1(e.resource));
            if (file.open(QIODevice::ReadOnly))
                e.grammar = QString::fromUtf8(file.readAll());
            e.resource = nullptr;
        }
        return e;
    }
    throw ScriptError(QStringLiteral("Language '%1' not found").arg(name));
}

} // namespace ormivex
