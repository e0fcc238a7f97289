// The grammar-driven parser: grammar compilation, the grammar interpreter (Match), error recording,
// node wrapping, unit inclusion and the building of the syntax tree.
#include "engine/ilparser.h"

#include "engine/grammar_tables.h"
#include "engine/grammars.h"
#include "engine/script_error.h"
#include "platform/text_codec.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QSet>
#include <vector>

namespace ormivex {

// ---------------------------------------------------------------------------------------------------
// The grammar, compiled once per registered text: element kinds and attributes are decoded in advance
// and rule references resolved, so that matching does no attribute lookups.

namespace {

struct GElem {
    enum Kind : std::uint8_t {
        Sequence,
        Switch,
        OptSwitch,
        Loop,
        OptLoop,
        Optional,
        Char,
        Keyword,
        Ident,
        Number,
        String,
        FrString,
        Eol,
        Ref
    };
    Kind kind = Ref;
    bool isRule = false;
    bool hasText = false, skip0 = false, skip1 = false, term = false;
    bool hasAdd = false, hasAddText = false, hasErr = false, hasNode = false;
    bool nodeUses = false, nodeExpr = false;
    QString text; // lower-cased
    QString node; // lower-cased
    QString add, addText, errMsg;
    SyntaxName nodeName, addName; // node and add as the tree's nodes carry them
    SyntaxKind addKind = SyntaxKind::Other, nodeKind = SyntaxKind::Other;
    QString refName; // lower-cased element name, for references
    const GElem* ref = nullptr;
    int refRule = -1; // from tables: the index of the referenced rule, until `ref` is set
    // A reference that only matches its rule (no node, item or error of its own): the interpreter runs
    // the rule in the reference's frame.
    bool plainRef = false;
    std::vector<GElem> children;
    // The keyword this element must begin with, when failing on any other word has no effect beyond
    // the failure (see findLeadKeyword); a switch skips such an alternative without trying it.
    const GElem* leadKeyword = nullptr;
    int leadSteps = 0; // matches nested down to that keyword, this element's included
};

} // namespace

struct CompiledGrammar {
    std::vector<GElem> rules;
    const GElem* program = nullptr;
    const TfsXMLItem* types = nullptr;
    bool declareVars = true;
    // The lexer's settings: keywords, and the other children of `parser` as (lower-cased name, text).
    std::vector<QString> keywords;
    std::vector<std::pair<QString, QString>> settings;
    // The grammar document: read with the grammar from a text; for a built-in grammar, read from its
    // resource when first asked for (its `types` element is then kept apart in typesDoc).
    LanguageEntry entry;
    mutable QMutex docMutex;
    mutable std::unique_ptr<TfsXMLDocument> doc;
    TfsXMLDocument typesDoc;
};

namespace {

GElem::Kind kindOf(const QString& lowerName)
{
    static const QHash<QString, GElem::Kind> kinds = {
        {"sequence", GElem::Sequence}, {"switch", GElem::Switch},        {"optionalswitch", GElem::OptSwitch},
        {"loop", GElem::Loop},         {"optionalloop", GElem::OptLoop}, {"optional", GElem::Optional},
        {"char", GElem::Char},         {"keyword", GElem::Keyword},      {"ident", GElem::Ident},
        {"number", GElem::Number},     {"string", GElem::String},        {"frstring", GElem::FrString},
        {"eol", GElem::Eol},
    };
    return kinds.value(lowerName, GElem::Ref);
}

// The attributes a grammar element may have, read in one pass over its attribute text by Prop's rule:
// the first `name="` at the start or after a blank, in any letter case, up to the next quote.
enum ElemProp { PropText, PropNode, PropAdd, PropAddText, PropSkip, PropTerm, PropErr, PropCount };

void readElemProps(const QString& t, QString (&values)[PropCount])
{
    static const char* const keys[PropCount] = {"text", "node", "add", "addtext", "skip", "term", "err"};
    bool found[PropCount] = {};
    const int size = int(t.size());
    for (int p = 0; p < size; ++p) {
        if (p > 0 && t[p - 1] != u' ')
            continue;
        for (int k = 0; k < PropCount; ++k) {
            if (found[k])
                continue;
            const int n = int(qstrlen(keys[k]));
            if (p > size - n - 2)
                continue;
            int i = 0;
            while (i < n && t[p + i].toUpper() == QChar(QLatin1Char(keys[k][i])).toUpper())
                ++i;
            if (i < n || t[p + n] != u'=' || t[p + n + 1] != u'"')
                continue;
            found[k] = true;
            const int from = p + n + 2;
            int to = int(t.indexOf(u'"', from));
            if (to < 0)
                to = size;
            values[k] = AttributeUnescape(t.mid(from, to - from));
        }
    }
}

// An element's attributes (text and node lower-cased) and what follows from them.
void setElemProps(GElem& e, const QString& text, const QString& node, const QString& add, const QString& addText,
                  bool skip0, bool skip1, bool term, const QString& errMsg)
{
    e.text = text;
    e.hasText = !text.isEmpty();
    e.node = node;
    e.hasNode = !node.isEmpty();
    e.nodeUses = node == u"uses";
    e.nodeExpr = node == u"expr";
    e.nodeKind = SyntaxKindOf(node);
    e.nodeName = SyntaxName(node);
    e.add = add;
    e.addName = SyntaxName(add);
    e.addKind = SyntaxKindOf(add);
    e.hasAdd = !add.isEmpty();
    e.addText = addText;
    e.hasAddText = !addText.isEmpty();
    e.skip0 = skip0;
    e.skip1 = skip1;
    e.term = term;
    e.errMsg = errMsg;
    e.hasErr = !errMsg.isEmpty();
}

void compileElem(const TfsXMLItem& item, GElem& e, const TfsXMLItem* errors)
{
    const QString lower = item.Name.toLower();
    e.kind = kindOf(lower);
    e.refName = lower;
    if (item.Text.contains(u'=')) {
        QString props[PropCount];
        readElemProps(item.Text, props);
        const QString& skip = props[PropSkip];
        const QString& err = props[PropErr];
        QString errMsg; // a code that names no message records nothing
        if (!err.isEmpty() && errors) {
            const int i = errors->Find(err);
            if (i >= 0)
                errMsg = errors->Items(i)->Prop(QStringLiteral("text"));
        }
        setElemProps(e, props[PropText].toLower(), props[PropNode].toLower(), props[PropAdd], props[PropAddText],
                     skip == u"0", skip == u"1", props[PropTerm] == u"1", errMsg);
    }
    e.children.resize(std::size_t(item.Count()));
    for (int i = 0; i < item.Count(); ++i)
        compileElem(*item.Children()[std::size_t(i)], e.children[std::size_t(i)], errors);
}

void markPlainRef(GElem& e)
{
    e.plainRef = e.kind == GElem::Ref && !e.isRule && e.ref && !e.hasNode && !e.hasAdd && !e.hasErr;
}

void resolve(GElem& e, const QHash<QString, const GElem*>& rules)
{
    if (e.kind == GElem::Ref && !e.isRule)
        e.ref = rules.value(e.refName, nullptr);
    markPlainRef(e);
    for (GElem& c : e.children)
        resolve(c, rules);
}

// Follows first children and references down to a keyword or a character with a text, as long as no
// element on the way records an error, adds an item before its children match, or includes units.
void findLeadKeyword(GElem& e)
{
    const GElem* x = &e;
    for (int steps = 1; steps <= 64; ++steps) {
        if (x->hasErr)
            return;
        if (x->isRule) {
            if (x->hasAdd || x->nodeUses || x->children.empty())
                return;
            x = &x->children[0];
            continue;
        }
        switch (x->kind) {
        case GElem::Keyword:
            if (x->hasText) {
                e.leadKeyword = x;
                e.leadSteps = steps;
            }
            return;
        case GElem::Char:
            if (x->hasText && x->text.size() == 1) {
                e.leadKeyword = x;
                e.leadSteps = steps;
            }
            return;
        case GElem::Sequence:
            if (x->hasNode || x->hasAdd || x->children.empty())
                return;
            x = &x->children[0];
            continue;
        case GElem::Ref:
            if (!x->ref)
                return;
            x = x->ref;
            continue;
        default: return;
        }
    }
}

void findLeadKeywords(GElem& e)
{
    findLeadKeyword(e);
    for (GElem& c : e.children)
        findLeadKeywords(c);
}

std::shared_ptr<const CompiledGrammar> compileGrammar(const LanguageEntry& entry)
{
    auto g = std::make_shared<CompiledGrammar>();
    g->entry = entry;
    g->doc = std::make_unique<TfsXMLDocument>();
    g->doc->LoadFromBytes(entry.grammar.toUtf8());
    const TfsXMLItem* root = g->doc->Root();
    const int p = root->Find(QStringLiteral("parser"));
    const TfsXMLItem* parser = p >= 0 ? root->Items(p) : nullptr;
    const int t = root->Find(QStringLiteral("types"));
    g->types = t >= 0 ? root->Items(t) : nullptr;
    const TfsXMLItem* errors = nullptr;
    if (parser) {
        const int e = parser->Find(QStringLiteral("errors"));
        errors = e >= 0 ? parser->Items(e) : nullptr;
        const int k = parser->Find(QStringLiteral("keywords"));
        if (k >= 0) {
            for (const TfsXMLItem* w : parser->Items(k)->Children())
                g->keywords.push_back(w->Name);
        }
        for (const TfsXMLItem* s : parser->Children()) {
            const QString name = s->Name.toLower();
            const QString text = s->Prop(QStringLiteral("text"));
            if (name == u"declarevars")
                g->declareVars = text != u"0";
            if (name != u"keywords" && name != u"errors")
                g->settings.emplace_back(name, text);
        }
    }
    g->rules.resize(std::size_t(root->Count()));
    QHash<QString, const GElem*> byName;
    for (int i = 0; i < root->Count(); ++i) {
        GElem& rule = g->rules[std::size_t(i)];
        compileElem(*root->Children()[std::size_t(i)], rule, errors);
        rule.isRule = true;
        if (!byName.contains(rule.refName))
            byName.insert(rule.refName, &rule);
    }
    for (GElem& rule : g->rules)
        resolve(rule, byName);
    for (GElem& rule : g->rules)
        findLeadKeywords(rule);
    g->program = byName.value(QStringLiteral("program"), nullptr);
    return g;
}

// A built-in grammar from its tables: the strings point into the tables (nothing is copied).
QString tableString(grammar_tables::Str s)
{
    return s.size ? QString::fromRawData(reinterpret_cast<const QChar*>(grammar_tables::kChars + s.at), s.size)
                  : QString();
}

const grammar_tables::Elem* elemFromTable(const grammar_tables::Elem* t, GElem& e)
{
    using namespace grammar_tables;
    e.kind = kindOf(tableString(t->name));
    e.refName = tableString(t->name);
    e.isRule = t->flags & IsRule;
    if (t->flags & HasProps)
        setElemProps(e, tableString(t->text), tableString(t->node), tableString(t->add), tableString(t->addText),
                     t->flags & Skip0, t->flags & Skip1, t->flags & Term, tableString(t->errMsg));
    e.refRule = t->ref;
    const int count = t->children;
    e.children.resize(std::size_t(count));
    ++t;
    for (int i = 0; i < count; ++i)
        t = elemFromTable(t, e.children[std::size_t(i)]);
    return t;
}

void resolveTableRefs(GElem& e, std::vector<GElem>& rules)
{
    if (e.kind == GElem::Ref && !e.isRule && e.refRule >= 0 && std::size_t(e.refRule) < rules.size())
        e.ref = &rules[std::size_t(e.refRule)];
    markPlainRef(e);
    for (GElem& c : e.children)
        resolveTableRefs(c, rules);
}

std::shared_ptr<const CompiledGrammar> tableGrammar(const LanguageEntry& entry)
{
    using namespace grammar_tables;
    const Grammar& t = *entry.table;
    auto g = std::make_shared<CompiledGrammar>();
    g->entry = entry;
    g->declareVars = t.declareVars;
    g->keywords.reserve(std::size_t(t.keywordCount));
    for (int i = 0; i < t.keywordCount; ++i)
        g->keywords.push_back(tableString(t.keywords[i]));
    for (int i = 0; i < t.settingCount; ++i)
        g->settings.emplace_back(tableString(t.settings[i].name), tableString(t.settings[i].text));
    if (t.hasTypes) {
        TfsXMLItem* types = g->typesDoc.Root();
        types->Name = tableString(t.typesName);
        types->Text = tableString(t.typesText);
        for (int i = 0; i < t.typeCount; ++i) {
            TfsXMLItem* item = types->Add();
            item->Name = tableString(t.types[i].name);
            item->Text = tableString(t.types[i].text);
        }
        g->types = types;
    }
    const Elem* e = t.elems;
    const Elem* end = t.elems + t.elemCount;
    while (e < end) {
        g->rules.emplace_back();
        e = elemFromTable(e, g->rules.back());
    }
    for (GElem& rule : g->rules)
        resolveTableRefs(rule, g->rules);
    for (GElem& rule : g->rules)
        findLeadKeywords(rule);
    for (const GElem& rule : g->rules) {
        if (rule.refName == u"program") {
            g->program = &rule;
            break;
        }
    }
    return g;
}

std::shared_ptr<const CompiledGrammar> grammarFor(const LanguageEntry& entry)
{
    static QMutex mutex;
    static QHash<std::uint64_t, std::shared_ptr<const CompiledGrammar>> cache;
    QMutexLocker lock(&mutex);
    auto it = cache.find(entry.serial);
    if (it != cache.end())
        return it.value();
    auto g = entry.table ? tableGrammar(entry) : compileGrammar(entry);
    cache.insert(entry.serial, g);
    return g;
}

void configureLexer(TfsParser& lexer, const CompiledGrammar& g)
{
    for (const QString& w : g.keywords)
        lexer.AddKeyword(w);
    for (const auto& [name, text] : g.settings) {
        if (name == u"commentline1")
            lexer.CommentLine1 = text;
        else if (name == u"commentline2")
            lexer.CommentLine2 = text;
        else if (name == u"commentblock1")
            lexer.SetCommentBlock1(text);
        else if (name == u"commentblock2")
            lexer.SetCommentBlock2(text);
        else if (name == u"stringquotes")
            lexer.StringQuotes = text.isEmpty() ? QChar() : text[0];
        else if (name == u"hexsequence")
            lexer.HexSequence = text;
        else if (name == u"identchars")
            lexer.SetIdentChars(text);
        else if (name == u"skipchar")
            lexer.SkipChar = text.isEmpty() ? QChar() : text[0];
        else if (name == u"specstrchar")
            lexer.SpecStrChar = text == u"1";
        else if (name == u"casesensitive")
            lexer.CaseSensitive = text == u"1";
        else if (name == u"skipeol")
            lexer.SkipEOL = text != u"0";
    }
}

// The trimming rule of the system: blanks and control characters at both ends.
QString trimmed(const QString& s)
{
    int a = 0, b = int(s.size());
    while (a < b && s[a].unicode() <= 32)
        ++a;
    while (b > a && s[b - 1].unicode() <= 32)
        --b;
    return s.mid(a, b - a);
}

QString elemDifference(const GElem& a, const GElem& b, const CompiledGrammar& ga, const CompiledGrammar& gb,
                       const QString& path)
{
    const QString here = path + u'/' + a.refName;
    auto ruleIndex = [](const GElem* r, const CompiledGrammar& g) { return r ? int(r - g.rules.data()) : -1; };
    auto leadIndex = [](const GElem& e) { return e.leadKeyword ? e.leadKeyword->text + u'@' : QString(); };
    if (a.refName != b.refName || a.kind != b.kind || a.isRule != b.isRule)
        return here + QStringLiteral(": name or kind");
    if (a.hasText != b.hasText || a.text != b.text || a.hasNode != b.hasNode || a.node != b.node
        || a.nodeUses != b.nodeUses || a.nodeExpr != b.nodeExpr || a.nodeKind != b.nodeKind
        || a.nodeName.text() != b.nodeName.text())
        return here + QStringLiteral(": text or node");
    if (a.hasAdd != b.hasAdd || a.add != b.add || a.addName.text() != b.addName.text() || a.addKind != b.addKind
        || a.hasAddText != b.hasAddText || a.addText != b.addText)
        return here + QStringLiteral(": add");
    if (a.skip0 != b.skip0 || a.skip1 != b.skip1 || a.term != b.term || a.hasErr != b.hasErr || a.errMsg != b.errMsg)
        return here + QStringLiteral(": skip, term or err");
    if (ruleIndex(a.ref, ga) != ruleIndex(b.ref, gb))
        return here + QStringLiteral(": reference");
    if (leadIndex(a) != leadIndex(b) || a.leadSteps != b.leadSteps)
        return here + QStringLiteral(": lead keyword");
    if (a.children.size() != b.children.size())
        return here + QStringLiteral(": children");
    for (std::size_t i = 0; i < a.children.size(); ++i) {
        const QString d = elemDifference(a.children[i], b.children[i], ga, gb, here);
        if (!d.isEmpty())
            return d;
    }
    return QString();
}

} // namespace

QString BuiltinGrammarDifference(const QString& language)
{
    const LanguageEntry entry = FindLanguage(language);
    if (!entry.table)
        return QStringLiteral("not a built-in grammar");
    LanguageEntry textEntry = entry;
    textEntry.grammar = GrammarText(entry);
    textEntry.table = nullptr;
    textEntry.resource = nullptr;
    const auto a = tableGrammar(entry);
    const auto b = compileGrammar(textEntry);
    if (a->declareVars != b->declareVars)
        return QStringLiteral("declarevars");
    if (a->keywords != b->keywords)
        return QStringLiteral("keywords");
    if (a->settings != b->settings)
        return QStringLiteral("parser settings");
    if (!a->types != !b->types)
        return QStringLiteral("types");
    if (a->types) {
        if (a->types->Name != b->types->Name || a->types->Text != b->types->Text
            || a->types->Count() != b->types->Count())
            return QStringLiteral("types");
        for (int i = 0; i < a->types->Count(); ++i) {
            if (a->types->Items(i)->Name != b->types->Items(i)->Name
                || a->types->Items(i)->Text != b->types->Items(i)->Text || b->types->Items(i)->Count() != 0)
                return QStringLiteral("types");
        }
    }
    if (a->rules.size() != b->rules.size())
        return QStringLiteral("rules");
    if ((a->program ? a->program - a->rules.data() : -1) != (b->program ? b->program - b->rules.data() : -1))
        return QStringLiteral("program rule");
    for (std::size_t i = 0; i < a->rules.size(); ++i) {
        const QString d = elemDifference(a->rules[i], b->rules[i], *a, *b, QString());
        if (!d.isEmpty())
            return d;
    }
    return QString();
}

// ---------------------------------------------------------------------------------------------------
// One parse: the output lines, the recorded error and the interpreter.

struct TfsILParser::Impl {
    // The syntax tree grows as a list of finished nodes: an item read adds a leaf, a `node` wraps the
    // nodes after a mark into a new node, and a failing rule drops the nodes after its mark.
    TfsILParser& p;
    TfsParser& lex;
    const CompiledGrammar& g;
    std::vector<SyntaxNode*> out;
    std::size_t settled = 0; // out[0, settled) is no rule's to wrap or drop any more, each packed if PackParts
    bool errorSet = false, errorTerm = false, aborted = false;
    QString errorMsg, errorPos;
    // A grammar error's place as the text position of the failing element; its "line:column" is written
    // only for the error that stands at the end (a loop clears most of them). -1: errorPos holds it.
    int errorStart = -1;
    int baseDepth;
    // Leaf texts read so far: a text read again shares the first one's characters (a long script names
    // the same few identifiers and operators over and over).
    QSet<QString> texts;
    const SyntaxName dsgnName{QStringLiteral("dsgn")}, exprName{QStringLiteral("expr")},
        nodeName{QStringLiteral("node")}, stringName{QStringLiteral("string")};
    const QString getText = QStringLiteral("Get");

