// The built-in grammars as static tables, generated at build time from grammars/*.xml by
// grammar_tables_gen.cpp. Strings are (offset, length) places in kChars.
#pragma once

namespace ormivex::grammar_tables {

struct Str {
    int at, size;
};

// A grammar element: the rules (children of the root `language` element) and, after each, its descendants
// in document order. Texts are as the parser uses them: `text` and `node` lower-cased, attribute values
// unescaped, `errMsg` the message the element's `err` code names.
struct Elem {
    Str name; // lower-cased element name
    Str text, node, add, addText, errMsg;
    int ref;      // the rule named like this element (the first of that name), or -1
    int children; // number of direct children, which follow (each with its own descendants)
    int flags;    // Flag bits
};

enum Flag { IsRule = 1, HasProps = 2, Skip0 = 4, Skip1 = 8, Term = 16 };

struct Setting {
    Str name, text; // a `parser` child: lower-cased name, `text` value; in `types`: name, attribute text
};

struct Grammar {
    const char* file; // the XML file's name, such as "pascal.xml"
    const Elem* elems;
    int elemCount;
    const Setting* settings; // the `parser` children other than `keywords` and `errors`, in order
    int settingCount;
    const Str* keywords;
    int keywordCount;
    bool hasTypes;
    Str typesName, typesText;
    const Setting* types; // the children of `types`
    int typeCount;
    bool declareVars;
};

extern const char16_t kChars[];
extern const Grammar kGrammars[];
extern const int kGrammarCount;

} // namespace ormivex::grammar_tables
