// The typed syntax tree: what the grammar-driven parser builds and the program builder reads. Each node
// knows its kind as a number and its positions as integers; leaves keep the text they read. The XML form
// of the tree (the syntax-tree document, elements with `pos`, `pos1`, `text` attributes) is written from
// these nodes only when someone asks for it (see SyntaxNodeToXml), and read back into nodes for a unit
// whose tree a host supplies as XML.
//
// Deep trees (thousands of nested blocks or parentheses) are freed, copied and converted without native
// recursion.
#pragma once

#include <QString>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace ormivex {

class TfsXMLItem;

// The element names of the four grammars' syntax trees; Other for any other name (a grammar of a host
// may use its own).
enum class SyntaxKind : std::uint8_t {
    Other,
    Program,
    Uses,
    Const,
    Var,
    Array,
    Dim,
    Init,
    Expr,
    Set,
    New,
    Dsgn,
    Empty,
    Break,
    Continue,
    Exit,
    Delete,
    AssignStmt,
    CallStmt,
    Return,
    CompoundStmt,
    IfStmt,
    ThenStmt,
    ElseStmt,
    CaseStmt,
    CaseSelector,
    RepeatStmt,
    WhileStmt,
    ForStmt,
    VbForStmt,
    CppForStmt,
    TryStmt,
    FinallyStmt,
    ExceptStmt,
    Function,
    Procedure,
    Parameters,
    VarParams,
    With,
    Types,
    File,
    Ident,
    Type,
    Name,
    Op,
    Number,
    String,
    Range,
    Node,
    Addr,
    Modificator,
    Inverse,
    VarParam,
    Downto,
};

// The kind of an element name, without regard to case.
SyntaxKind SyntaxKindOf(const QString& name);

// "line:column": written to out (room for kSyntaxPosChars characters, gives its length) or as a text.
constexpr int kSyntaxPosChars = 24;
int SyntaxPosChars(int line, int column, char16_t* out);
QString SyntaxPosText(int line, int column);

// An element name as a node carries it: one process-wide copy of each name, which every node of that
// name points to (a long script's tree holds hundreds of thousands of nodes and a few dozen names).
class SyntaxName {
public:
    SyntaxName() = default;          // the empty name
    SyntaxName(const QString& name); // the kept copy of name (kept now when it is new)
    const QString& text() const { return p_ ? p_->text : empty(); }
    operator const QString&() const { return text(); }
    int compare(QLatin1String other, Qt::CaseSensitivity cs) const { return text().compare(other, cs); }
    // A small number for the name (the order names were first kept in; -1 for the empty name and past
    // the first 65,535), and the name of a number.
    int index() const;
    static SyntaxName fromIndex(int index);

private:
    struct Kept {
        QString text;
        int index;
    };
    static const QString& empty();
    const Kept* p_ = nullptr;
};

// Syntax nodes and their child lists come from blocks of 256 KiB: a long script's tree holds hundreds of
// thousands of small objects, which then need no allocation header each and far fewer calls into the
// heap. A block goes back to the heap when the last object in it is freed, so a tree freed part by part
// (see TfsBuilder) gives its memory back as it goes. Any thread may free what another allocated.
// Objects made to outlast most of those around them come from blocks of their own (`lasting`), so that
// they keep no block of short-lived ones.
namespace syntax_pool {
void* allocate(std::size_t bytes, bool lasting = false);
void release(void* p, std::size_t bytes) noexcept;
} // namespace syntax_pool

template <typename T>
struct SyntaxPoolAllocator {
    using value_type = T;
    SyntaxPoolAllocator() = default;
    template <typename U>
    SyntaxPoolAllocator(const SyntaxPoolAllocator<U>&) noexcept
    {}
    T* allocate(std::size_t n) { return static_cast<T*>(syntax_pool::allocate(n * sizeof(T))); }
    void deallocate(T* p, std::size_t n) noexcept { syntax_pool::release(p, n * sizeof(T)); }
    template <typename U>
    bool operator==(const SyntaxPoolAllocator<U>&) const noexcept
    {
        return true;
    }
};

struct SyntaxNode;
using SyntaxChildren = std::vector<SyntaxNode*, SyntaxPoolAllocator<SyntaxNode*>>;

struct SyntaxNode {
    static void* operator new(std::size_t bytes) { return syntax_pool::allocate(bytes); }
    static constexpr struct Lasting {
    } lasting{};
    static void* operator new(std::size_t bytes, Lasting) { return syntax_pool::allocate(bytes, true); }
    static void operator delete(void* p, Lasting) noexcept { syntax_pool::release(p, sizeof(SyntaxNode)); }
    static void operator delete(void* p, std::size_t bytes) noexcept { syntax_pool::release(p, bytes); }

    // How the node is written as XML.
    enum class Form : std::uint8_t {
        Node,   // pos, and pos1 when hasPos1
        Leaf,   // text and pos
        Unit,   // unit = text (an included unit, holding the unit's own tree)
        Bare,   // no attributes (the root of a tree)
        Copy,   // the XML element `xml`, as it is (the grammar's types)
        Packed, // the subtree packed into `text` (see SyntaxPack); kind, name and pos stay readable
    };

    SyntaxNode() = default;
    SyntaxNode(SyntaxKind k, Form f, SyntaxName n) : kind(k), form(f), name(n) {}
    ~SyntaxNode(); // frees the subtree
    SyntaxNode(const SyntaxNode&) = delete;
    SyntaxNode& operator=(const SyntaxNode&) = delete;

    SyntaxKind kind = SyntaxKind::Other;
    Form form = Form::Node;
    bool hasPos1 = false;
    int line = 0, column = 0;          // 0: no position
    int line1 = 0, column1 = 0;        // an expression's end (pos1)
    SyntaxName name;                   // the element name as the grammar writes it
    QString text;                      // a leaf's text, or a unit's name
    const TfsXMLItem* xml = nullptr;   // Copy: an element that outlives the tree (a grammar's)
    SyntaxChildren children;           // owned; a null entry is a subtree freed early

    bool hasPos() const { return line != 0; }
    QString posText() const { return hasPos() ? SyntaxPosText(line, column) : QString(); }
    int count() const { return int(children.size()); }
    const SyntaxNode* child(int i) const { return i >= 0 && i < count() ? children[std::size_t(i)] : nullptr; }
    // The first child of that kind, or nullptr.
    const SyntaxNode* find(SyntaxKind k) const;
    // A deep copy; Copy nodes keep pointing at their element.
    std::unique_ptr<SyntaxNode> clone() const;
    // Lets go of the subtree without freeing it (a process that ends right away).
    void releaseChildren();
};

using SyntaxNodePtr = std::unique_ptr<SyntaxNode>;

// A long script's tree is parsed whole before any of it is built; its finished top-level parts wait
// packed, in a fraction of the memory of their nodes. SyntaxPack gives the subtree under `node` packed
// into one node, freeing the nodes as it goes; SyntaxUnpack gives the subtree back as it was. With `keep`,
// only the root's children of the kinds it accepts are unpacked (with all below them).
SyntaxNodePtr SyntaxPack(SyntaxNodePtr node);
SyntaxNodePtr SyntaxUnpack(const SyntaxNode& packed, bool (*keep)(SyntaxKind) = nullptr);

// Writes the tree under `node` as children of `item` (which takes the node's own name and attributes).
void SyntaxNodeToXml(const SyntaxNode& node, TfsXMLItem& item);

// Reads an XML syntax tree (as a host may supply for a unit) into nodes.
SyntaxNodePtr SyntaxNodeFromXml(const TfsXMLItem& item);

} // namespace ormivex