    Impl(TfsILParser& parser, const CompiledGrammar& grammar)
        : p(parser), lex(parser.lexer_), g(grammar), baseDepth(parser.baseDepth_)
    {
        out.reserve(1024);
    }
    ~Impl() { dropFrom(0); }

    void dropFrom(std::size_t mark)
    {
        settled = std::min(settled, mark);
        for (std::size_t i = mark; i < out.size(); ++i)
            delete out[i];
        out.resize(mark);
    }

    SyntaxNode* newNode(SyntaxKind kind, SyntaxName name, int position) const
    {
        auto* n = new SyntaxNode(kind, SyntaxNode::Form::Node, name);
        lex.LineColumn(position, n->line, n->column);
        return n;
    }

    SyntaxNode* newLeaf(SyntaxKind kind, SyntaxName name, const QString& text, int position)
    {
        auto* n = new SyntaxNode(kind, SyntaxNode::Form::Leaf, name);
        // A part packed soon keeps no copy of its own: only a tree that stays whole shares its texts.
        n->text = p.PackParts ? text : *texts.insert(text);
        lex.LineColumn(position, n->line, n->column);
        return n;
    }

    void recordError(const GElem& e, int start)
    {
        if (!e.hasErr || errorSet || aborted)
            return;
        errorStart = start;
        errorMsg = e.errMsg;
        errorSet = true;
        errorTerm = e.term;
    }

