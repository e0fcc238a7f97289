// The typed syntax tree: kinds, freeing and copying without recursion, and the XML form.
#include "engine/syntax_tree.h"

#include "engine/xml.h"

#include <QHash>
#include <QMutex>
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <type_traits>
#include <new>
#include <unordered_map>
#include <utility>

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

namespace {

constexpr int kIndexedNames = 0xFFFF;
// The kept names by number, written once each (under the names' lock) before their number is handed out.
std::atomic<const void*> namesByIndex[kIndexedNames];

} // namespace

SyntaxName::SyntaxName(const QString& name)
{
    if (name.isEmpty())
        return;
    static QMutex mutex;
    struct Hash {
        size_t operator()(const QString& s) const { return qHash(s); }
    };
    static std::unordered_map<QString, Kept, Hash> kept; // nodes anywhere may point into it: never shrinks
    QMutexLocker lock(&mutex);
    auto [it, added] = kept.try_emplace(name, Kept{name, -1});
    if (added && kept.size() <= std::size_t(kIndexedNames)) {
        it->second.index = int(kept.size()) - 1;
        namesByIndex[it->second.index].store(&it->second, std::memory_order_release);
    }
    p_ = &it->second;
}

int SyntaxName::index() const
{
    return p_ ? p_->index : -1;
}

