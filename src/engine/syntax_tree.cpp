// The typed syntax tree: kinds, freeing and copying without recursion, and the XML form.
#include "engine/syntax_tree.h"

#include "engine/xml.h"

#include <QHash>
#include <QMutex>
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>
#include <unordered_set>

#include <sys/mman.h>

namespace ormivex {

SyntaxKind SyntaxKindOf(const QString& name)
{
    static const QHash<QString, SyntaxKind> kinds = {
        {"program", SyntaxKind::Program},
        {"uses", SyntaxKind::Uses},
        {"const", SyntaxKind::Const},
        {"var", SyntaxKind::Var},
        {"array", SyntaxKind::Array},
        {"dim", SyntaxKind::Dim},
        {"init", SyntaxKind::Init},
        {"expr", SyntaxKind::Expr},
        {"set", SyntaxKind::Set},
        {"new", SyntaxKind::New},
        {"dsgn", SyntaxKind::Dsgn},
        {"empty", SyntaxKind::Empty},
        {"break", SyntaxKind::Break},
        {"continue", SyntaxKind::Continue},
        {"exit", SyntaxKind::Exit},
        {"delete", SyntaxKind::Delete},
        {"assignstmt", SyntaxKind::AssignStmt},
        {"callstmt", SyntaxKind::CallStmt},
        {"return", SyntaxKind::Return},
        {"compoundstmt", SyntaxKind::CompoundStmt},
        {"ifstmt", SyntaxKind::IfStmt},
        {"thenstmt", SyntaxKind::ThenStmt},
        {"elsestmt", SyntaxKind::ElseStmt},
        {"casestmt", SyntaxKind::CaseStmt},
        {"caseselector", SyntaxKind::CaseSelector},
        {"repeatstmt", SyntaxKind::RepeatStmt},
        {"whilestmt", SyntaxKind::WhileStmt},
        {"forstmt", SyntaxKind::ForStmt},
        {"vbforstmt", SyntaxKind::VbForStmt},
        {"cppforstmt", SyntaxKind::CppForStmt},
        {"trystmt", SyntaxKind::TryStmt},
        {"finallystmt", SyntaxKind::FinallyStmt},
        {"exceptstmt", SyntaxKind::ExceptStmt},
        {"function", SyntaxKind::Function},
        {"procedure", SyntaxKind::Procedure},
        {"parameters", SyntaxKind::Parameters},
        {"varparams", SyntaxKind::VarParams},
        {"with", SyntaxKind::With},
        {"types", SyntaxKind::Types},
        {"file", SyntaxKind::File},
        {"ident", SyntaxKind::Ident},
        {"type", SyntaxKind::Type},
        {"name", SyntaxKind::Name},
        {"op", SyntaxKind::Op},
        {"number", SyntaxKind::Number},
        {"string", SyntaxKind::String},
        {"range", SyntaxKind::Range},
        {"node", SyntaxKind::Node},
        {"addr", SyntaxKind::Addr},
        {"modificator", SyntaxKind::Modificator},
        {"inverse", SyntaxKind::Inverse},
        {"varparam", SyntaxKind::VarParam},
        {"downto", SyntaxKind::Downto},
    };
    const auto it = kinds.constFind(name);
    if (it != kinds.constEnd())
        return it.value();
    return kinds.value(name.toLower(), SyntaxKind::Other);
}

int SyntaxPosChars(int line, int column, char16_t* out)
{
    char16_t buf[kSyntaxPosChars];
    int n = kSyntaxPosChars;
    auto put = [&](int v) {
        const bool neg = v < 0;
        unsigned u = neg ? 0u - unsigned(v) : unsigned(v);
        do {
            buf[--n] = char16_t(u'0' + u % 10);
            u /= 10;
        } while (u);
        if (neg)
            buf[--n] = u'-';
    };
    put(column);
    buf[--n] = u':';
    put(line);
    std::copy(buf + n, buf + kSyntaxPosChars, out);
    return kSyntaxPosChars - n;
}

QString SyntaxPosText(int line, int column)
{
    char16_t buf[kSyntaxPosChars];
    const int n = SyntaxPosChars(line, column, buf);
    return QString(reinterpret_cast<const QChar*>(buf), n);
}

SyntaxName::SyntaxName(const QString& name)
{
    if (name.isEmpty())
        return;
    static QMutex mutex;
    struct Hash {
        size_t operator()(const QString& s) const { return qHash(s); }
    };
    static std::unordered_set<QString, Hash> kept; // nodes anywhere may point into it: never shrinks
    QMutexLocker lock(&mutex);
    p_ = &*kept.insert(name).first;
}

const QString& SyntaxName::empty()
{
    static const QString none;
    return none;
}

namespace syntax_pool {
namespace {

constexpr std::size_t kBlock = 256 * 1024;
constexpr std::size_t kLargest = 1024; // larger requests (long child lists) go to the heap directly
constexpr std::size_t kHeader = 16;    // the block's count of live objects, keeping objects 16-aligned

// Live objects in the block, plus one while it is a thread's current block.
std::atomic<std::int64_t>& liveCount(char* block)
{
    return *reinterpret_cast<std::atomic<std::int64_t>*>(block);
}

void unref(char* block) noexcept
{
    if (liveCount(block).fetch_sub(1, std::memory_order_acq_rel) == 1) {
        liveCount(block).~atomic();
        munmap(block, kBlock);
    }
}

struct Current {
    char* block = nullptr;
    std::size_t used = 0;
    char* regionNext = nullptr; // the blocks of the region not handed out yet
    char* regionEnd = nullptr;
    ~Current()
    {
        if (block)
            unref(block);
        if (regionNext != regionEnd)
            munmap(regionNext, std::size_t(regionEnd - regionNext));
    }
};

thread_local Current current;

// Blocks aligned to their size (an object's block is its address rounded down), each unmapped on its own
// once empty so that its pages go back. They are cut from regions of kRegionBlocks blocks: mapping and
// unmapping cost a flush of the processor's address caches each, so fewer and larger calls are cheaper.
constexpr std::size_t kRegionBlocks = 16;

void* newBlock(Current& c)
{
    if (c.regionNext == c.regionEnd) {
        const std::size_t size = (kRegionBlocks + 1) * kBlock;
        void* m = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (m == MAP_FAILED)
            throw std::bad_alloc();
        const auto start = reinterpret_cast<std::uintptr_t>(m);
        const std::uintptr_t aligned = (start + kBlock - 1) & ~std::uintptr_t(kBlock - 1);
        const std::uintptr_t end = aligned + kRegionBlocks * kBlock;
        if (aligned > start)
            munmap(m, aligned - start);
        if (start + size > end)
            munmap(reinterpret_cast<void*>(end), start + size - end);
        c.regionNext = reinterpret_cast<char*>(aligned);
        c.regionEnd = reinterpret_cast<char*>(end);
    }
    char* b = c.regionNext;
    c.regionNext += kBlock;
    return b;
}

std::size_t rounded(std::size_t bytes)
{
    return (bytes + 7) & ~std::size_t(7);
}

} // namespace

// Under the address sanitizer every object is the heap's own, so that use after free and leaks of syntax
// nodes are still found.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPooled = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kPooled = false;
#else
constexpr bool kPooled = true;
#endif
#else
constexpr bool kPooled = true;
#endif

void* allocate(std::size_t bytes)
{
    bytes = rounded(bytes);
    if (!kPooled || bytes > kLargest)
        return ::operator new(bytes);
    Current& c = current;
    if (!c.block || c.used + bytes > kBlock) {
        void* b = newBlock(c);
        if (c.block)
            unref(c.block);
        c.block = static_cast<char*>(b);
        new (c.block) std::atomic<std::int64_t>(1);
        c.used = kHeader;
    }
    void* p = c.block + c.used;
    c.used += bytes;
    liveCount(c.block).fetch_add(1, std::memory_order_relaxed);
    return p;
}

void release(void* p, std::size_t bytes) noexcept
{
    if (!p)
        return;
    if (!kPooled || rounded(bytes) > kLargest) {
        ::operator delete(p);
        return;
    }
    unref(reinterpret_cast<char*>(reinterpret_cast<std::uintptr_t>(p) & ~std::uintptr_t(kBlock - 1)));
}

} // namespace syntax_pool

SyntaxNode::~SyntaxNode()
{
    // Freed without recursion: each node's children move to the work list before it is deleted.
    std::vector<SyntaxNode*> work(children.begin(), children.end());
    children.clear();
    while (!work.empty()) {
        SyntaxNode* n = work.back();
        work.pop_back();
        if (!n) // already handed over and freed (see TfsBuilder::Build)
            continue;
        work.insert(work.end(), n->children.begin(), n->children.end());
        n->children.clear();
        delete n;
    }
}

void SyntaxNode::releaseChildren()
{
    // Nothing reaches them any more.
    new SyntaxChildren(std::move(children));
    children.clear();
}

const SyntaxNode* SyntaxNode::find(SyntaxKind k) const
{
    for (const SyntaxNode* c : children)
        if (c->kind == k)
            return c;
    return nullptr;
}

namespace {

void copyFields(const SyntaxNode& from, SyntaxNode& to)
{
    to.kind = from.kind;
    to.form = from.form;
    to.hasPos1 = from.hasPos1;
    to.line = from.line;
    to.column = from.column;
    to.line1 = from.line1;
    to.column1 = from.column1;
    to.name = from.name;
    to.text = from.text;
    to.xml = from.xml;
}

QString nodeAttributes(const SyntaxNode& n)
{
    switch (n.form) {
    case SyntaxNode::Form::Node: {
        QString s = QStringLiteral("pos=\"") + n.posText() + u'"';
        if (n.hasPos1)
            s += QStringLiteral(" pos1=\"") + SyntaxPosText(n.line1, n.column1) + u'"';
        return s;
    }
    case SyntaxNode::Form::Leaf:
        return QStringLiteral("text=\"") + ExactAttributeEscape(n.text) + QStringLiteral("\" pos=\"") + n.posText()
               + u'"';
    case SyntaxNode::Form::Unit: return QStringLiteral("unit=\"") + AttributeEscape(n.text) + u'"';
    default: return QString();
    }
}

// "line:column" into two numbers; 0:0 when absent.
void parsePos(const QString& text, int& line, int& column)
{
    const qsizetype colon = text.indexOf(u':');
    line = colon < 0 ? 0 : QStringView(text).left(colon).toInt();
    column = colon < 0 ? 0 : QStringView(text).mid(colon + 1).toInt();
}

} // namespace

std::unique_ptr<SyntaxNode> SyntaxNode::clone() const
{
    auto root = std::make_unique<SyntaxNode>();
    copyFields(*this, *root);
    std::vector<std::pair<const SyntaxNode*, SyntaxNode*>> work{{this, root.get()}};
    while (!work.empty()) {
        auto [from, to] = work.back();
        work.pop_back();
        to->children.reserve(from->children.size());
        for (const SyntaxNode* c : from->children) {
            auto* copy = new SyntaxNode;
            copyFields(*c, *copy);
            to->children.push_back(copy);
            if (!c->children.empty())
                work.push_back({c, copy});
        }
    }
    return root;
}

void SyntaxNodeToXml(const SyntaxNode& node, TfsXMLItem& item)
{
    if (node.form == SyntaxNode::Form::Copy && node.xml) {
        item.Assign(*node.xml);
        return;
    }
    item.Clear();
    item.Name = node.name;
    item.Text = nodeAttributes(node);
    std::vector<std::pair<const SyntaxNode*, TfsXMLItem*>> work{{&node, &item}};
    while (!work.empty()) {
        auto [from, to] = work.back();
        work.pop_back();
        std::vector<TfsXMLItem*> made;
        made.reserve(from->children.size());
        for (const SyntaxNode* c : from->children) {
            auto* x = new TfsXMLItem;
            if (c->form == SyntaxNode::Form::Copy && c->xml) {
                x->Assign(*c->xml);
            } else {
                x->Name = c->name;
                x->Text = nodeAttributes(*c);
                if (!c->children.empty())
                    work.push_back({c, x});
            }
            made.push_back(x);
        }
        to->AppendDetached(made.data(), made.size());
    }
}

SyntaxNodePtr SyntaxNodeFromXml(const TfsXMLItem& item)
{
    auto convert = [](const TfsXMLItem& x, SyntaxNode& n) {
        n.name = x.Name;
        n.kind = SyntaxKindOf(x.Name);
        if (n.kind == SyntaxKind::Types) {
            n.form = SyntaxNode::Form::Copy;
            n.xml = &x;
            return false;
        }
        const QString pos = x.Prop(QStringLiteral("pos"));
        parsePos(pos, n.line, n.column);
        if (x.Text.contains(QLatin1String("text=\""))) {
            n.form = SyntaxNode::Form::Leaf;
            n.text = x.Prop(QStringLiteral("text"));
        } else if (x.Text.contains(QLatin1String("unit=\""))) {
            n.form = SyntaxNode::Form::Unit;
            n.text = x.Prop(QStringLiteral("unit"));
        } else if (!pos.isEmpty()) {
            n.form = SyntaxNode::Form::Node;
            const QString pos1 = x.Prop(QStringLiteral("pos1"));
            if (!pos1.isEmpty()) {
                n.hasPos1 = true;
                parsePos(pos1, n.line1, n.column1);
            }
        } else {
            n.form = SyntaxNode::Form::Bare;
        }
        return true;
    };
    auto root = std::make_unique<SyntaxNode>();
    if (!convert(item, *root))
        return root;
    std::vector<std::pair<const TfsXMLItem*, SyntaxNode*>> work{{&item, root.get()}};
    while (!work.empty()) {
        auto [from, to] = work.back();
        work.pop_back();
        for (const TfsXMLItem* c : from->Children()) {
            auto* n = new SyntaxNode;
            to->children.push_back(n);
            if (convert(*c, *n) && c->Count() > 0)
                work.push_back({c, n});
        }
    }
    return root;
}

} // namespace ormivex