    // The recorded error's "line:column": that of the first item after the failing element's start.
    QString errorPosText()
    {
        if (errorStart < 0)
            return errorPos;
        const int current = lex.Position();
        lex.SetPosition(errorStart);
        lex.SkipSpaces();
        QString pos = lex.PositionText();
        lex.SetPosition(current);
        return pos;
    }

    // Gives up the whole parse: every pending Match fails at once.
    void abortTooDeep()
    {
        aborted = true;
        errorSet = true;
        errorTerm = false;
        errorMsg = QStringLiteral("Nesting too deep");
        errorPos = lex.PositionText();
        errorStart = -1;
    }

    bool itemMatches(const GElem& e, const QString& read) const
    {
        if (read.isEmpty())
            return false;
        if (!e.hasText)
            return true;
        // Texts of different lengths differ with or without regard to case (case folding keeps lengths).
        if (read.size() != e.text.size())
            return false;
        if (lex.CaseSensitive)
            return read == e.text;
        // ASCII letters folded here; a text with other characters takes the full comparison.
        const QChar* a = read.constData();
        const QChar* b = e.text.constData();
        for (qsizetype i = 0; i < read.size(); ++i) {
            char16_t x = a[i].unicode(), y = b[i].unicode();
            if (x >= 128 || y >= 128)
                return read.compare(e.text, Qt::CaseInsensitive) == 0;
            x = x >= u'A' && x <= u'Z' ? char16_t(x + 32) : x;
            y = y >= u'A' && y <= u'Z' ? char16_t(y + 32) : y;
            if (x != y)
                return false;
        }
        return true;
    }

