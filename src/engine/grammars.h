// The language registry: one process-wide list of (language name, grammar text) pairs. The four grammars
// of the engine ("PascalScript", "C++Script", "JScript", "BasicScript") are kept as XML files in
// src/engine/grammars/, compiled in as static tables (grammar_tables.h, made at build time) and as
// resources (the text, read only when something asks for it), and registered on first use of the registry.
// Names are compared without regard to case; registering a name again replaces its grammar.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>

namespace ormivex {

namespace grammar_tables {
struct Grammar;
}

void RegisterLanguage(const QString& name, const QString& grammarText);
bool LanguageRegistered(const QString& name);
QStringList RegisteredLanguages(); // in registration order

struct LanguageEntry {
    QString name;             // as registered
    QString grammar;          // the XML text; empty for a built-in grammar (see GrammarText)
    std::uint64_t serial = 0; // changes whenever the grammar of this name is replaced
    const grammar_tables::Grammar* table = nullptr; // a built-in grammar: its tables
    const char* resource = nullptr;                 // a built-in grammar: its resource file
};

// The XML text of an entry (a built-in grammar's is read from its resource).
QString GrammarText(const LanguageEntry& entry);

// The entry of `name`; throws ScriptError("Language '<name>' not found") when absent.
LanguageEntry FindLanguage(const QString& name);

} // namespace ormivex
