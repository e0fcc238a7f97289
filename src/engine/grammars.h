// The language registry: one process-wide list of (language name, grammar text) pairs. The four grammars
// of the engine ("PascalScript", "C++Script", "JScript", "BasicScript") are kept as XML files in
// src/engine/grammars/, compiled in as resources and registered on first use of the registry.
// Names are compared without regard to case; registering a name again replaces its grammar.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>

namespace ormivex {

void RegisterLanguage(const QString& name, const QString& grammarText);
bool LanguageRegistered(const QString& name);
QStringList RegisteredLanguages(); // in registration order

struct LanguageEntry {
    QString name;             // as registered
    QString grammar;          // the XML text
    std::uint64_t serial = 0; // changes whenever the grammar of this name is replaced
};

// The entry of `name`; throws ScriptError("Language '<name>' not found") when absent.
LanguageEntry FindLanguage(const QString& name);

} // namespace ormivex