    void leaf(const GElem& e, const QString& text)
    {
        out.push_back(newLeaf(e.addKind, e.addName, text, lex.Position()));
    }

    // Match as a machine over an explicit stack of frames, so that nesting in the text costs heap, not
    // native stack. A frame that needs the outcome of a child pushes the child's frame and names the phase
    // in which it goes on once the child's outcome arrives.
    enum class Phase : std::uint8_t { Enter, Ref, Switch, Optional, LoopRound, Loop, Tail, Children };

    struct Frame {
        const GElem* e = nullptr;
        Phase phase = Phase::Enter;
        bool ok = false;
        bool peekedWord = false, peekedChar = false, peekedRaw = false;
        bool elided = false; // the frame of a plain reference, running its rule (counts as two frames)
        int start = 0;
        int index = 0; // the next child
        int rounds = 0, after = 0, roundStart = 0;
        std::size_t mark = 0;
        QChar next, nextRaw;
        QString read;
    };
    // frames[0, top) are in use; those above keep their storage (and their last texts) for the next ones.
    std::vector<Frame> frames;
    Frame* frameData = nullptr; // frames.data() and frames.size(), kept apart for the hot path
    std::size_t frameRoom = 0;
    std::size_t top = 0;
    int elided = 0; // frames that count twice (see Frame::elided)

