// Fuzz target: the grammar-driven parser. The first byte picks the language, the rest is the script text
// (UTF-8). Units come from a handler, so included names are parsed too. A syntax tree that was built must
// survive being written and read back unchanged, and a parse that packs its top-level parts must give the
// same tree once they are unpacked.
#include "engine/ilparser.h"
#include "engine/script_error.h"
#include "engine/syntax_tree.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    static const char* const languages[] = {"PascalScript", "C++Script", "JScript", "BasicScript"};
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    ormivex::TfsILParser parser;
    parser.OnGetUnit = [](const QString& name, QString& unitText) { unitText = name; };
    try {
        parser.SelectLanguage(QString::fromLatin1(languages[data[0] % 4]));
        if (!parser.ParseSource(text))
            return 0;
    } catch (const ormivex::ScriptError&) {
        return 0; // unknown language on a "#language" line
    }
    const QByteArray written = parser.SyntaxTree().SaveToBytes();
    ormivex::TfsXMLDocument back;
    back.LoadFromBytes(written);
    if (back.SaveToBytes() != written)
        std::abort();

    ormivex::TfsILParser packing;
    packing.OnGetUnit = parser.OnGetUnit;
    packing.PackParts = true;
    packing.SelectLanguage(QString::fromLatin1(languages[data[0] % 4]));
    if (!packing.ParseSource(text))
        std::abort();
    ormivex::SyntaxNodePtr tree = packing.TakeTree();
    for (ormivex::SyntaxNode*& part : tree->children)
        if (part->form == ormivex::SyntaxNode::Form::Packed) {
            ormivex::SyntaxNode* whole = ormivex::SyntaxUnpack(*part).release();
            delete part;
            part = whole;
        }
    ormivex::TfsXMLDocument unpacked;
    ormivex::SyntaxNodeToXml(*tree, *unpacked.Root());
    if (unpacked.SaveToBytes() != written)
        std::abort();
    return 0;
}
