// TfsILParser: the grammar-driven parser. It interprets a language grammar (an XML document from the
// language registry, see grammars.h) against a script text with the scanner TfsParser, and writes what it
// recognises as a typed syntax tree (SyntaxNode, see syntax_tree.h). The program builder then walks that
// tree; the XML form of it (a TfsXMLDocument) is written only when SyntaxTree() is asked for.
//
// Use:
//     TfsILParser parser;
//     parser.OnGetUnit = ...;              // optional: the text of an included unit (see below)
//     parser.SelectLanguage("PascalScript");   // throws ScriptError("Language '...' not found")
//     if (parser.ParseSource(text)) {
//         const SyntaxNode* program = parser.Tree();              // kind Program
//         const TfsXMLItem* xml = parser.SyntaxTree().Root();     // the same as XML, element "program"
//     } else {
//         parser.ErrorMsg;   // the grammar's message, such as "';' expected" (may be empty, see below)
//         parser.ErrorPos;   // "line:column" (1-based, counting characters) of the failing element's first token
//         parser.ErrorUnit;  // the unit name when the error is inside an included unit, else ""
//     }
// A first line "#language <name>" selects that language for the rest of the text (parsing starts on
// line 2). Only the first syntax error is reported. The grammar is interpreted over a stack of its own
// (not the native one); nesting deeper than kMaxDepth grammar rules (thousands of parentheses or blocks)
// stops the parse with the error "Nesting too deep" at that place, so hostile input cannot exhaust memory. A BasicScript text
// needs a line break after its last statement: hand the script's lines over each ending in one. When the text does not match and no element with an
// error code failed, ParseSource returns false with an empty ErrorMsg: the caller treats that as an empty
// program. ScriptError is thrown for "Invalid language definition" (a grammar that references a rule it
// does not define), for an unknown language, and when an included unit file exists nowhere
// ("Cannot open file ...").
//
// Units: `uses 'a.pas'`, `#include "a.cpp"`, `import "a.js"`, `Imports "a.vb"` include a unit once per
// parse (names compared without regard to case). Its text comes from OnGetUnit when that is set (called
// with the unit name as written, without quotes; the handler fills unitText), otherwise from the first
// file found in ScriptFolder (when set) or else along IncludePath (entries tried in order, "/" put between
// folder and name; the default single empty entry means the name as given). The unit is parsed in the current language (its own
// "#language" line may switch it).
//
// The syntax tree (as XML): root element `program`; node elements carry `pos` ("line:column" of the first token;
// `expr` nodes also `pos1`, the position just after the expression); leaf elements carry `text` and `pos`
// (the position just after the item). String leaves hold their value in single quotes. An included unit
// appears where its uses clause stood as `<uses unit="name">` holding the unit's own `program` element;
// the units of one clause appear last first.
// On success the grammar's `types` element is copied as the last child of `program`.
#pragma once

#include "engine/lexer.h"
#include "engine/script_error.h"
#include "engine/syntax_tree.h"
#include "engine/xml.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace ormivex {

struct CompiledGrammar;

class TfsILParser {
public:
    TfsILParser();
    ~TfsILParser();
    TfsILParser(const TfsILParser&) = delete;
    TfsILParser& operator=(const TfsILParser&) = delete;

    using GetUnitHandler = std::function<void(const QString& unitName, QString& unitText)>;
    GetUnitHandler OnGetUnit;
    QStringList IncludePath{QString()};
    // The folder of the text's own file, when known: units it includes are looked for there first. A unit
    // read from a file looks for its own units in its folder.
    QString ScriptFolder;
    QString UnitName; // the unit this parser reads ("" for a main text)
    // The tree's top-level parts are packed as each is finished (see SyntaxPack): for a builder, which
    // unpacks each part when it comes to it. Tree() and SyntaxTree() then do not show the parts.
    bool PackParts = false;

    void SelectLanguage(const QString& name);
    QString Language() const { return language_; }
    bool ParseSource(const QString& text);

    QString ErrorMsg, ErrorPos, ErrorUnit;
    // Warnings of the last parse, included units' too: text left after the end of the program rule
    // (where reading stopped), which is not part of the program.
    QList<TfsWarning> Warnings;

    // The tree of the last successful parse, or nullptr.
    const SyntaxNode* Tree() const { return root_.get(); }
    // Hands the tree of the last successful parse over (a builder frees its parts as it goes); SyntaxTree()
    // is empty afterwards.
    SyntaxNodePtr TakeTree() { return std::move(root_); }
    // The same tree as an XML document, written on first use after a parse (empty after a failed one).
    TfsXMLDocument& SyntaxTree();
    // The grammar document of the selected language (root `language`), or nullptr before SelectLanguage.
    const TfsXMLItem* GrammarRoot() const;
    // The grammar's `types` element (maps language type names to engine type names), or nullptr.
    const TfsXMLItem* GrammarTypes() const;
    // False when the grammar sets `declarevars` to "0": undeclared identifiers become Variant variables.
    bool DeclareVars() const;
    TfsParser& Lexer() { return lexer_; }

    // Set by a process that ends right after parsing or compiling: parsers then leave their syntax trees
    // unfreed (see SyntaxNode::releaseChildren).
    static inline bool KeepTreesAtExit = false;

    // Deepest nesting of grammar rules before a parse gives up with "Nesting too deep".
    static constexpr int kMaxDepth = 100000;

private:
    struct Impl;
    friend struct Impl;
    void noteUnreadText(int from);
    TfsParser lexer_;
    SyntaxNodePtr root_;
    TfsXMLDocument tree_;
    bool treeWritten_ = false;
    QString language_;
    std::shared_ptr<const CompiledGrammar> grammar_;
    std::shared_ptr<QSet<QString>> included_; // shared with the parsers of nested units
    int baseDepth_ = 0;                       // nesting already used by including parsers
    bool nested_ = false;                     // parses a unit for another parser
};

// The first difference between the built-in grammar of `language` as compiled from its tables and as
// compiled from its XML text ("" when none): the tables are made at build time by a reader of their own.
QString BuiltinGrammarDifference(const QString& language);

// Parses `text` (language from its "#language" line, else `language`) and gives the syntax tree written
// as indented XML, or "Error in " + position + " -> " + message. Returns whether parsing succeeded (a text
// that fails without an error message gives an empty `program`, as it compiles to an empty program).
// Errors the parser throws (unknown language, unit file not found) come back the same way without a
// position.
bool SyntaxTreeText(const QString& text, const QString& language, QString& output,
                    const QString& includeDir = QString());

// The same for a script file: the language comes from its "#language" line, else from its extension
// (.pas PascalScript, .cpp C++Script, .js JScript, .vb BasicScript; others PascalScript); units are also
// looked up in the file's folder. An unreadable file gives "Cannot open file ...".
bool SyntaxTreeOfFile(const QString& fileName, QString& output);

} // namespace ormivex