    // The nesting of the frame on top, counting the parsers that include this one; a plain reference
    // counts as the frame it would have of its own.
    int depth() const { return baseDepth + int(top) + elided; }

    [[gnu::always_inline]] void push(const GElem* e)
    {
        if (top == frameRoom)
            growFrames();
        Frame& f = frameData[top++];
        f.e = e;
        f.phase = Phase::Enter;
        f.ok = f.peekedWord = f.peekedChar = f.peekedRaw = f.elided = false;
    }

    [[gnu::noinline]] void growFrames()
    {
        frames.resize(std::max<std::size_t>(64, frames.size() * 2));
        frameData = frames.data();
        frameRoom = frames.size();
    }

    // Whether the element's frame holds the item it read in `read` when it comes to its Tail.
    static bool readsItem(const GElem& e) { return !e.isRule && e.kind >= GElem::Char && e.kind <= GElem::FrString; }

    bool match(const GElem& root)
    {
        const std::size_t bottom = top;
        push(&root);
        bool result = false;    // the outcome of the frame that finished last
        bool returning = false; // the frame on top resumes with `result`
        auto finish = [&](bool r) {
            elided -= int(frameData[--top].elided);
            result = r;
            returning = true;
        };
        // The last step of a frame: back to its start when it failed, and a rule's node made or dropped.
        auto end = [&](Frame& f) {
            const GElem& e = *f.e;
            if (!f.ok)
                lex.SetPosition(f.start);
            const bool ok = f.ok;
            if (e.isRule && e.hasNode)
                wrap(e, f.start, f.mark, ok);
            finish(ok);
        };
        while (top > bottom) {
            Frame& f = frameData[top - 1];
            bool resumed = returning;
            returning = false;
            switch (f.phase) {
            case Phase::Enter:
                if (aborted) {
                    finish(false);
                    break;
                }
                if (depth() > kMaxDepth) {
                    abortTooDeep();
                    finish(false);
                    break;
                }
                f.start = lex.Position();
                f.mark = out.size();
                if (f.e->plainRef) {
                    f.e = f.e->ref;
                    f.elided = true;
                    ++elided;
                    if (depth() > kMaxDepth) { // as the rule's own frame would have failed
                        abortTooDeep();
                        lex.SetPosition(f.start);
                        finish(false);
                        break;
                    }
                }
                if (!enter(f)) // `f` may be gone from the top
                    break;
                [[fallthrough]];
            case Phase::Tail: {
                const GElem& e = *f.e;
                if (!f.ok) {
                    recordError(e, f.start);
                    end(f);
                    break;
                }
                if (!e.isRule && e.hasNode)
                    wrap(e, f.start, f.mark, true);
                if (e.hasAdd)
                    leaf(e, e.hasAddText ? e.addText : readsItem(e) ? f.read : QString());
                if (e.children.empty()) {
                    end(f);
                    break;
                }
                f.index = 0;
                f.phase = Phase::Children;
                resumed = false;
                [[fallthrough]];
            }
            case Phase::Children: {
                const GElem& e = *f.e;
                if (resumed && !result) {
                    f.ok = false;
                    end(f);
                } else if (f.index < int(e.children.size())) {
                    push(&e.children[std::size_t(f.index++)]);
                } else {
                    end(f);
                }
                break;
            }
            case Phase::Ref:
                f.ok = result;
                f.phase = Phase::Tail;
                break;
            case Phase::Switch: {
                const GElem& e = *f.e;
                if (resumed && result) {
                    finish(true);
                    break;
                }
                if (const GElem* c = nextAlternative(f)) {
                    push(c);
                    break;
                }
                if (aborted) {
                    finish(false);
                } else if (e.kind == GElem::OptSwitch) {
                    finish(true);
                } else {
                    recordError(e, f.start);
                    lex.SetPosition(f.start);
                    finish(false);
                }
                break;
            }
            case Phase::Optional: {
                const GElem& e = *f.e;
                if (resumed && !result) {
                    lex.SetPosition(f.start);
                    finish(!aborted);
                } else if (f.index < int(e.children.size())) {
                    push(&e.children[std::size_t(f.index++)]);
                } else {
                    finish(true);
                }
                break;
            }
            case Phase::LoopRound:
                ++f.rounds;
                f.roundStart = lex.Position();
                f.ok = true;
                f.index = 0;
                f.phase = Phase::Loop;
                resumed = false;
                [[fallthrough]];
            case Phase::Loop: {
                const GElem& e = *f.e;
                if (resumed && !result) {
                    f.ok = false;
                    finish(loopEnd(f));
                } else if (f.index < int(e.children.size())) {
                    push(&e.children[std::size_t(f.index++)]);
                } else if (loopRoundDone(f)) {
                    f.phase = Phase::LoopRound;
                } else {
                    finish(loopEnd(f));
                }
                break;
            }
            }
        }
        return result;
    }

