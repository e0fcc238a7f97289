// The typed syntax tree: kinds, freeing and copying without recursion, and the XML form.
#include "engine/syntax_tree.h"

#include "engine/xml.h"

#include <QHash>
#include <QMutex>
#include <algorithm>
#include <unordered_set>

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

SyntaxNode::~SyntaxNode()
{
    // Freed without recursion: each node's children move to the work list before it is deleted.
    std::vector<SyntaxNode*> work;
    work.swap(children);
    while (!work.empty()) {
        SyntaxNode* n = work.back();
        work.pop_back();
        work.insert(work.end(), n->children.begin(), n->children.end());
        n->children.clear();
        delete n;
    }
}

void SyntaxNode::releaseChildren()
{
    // Nothing reaches them any more.
    new std::vector<SyntaxNode*>(std::move(children));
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