SyntaxName SyntaxName::fromIndex(int index)
{
    SyntaxName n;
    if (index >= 0 && index < kIndexedNames)
        n.p_ = static_cast<const Kept*>(namesByIndex[index].load(std::memory_order_acquire));
    return n;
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

// A few emptied blocks are kept for the next ones: a tree packed or freed part by part while more is
// parsed empties blocks as fast as new ones fill, and a kept block needs no new mapping nor page faults.
constexpr std::size_t kSpareBlocks = 2;
std::mutex spareLock;
char* spareBlocks[kSpareBlocks];
std::size_t spareCount = 0;

void unref(char* block) noexcept
{
    if (liveCount(block).fetch_sub(1, std::memory_order_acq_rel) == 1) {
        liveCount(block).~atomic();
        {
            std::lock_guard lock(spareLock);
            if (spareCount < kSpareBlocks) {
                spareBlocks[spareCount++] = block;
                return;
            }
        }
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

thread_local Current current, lastingCurrent;

// Blocks aligned to their size (an object's block is its address rounded down), each unmapped on its own
// once empty so that its pages go back. They are cut from regions of kRegionBlocks blocks: mapping and
// unmapping cost a flush of the processor's address caches each, so fewer and larger calls are cheaper.
constexpr std::size_t kRegionBlocks = 16;

void* newBlock(Current& c)
{
    {
        std::lock_guard lock(spareLock);
        if (spareCount > 0)
            return spareBlocks[--spareCount];
    }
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

void* allocate(std::size_t bytes, bool lasting)
{
    bytes = rounded(bytes);
    if (!kPooled || bytes > kLargest)
        return ::operator new(bytes);
    Current& c = lasting ? lastingCurrent : current;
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
    if (children.empty()) // a leaf, or a node whose children went to a work list below
        return;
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

// The packed form: each node in preorder as 16-bit units. A head unit (kind, form, which parts follow),
// the name's number (or an escape and the name's address), the line as a difference from the node
// before and the column, pos1 when the node has it, the text (length and units), the XML element's
// address of a Copy node and the number of children. Numbers take one unit below 0x8000, more above.
namespace {

enum : unsigned {
    kHasPos1 = 1u << 11,
    kHasText = 1u << 12,
    kHasChildren = 1u << 13,
    kNameAddress = 1u << 14,
};
constexpr int kFormShift = 8;

struct PackWriter {
    std::vector<char16_t>& buf; // room to spare; `used` units written
    std::size_t used = 0;
    char16_t* at = nullptr;
    int line = 0;
    // Makes room for `units` more units.
    void reserve(std::size_t units)
    {
        if (used + units > buf.size())
            buf.resize(std::max(buf.size() * 2, used + units));
        at = buf.data() + used;
    }
    void unit(unsigned u) { *at++ = char16_t(u); }
    void number(std::uint64_t v)
    {
        while (v >= 0x8000) {
            unit(0x8000 | (v & 0x7FFF));
            v >>= 15;
        }
        unit(unsigned(v));
    }
    void signedNumber(std::int64_t v) { number(v < 0 ? (std::uint64_t(-(v + 1)) << 1) | 1 : std::uint64_t(v) << 1); }
    void address(const void* p)
    {
        auto a = reinterpret_cast<std::uintptr_t>(p);
        for (int i = 0; i < 4; ++i, a >>= 16)
            unit(a & 0xFFFF);
    }
    void node(const SyntaxNode& n)
    {
        // At most: head, name (5), line and column (5 each), pos1 (10), text (5 + its units), element (4),
        // count (5).
        reserve(40 + std::size_t(n.text.size()));
        const int nameIndex = n.name.index();
        unsigned head = unsigned(n.kind) | unsigned(n.form) << kFormShift;
        if (n.hasPos1)
            head |= kHasPos1;
        if (!n.text.isNull())
            head |= kHasText;
        if (!n.children.empty())
            head |= kHasChildren;
        if (nameIndex < 0)
            head |= kNameAddress;
        unit(head);
        if (nameIndex < 0) { // the name's own bits (it points to a kept copy)
            static_assert(sizeof(SyntaxName) == sizeof(void*) && std::is_trivially_copyable_v<SyntaxName>);
            const void* bits;
            std::memcpy(&bits, &n.name, sizeof bits);
            address(bits);
        } else {
            unit(unsigned(nameIndex));
        }
        signedNumber(std::int64_t(n.line) - line);
        line = n.line;
        signedNumber(n.column);
        if (n.hasPos1) {
            signedNumber(std::int64_t(n.line1) - n.line);
            signedNumber(n.column1);
        }
        if (!n.text.isNull()) {
            number(std::uint64_t(n.text.size()));
            at = std::copy_n(reinterpret_cast<const char16_t*>(n.text.constData()), n.text.size(), at);
        }
        if (n.form == SyntaxNode::Form::Copy)
            address(n.xml);
        if (!n.children.empty())
            number(n.children.size());
        used = std::size_t(at - buf.data());
    }
    // Two units to be filled in later; gives where they are.
    std::size_t hole()
    {
        reserve(2);
        used += 2;
        return used - 2;
    }
};

struct PackReader {
    const char16_t* at;
    int line = 0;
    std::uint64_t number()
    {
        std::uint64_t v = 0;
        for (int shift = 0;; shift += 15) {
            const char16_t u = *at++;
            v |= std::uint64_t(u & 0x7FFF) << shift;
            if (!(u & 0x8000))
                return v;
        }
    }
    std::int64_t signedNumber()
    {
        const std::uint64_t v = number();
        return v & 1 ? -std::int64_t(v >> 1) - 1 : std::int64_t(v >> 1);
    }
    std::uintptr_t address()
    {
        std::uintptr_t a = 0;
        for (int i = 0; i < 4; ++i)
            a |= std::uintptr_t(*at++) << (16 * i);
        return a;
    }
    // Reads a node's fields into n; gives its number of children.
    std::size_t node(SyntaxNode* n)
    {
        const unsigned head = *at++;
        n->kind = SyntaxKind(head & 0xFF);
        n->form = SyntaxNode::Form((head >> kFormShift) & 7);
        n->hasPos1 = head & kHasPos1;
        if (head & kNameAddress) {
            const std::uintptr_t bits = address();
            std::memcpy(static_cast<void*>(&n->name), &bits, sizeof n->name);
        } else {
            n->name = SyntaxName::fromIndex(*at++);
        }
        line += int(signedNumber());
        n->line = line;
        n->column = int(signedNumber());
        if (head & kHasPos1) {
            n->line1 = line + int(signedNumber());
            n->column1 = int(signedNumber());
        }
        if (head & kHasText) {
            const auto size = qsizetype(number());
            n->text = sharedText(QStringView(at, size));
            at += size;
        }
        if (n->form == SyntaxNode::Form::Copy)
            n->xml = reinterpret_cast<const TfsXMLItem*>(address());
        if (!(head & kHasChildren))
            return 0;
        const auto count = std::size_t(number());
        n->children.reserve(count);
        return count;
    }

    // Leaf texts repeat (a script names the same few identifiers over and over): the text last read at
    // each of a few hundred places is shared rather than copied again.
    static QString sharedText(QStringView text)
    {
        thread_local QString seen[512];
        std::size_t h = std::size_t(text.size());
        for (const QChar c : text)
            h = h * 31 + c.unicode();
        QString& slot = seen[(h ^ h >> 9) & 511];
        if (slot.size() != text.size() || slot.isNull() != text.isNull()
            || std::memcmp(slot.constData(), text.data(), std::size_t(text.size()) * 2) != 0)
            slot = text.toString();
        return slot;
    }
};

} // namespace

SyntaxNodePtr SyntaxPack(SyntaxNodePtr whole)
{
    thread_local std::vector<char16_t> units; // reused: a long text packs thousands of parts
    const SyntaxNode& node = *whole;
    PackWriter w{units};
    w.node(node);
    // Each of the root's children starts with the length of its subtree in two units, so that it can be
    // passed over at once; its line counts from the root's.
    std::size_t lengthAt = 0;
    const auto endTop = [&] {
        if (lengthAt == 0)
            return;
        const std::size_t length = w.used - lengthAt - 2;
        units[lengthAt] = char16_t(length & 0xFFFF);
        units[lengthAt + 1] = char16_t(length >> 16);
    };
    // Each node is freed as soon as it is written, a node with children once its last child is.
    thread_local std::vector<std::pair<SyntaxNode*, std::size_t>> open;
    open.assign(1, {whole.get(), 0});
    while (!open.empty()) {
        auto& [n, i] = open.back();
        if (i == n->children.size()) {
            n->children.clear(); // all freed
            if (n != whole.get())
                delete n;
            open.pop_back();
            continue;
        }
        SyntaxNode* c = std::exchange(n->children[i++], nullptr); // null: freed (should the writing fail)
        if (open.size() == 1) {
            endTop();
            lengthAt = w.hole();
            w.line = node.line;
        }
        w.node(*c);
        if (!c->children.empty())
            open.push_back({c, 0});
        else
            delete c;
    }
    endTop();
    SyntaxNodePtr p(new (SyntaxNode::lasting) SyntaxNode(node.kind, SyntaxNode::Form::Packed, node.name));
    p->line = node.line;
    p->column = node.column;
    p->text = QString(reinterpret_cast<const QChar*>(units.data()), qsizetype(w.used));
    return p;
}

SyntaxNodePtr SyntaxUnpack(const SyntaxNode& packed, bool (*keep)(SyntaxKind))
{
    PackReader r{reinterpret_cast<const char16_t*>(packed.text.constData())};
    auto root = std::make_unique<SyntaxNode>();
    thread_local std::vector<std::pair<SyntaxNode*, std::size_t>> open; // nodes with children still to read
    open.clear();
    if (const std::size_t count = r.node(root.get()))
        open.push_back({root.get(), count});
    while (!open.empty()) {
        auto& [parent, remaining] = open.back();
        SyntaxNode* into = parent;
        const bool top = into == root.get();
        if (--remaining == 0)
            open.pop_back();
        const char16_t* end = nullptr;
        if (top) {
            end = r.at + 2 + (std::size_t(r.at[0]) | std::size_t(r.at[1]) << 16);
            r.at += 2;
            r.line = root->line;
            if (keep && !keep(SyntaxKind(*r.at & 0xFF))) {
                r.at = end;
                continue;
            }
        }
        auto* c = new SyntaxNode;
        into->children.push_back(c);
        if (const std::size_t count = r.node(c))
            open.push_back({c, count});
    }
    return root;
}

} // namespace ormivex