    // The first step of an element: items read at once; the others go on in their phases. Gives whether
    // the element goes on at once in its Tail phase (`f` still on top).
    bool enter(Frame& f)
    {
        const GElem& e = *f.e;
        f.phase = Phase::Tail;
        if (e.isRule) {
            f.ok = true;
            return true;
        }
        switch (e.kind) {
        case GElem::Char: {
            if (!e.skip0)
                lex.SkipSpaces();
            // A character read is punctuation, the same in either letter case.
            const QChar c = lex.ReadCharCode();
            f.ok = !c.isNull() && (!e.hasText || (e.text.size() == 1 && e.text[0] == c));
            if (f.ok && e.hasAdd && !e.hasAddText)
                f.read = QString(c);
            break;
        }
        case GElem::Keyword:
            f.read = lex.ReadWord();
            f.ok = itemMatches(e, f.read);
            break;
        case GElem::Ident:
            f.read = lex.ReadIdent();
            f.ok = itemMatches(e, f.read);
            break;
        case GElem::Number:
            f.read = lex.ReadNumber();
            f.ok = itemMatches(e, f.read);
            break;
        case GElem::String:
            f.read = lex.ReadString();
            f.ok = itemMatches(e, f.read);
            break;
        case GElem::FrString: {
            // <abc> in an expression is a call of Get('abc').
            f.read = lex.ReadBracketText();
            const int pos = lex.Position();
            SyntaxNode* dsgn = newNode(SyntaxKind::Dsgn, dsgnName, pos);
            out.push_back(dsgn);
            dsgn->children.push_back(newLeaf(SyntaxKind::Node, nodeName, getText, pos));
            SyntaxNode* expr = newNode(SyntaxKind::Expr, exprName, pos);
            dsgn->children.push_back(expr);
            expr->children.push_back(newLeaf(SyntaxKind::String, stringName, u'\'' + f.read + u'\'', pos));
            f.ok = itemMatches(e, f.read);
            break;
        }
        case GElem::Eol: f.ok = lex.SkipEndOfLine(); break;
        case GElem::Sequence: f.ok = true; break;
        case GElem::Switch:
        case GElem::OptSwitch:
            f.index = 0;
            f.phase = Phase::Switch;
            break;
        case GElem::Loop:
        case GElem::OptLoop:
            f.rounds = 0;
            f.after = f.start;
            f.ok = false;
            f.phase = Phase::LoopRound;
            break;
        case GElem::Optional:
            if (!e.children.empty() && cannotStart(e.children[0], f.start)) {
                // Succeeds at once without reading anything: handled as an empty optional.
                f.index = int(e.children.size());
            } else {
                f.index = 0;
            }
            f.phase = Phase::Optional;
            break;
        case GElem::Ref:
            if (!e.ref)
                throw ScriptError(QStringLiteral("Invalid language definition"));
            f.phase = Phase::Ref;
            push(e.ref); // `f` is not used after this
            return false;
        }
        return f.phase == Phase::Tail;
    }

    // The next alternative of a switch worth trying. Alternatives that must begin with another keyword
    // fail without effect: they are skipped unless trying them would reach the nesting limit.
    const GElem* nextAlternative(Frame& f)
    {
        const GElem& e = *f.e;
        while (f.index < int(e.children.size())) {
            const GElem& c = e.children[std::size_t(f.index++)];
            if (const GElem* lead = c.leadKeyword; lead && depth() + c.leadSteps <= kMaxDepth) {
                if (lead->kind == GElem::Keyword) {
                    if (!f.peekedWord) {
                        f.read = lex.ReadWord();
                        lex.SetPosition(f.start);
                        f.peekedWord = true;
                    }
                    // A lead keyword has a text: a word of another length cannot match it.
                    if (f.read.size() != lead->text.size() || !itemMatches(*lead, f.read))
                        continue;
                } else {
                    bool& peeked = lead->skip0 ? f.peekedRaw : f.peekedChar;
                    QChar& ch = lead->skip0 ? f.nextRaw : f.next;
                    if (!peeked) {
                        if (!lead->skip0)
                            lex.SkipSpaces();
                        ch = lex.ReadCharCode();
                        lex.SetPosition(f.start);
                        peeked = true;
                    }
                    if (ch.isNull() || lead->text[0] != ch) // punctuation: no letter case
                        continue;
                }
            }
            return &c;
        }
        return nullptr;
    }

    // Whether `c` fails at once on the text at `start` with no other effect (see findLeadKeyword).
    bool cannotStart(const GElem& c, int start)
    {
        const GElem* lead = c.leadKeyword;
        if (!lead || depth() + c.leadSteps > kMaxDepth)
            return false;
        bool fails;
        if (lead->kind == GElem::Keyword) {
            fails = !itemMatches(*lead, lex.ReadWord());
        } else {
            if (!lead->skip0)
                lex.SkipSpaces();
            const QChar ch = lex.ReadCharCode();
            fails = ch.isNull() || lead->text[0] != ch;
        }
        lex.SetPosition(start);
        return fails;
    }

    // After a loop round whose children all matched: whether another round follows.
    bool loopRoundDone(Frame& f)
    {
        const GElem& e = *f.e;
        if (aborted)
            return false;
        f.after = lex.Position();
        if (e.hasText) {
            lex.SkipSpaces();
            const QChar c = lex.ReadCharCode();
            if (c.isNull() || e.text.size() != 1 || e.text[0] != c) {
                lex.SetPosition(f.after);
                return false;
            }
        }
        return lex.Position() != f.roundStart;
    }

    // The outcome of a loop (`f.ok` tells whether its last round matched).
    bool loopEnd(Frame& f)
    {
        const GElem& e = *f.e;
        if (aborted)
            return false;
        if (f.rounds > 1) {
            lex.SetPosition(f.after);
            if (e.skip1 || (errorSet && errorTerm)) {
                errorSet = false;
                errorMsg.clear();
                errorPos.clear();
                errorStart = -1;
            }
            return true;
        }
        if (!f.ok)
            lex.SetPosition(f.start);
        return e.kind == GElem::OptLoop || f.ok;
    }
    void wrap(const GElem& e, int start, std::size_t mark, bool success)
    {
        if (e.nodeUses) {
            includeUnits(mark);
            return;
        }
        if (!success) {
            dropFrom(mark);
            return;
        }
        const int current = lex.Position();
        lex.SetPosition(start);
        lex.SkipSpaces();
        SyntaxNode* node = newNode(e.nodeKind, e.nodeName, lex.Position());
        if (e.nodeExpr) {
            node->hasPos1 = true;
            lex.LineColumn(current, node->line1, node->column1);
        }
        lex.SetPosition(current);
        if (mark < settled) { // a grammar that wraps parts already packed
            for (std::size_t i = mark; i < settled; ++i)
                if (out[i]->form == SyntaxNode::Form::Packed) {
                    SyntaxNode* whole = SyntaxUnpack(*out[i]).release();
                    delete out[i];
                    out[i] = whole;
                }
            settled = mark;
        }
        node->children.assign(out.begin() + std::ptrdiff_t(mark), out.end());
        out.resize(mark);
        out.push_back(node);
        if (p.PackParts && top + std::size_t(elided) <= kShallowFrames)
            packSettled();
    }

    // Frames this near the bottom may be finishing a top-level part; deeper ones are inside one.
    static constexpr std::size_t kShallowFrames = 16;

    // Packs the nodes no rule on the stack below the finishing one can wrap or drop any more: those before
    // the first mark of such a rule.
    void packSettled()
    {
        std::size_t open = out.size();
        for (std::size_t i = 0; i + 1 < top; ++i)
            if (frames[i].e->hasNode || frames[i].e->nodeUses)
                open = std::min(open, frames[i].mark);
        for (; settled < open; ++settled)
            if (SyntaxNode*& n = out[settled]; !n->children.empty() && n->form != SyntaxNode::Form::Packed) {
                n = SyntaxPack(SyntaxNodePtr(n)).release();
            }
    }

    // The lines after `mark` are the `file` leaves of a uses clause: each is replaced by the included
    // unit, last first, each inserted at the mark, which then moves past it.
    void includeUnits(std::size_t mark)
    {
        QStringList names;
        for (std::size_t i = mark; i < out.size(); ++i) {
            QString name = out[i]->text;
            if (name.size() >= 2 && name.startsWith(u'\'') && name.endsWith(u'\''))
                name = name.mid(1, name.size() - 2);
            names << name;
        }
        dropFrom(mark);
        for (auto it = names.crbegin(); it != names.crend(); ++it)
            includeUnit(*it);
    }

    QString readUnitFile(const QString& name, QString& folder)
    {
        QString candidate;
        QStringList dirs = p.IncludePath;
        if (!p.ScriptFolder.isEmpty() && !QFileInfo(name).isAbsolute())
            dirs.prepend(p.ScriptFolder);
        for (const QString& dir : dirs) {
            candidate = dir.isEmpty() || dir.endsWith(u'/') ? dir + name : dir + u'/' + name;
            if (QFileInfo(candidate).isFile())
                break;
        }
        folder = QFileInfo(candidate).path();
        QFile file(candidate);
        if (!file.open(QIODevice::ReadOnly))
            throw ScriptError(QStringLiteral("Cannot open file \"%1\". %2").arg(candidate, file.errorString()));
        return decodeAnsi(file.readAll());
    }

    void includeUnit(const QString& name)
    {
        const QString key = name.toLower();
        if (p.included_->contains(key))
            return;
        p.included_->insert(key);
        QString text, folder = p.ScriptFolder;
        if (p.OnGetUnit)
            p.OnGetUnit(name, text);
        else
            text = readUnitFile(name, folder);
        if (text.isEmpty())
            return;
        TfsILParser unit;
        unit.OnGetUnit = p.OnGetUnit;
        unit.IncludePath = p.IncludePath;
        unit.ScriptFolder = folder;
        unit.UnitName = name;
        unit.included_ = p.included_;
        unit.nested_ = true;
        unit.baseDepth_ = depth();
        unit.SelectLanguage(p.language_);
        const bool parsed = unit.ParseSource(text);
        p.Warnings += unit.Warnings;
        if (parsed) {
            auto* uses = new SyntaxNode(SyntaxKind::Uses, SyntaxNode::Form::Unit, QStringLiteral("uses"));
            uses->text = name;
            out.push_back(uses);
            uses->children.push_back(unit.root_.release());
            return;
        }
        if (!unit.ErrorMsg.isEmpty() && !errorSet) {
            errorSet = true;
            errorTerm = false;
            errorMsg = unit.ErrorMsg;
            errorPos = unit.ErrorPos;
            errorStart = -1;
        }
        if (p.ErrorUnit.isEmpty())
            p.ErrorUnit = unit.ErrorUnit.isEmpty() ? name : unit.ErrorUnit;
    }

    SyntaxNodePtr buildTree()
    {
        auto root =
            std::make_unique<SyntaxNode>(SyntaxKind::Program, SyntaxNode::Form::Bare, QStringLiteral("program"));
        root->children.assign(out.begin(), out.end());
        out.clear();
        if (g.types) {
            auto* types = new SyntaxNode(SyntaxKind::Types, SyntaxNode::Form::Copy, g.types->Name);
            types->xml = g.types;
            root->children.push_back(types);
        }
        return root;
    }
};

// ---------------------------------------------------------------------------------------------------

TfsILParser::TfsILParser() : included_(std::make_shared<QSet<QString>>()) {}

TfsILParser::~TfsILParser()
{
    if (KeepTreesAtExit) {
        if (root_)
            root_->releaseChildren();
        tree_.Root()->ReleaseChildren();
    }
}

TfsXMLDocument& TfsILParser::SyntaxTree()
{
    if (root_ && !treeWritten_) {
        SyntaxNodeToXml(*root_, *tree_.Root());
        treeWritten_ = true;
    }
    return tree_;
}

void TfsILParser::SelectLanguage(const QString& name)
{
    const LanguageEntry entry = FindLanguage(name);
    lexer_.Reset();
    language_ = entry.name;
    grammar_ = grammarFor(entry);
    configureLexer(lexer_, *grammar_);
}

const TfsXMLItem* TfsILParser::GrammarRoot() const
{
    if (!grammar_)
        return nullptr;
    QMutexLocker lock(&grammar_->docMutex);
    if (!grammar_->doc) {
        grammar_->doc = std::make_unique<TfsXMLDocument>();
        grammar_->doc->LoadFromBytes(GrammarText(grammar_->entry).toUtf8());
    }
    return grammar_->doc->Root();
}

const TfsXMLItem* TfsILParser::GrammarTypes() const
{
    return grammar_ ? grammar_->types : nullptr;
}

bool TfsILParser::DeclareVars() const
{
    return !grammar_ || grammar_->declareVars;
}

bool TfsILParser::ParseSource(const QString& text)
{
    ErrorMsg.clear();
    ErrorPos.clear();
    ErrorUnit.clear();
    Warnings.clear();
    if (!nested_)
        included_->clear();
    root_.reset();
    treeWritten_ = false;
    tree_.Root()->Clear();
    tree_.Root()->Name.clear();
    tree_.Root()->Text.clear();

    // A first line "#language <name>" chooses the language; parsing then starts on the next line.
    int start = 1;
    if (text.startsWith(u'#')) {
        lexer_.SetText(text);
        lexer_.SetPosition(2);
        if (lexer_.ReadWord().compare(u"language", Qt::CaseInsensitive) == 0) {
            const int from = lexer_.Position() - 1;
            qsizetype lf = text.indexOf(u'\n', from);
            if (lf < 0)
                lf = text.size();
            SelectLanguage(trimmed(text.mid(from, lf - from)));
            start = int(lf) + 2;
        }
    }
    if (!grammar_)
        throw ScriptError(QStringLiteral("Language '%1' not found").arg(language_));
    if (!grammar_->program)
        throw ScriptError(QStringLiteral("Invalid language definition"));

    lexer_.SetText(text);
    lexer_.SetPosition(std::min(start, lexer_.Length() + 1));
    Impl impl(*this, *grammar_);
    const bool matched = impl.match(*grammar_->program);
    if (impl.errorSet) {
        ErrorMsg = impl.errorMsg;
        ErrorPos = impl.errorPosText();
    }
    if (!matched || impl.errorSet) {
        if (!impl.errorSet)
            noteUnreadText(start);
        return false;
    }
    root_ = impl.buildTree();
    noteUnreadText(lexer_.Position());
    return true;
}

// Text the program rule left (not blanks, line ends or comments) is not part of the program: the grammars
// end a program silently at a statement they cannot read, so the writer is told where reading stopped.
void TfsILParser::noteUnreadText(int from)
{
    lexer_.SetPosition(from);
    while (lexer_.SkipEndOfLine()) {
    }
    lexer_.SkipSpaces();
    if (lexer_.Position() <= lexer_.Length())
        Warnings.push_back({lexer_.PositionText(), UnitName,
                            QStringLiteral("reading stopped here: the text from here on is not part of the "
                                           "program and does not run")});
}

bool SyntaxTreeText(const QString& text, const QString& language, QString& output, const QString& includeDir)
{
    try {
        TfsILParser parser;
        if (!includeDir.isEmpty())
            parser.IncludePath = QStringList{QString(), includeDir};
        parser.SelectLanguage(language);
        if (!parser.ParseSource(text)) {
            if (!parser.ErrorMsg.isEmpty()) {
                output = QStringLiteral("Error in ") + parser.ErrorPos + QStringLiteral(" -> ") + parser.ErrorMsg;
                return false;
            }
            // No rule with an error code failed: the text compiles as an empty program.
            parser.SyntaxTree().Root()->Name = QStringLiteral("program");
        }
        parser.SyntaxTree().IndentOutput = true;
        output = QString::fromUtf8(parser.SyntaxTree().SaveToBytes());
        return true;
    } catch (const ScriptError& e) {
        output = QStringLiteral("Error in  -> ") + e.message();
        return false;
    }
}

bool SyntaxTreeOfFile(const QString& fileName, QString& output)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        output = QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, file.errorString());
        return false;
    }
    const QFileInfo info(fileName);
    const QString ext = info.suffix().toLower();
    const QString language = ext == u"cpp"  ? QStringLiteral("C++Script")
                             : ext == u"js" ? QStringLiteral("JScript")
                             : ext == u"vb" ? QStringLiteral("BasicScript")
                                            : QStringLiteral("PascalScript");
    // As a script's lines are handed to the compiler: every line, the last one too, ends with a line break
    // (BasicScript needs the line end of its last statement).
    QString text = decodeAnsi(file.readAll());
    if (!text.isEmpty() && !text.endsWith(u'\n'))
        text += u'\n';
    return SyntaxTreeText(text, language, output, info.absolutePath());
}

} // namespace ormivex
