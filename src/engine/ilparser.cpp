// The grammar-driven parser: grammar compilation, the grammar interpreter (Match), error recording,
// node wrapping, unit inclusion and the building of the syntax tree.
#include "engine/ilparser.h"

#include "engine/grammars.h"
#include "engine/script_error.h"
#include "platform/text_codec.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <vector>

namespace ormivex {

// ---------------------------------------------------------------------------------------------------
// The grammar, compiled once per registered text: element kinds and attributes are decoded in advance
// and rule references resolved, so that matching does no attribute lookups.

namespace {

struct GElem {
    enum Kind : std::uint8_t {
        Sequence, Switch, OptSwitch, Loop, OptLoop, Optional,
        Char, Keyword, Ident, Number, String, FrString, Eol, Ref
    };
    Kind kind = Ref;
    bool isRule = false;
    bool hasText = false, skip0 = false, skip1 = false, term = false;
    bool hasAdd = false, hasAddText = false, hasErr = false, hasNode = false;
    bool nodeUses = false, nodeExpr = false;
    QString text;     // lower-cased
    QString node;     // lower-cased
    QString add, addText, errMsg;
    QString refName;  // lower-cased element name, for references
    const GElem* ref = nullptr;
    std::vector<GElem> children;
    // The keyword this element must begin with, when failing on any other word has no effect beyond
    // the failure (see findLeadKeyword); a switch skips such an alternative without trying it.
    const GElem* leadKeyword = nullptr;
    int leadSteps = 0;  // matches nested down to that keyword, this element's included
};

} // namespace

struct CompiledGrammar {
    TfsXMLDocument doc;
    std::vector<GElem> rules;
    const GElem* program = nullptr;
    const TfsXMLItem* parser = nullptr;
    const TfsXMLItem* types = nullptr;
    bool declareVars = true;
};

namespace {

GElem::Kind kindOf(const QString& lowerName)
{
    static const QHash<QString, GElem::Kind> kinds = {
        {"sequence", GElem::Sequence}, {"switch", GElem::Switch}, {"optionalswitch", GElem::OptSwitch},
        {"loop", GElem::Loop}, {"optionalloop", GElem::OptLoop}, {"optional", GElem::Optional},
        {"char", GElem::Char}, {"keyword", GElem::Keyword}, {"ident", GElem::Ident},
        {"number", GElem::Number}, {"string", GElem::String}, {"frstring", GElem::FrString},
        {"eol", GElem::Eol},
    };
    return kinds.value(lowerName, GElem::Ref);
}

void compileElem(const TfsXMLItem& item, GElem& e, const TfsXMLItem* errors)
{
    const QString lower = item.Name.toLower();
    e.kind = kindOf(lower);
    e.refName = lower;
    if (item.Text.contains(u'=')) {
        const QString text = item.Prop(QStringLiteral("text"));
        e.hasText = !text.isEmpty();
        e.text = text.toLower();
        e.node = item.Prop(QStringLiteral("node")).toLower();
        e.hasNode = !e.node.isEmpty();
        e.nodeUses = e.node == u"uses";
        e.nodeExpr = e.node == u"expr";
        e.add = item.Prop(QStringLiteral("add"));
        e.hasAdd = !e.add.isEmpty();
        e.addText = item.Prop(QStringLiteral("addtext"));
        e.hasAddText = !e.addText.isEmpty();
        const QString skip = item.Prop(QStringLiteral("skip"));
        e.skip0 = skip == u"0";
        e.skip1 = skip == u"1";
        e.term = item.Prop(QStringLiteral("term")) == u"1";
        const QString err = item.Prop(QStringLiteral("err"));
        if (!err.isEmpty() && errors) {
            const int i = errors->Find(err);
            if (i >= 0)
                e.errMsg = errors->Items(i)->Prop(QStringLiteral("text"));
        }
        // A code that names no message records nothing.
        e.hasErr = !e.errMsg.isEmpty();
    }
    e.children.resize(std::size_t(item.Count()));
    for (int i = 0; i < item.Count(); ++i)
        compileElem(*item.Children()[std::size_t(i)], e.children[std::size_t(i)], errors);
}

void resolve(GElem& e, const QHash<QString, const GElem*>& rules)
{
    if (e.kind == GElem::Ref && !e.isRule)
        e.ref = rules.value(e.refName, nullptr);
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
        default:
            return;
        }
    }
}

void findLeadKeywords(GElem& e)
{
    findLeadKeyword(e);
    for (GElem& c : e.children)
        findLeadKeywords(c);
}

std::shared_ptr<const CompiledGrammar> compileGrammar(const QString& text)
{
    auto g = std::make_shared<CompiledGrammar>();
    g->doc.LoadFromBytes(text.toUtf8());
    const TfsXMLItem* root = g->doc.Root();
    const int p = root->Find(QStringLiteral("parser"));
    g->parser = p >= 0 ? root->Items(p) : nullptr;
    const int t = root->Find(QStringLiteral("types"));
    g->types = t >= 0 ? root->Items(t) : nullptr;
    const TfsXMLItem* errors = nullptr;
    if (g->parser) {
        const int e = g->parser->Find(QStringLiteral("errors"));
        errors = e >= 0 ? g->parser->Items(e) : nullptr;
        for (const TfsXMLItem* s : g->parser->Children()) {
            if (s->Name.toLower() == u"declarevars")
                g->declareVars = s->Prop(QStringLiteral("text")) != u"0";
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

std::shared_ptr<const CompiledGrammar> grammarFor(const LanguageEntry& entry)
{
    static QMutex mutex;
    static QHash<std::uint64_t, std::shared_ptr<const CompiledGrammar>> cache;
    QMutexLocker lock(&mutex);
    auto it = cache.find(entry.serial);
    if (it != cache.end())
        return it.value();
    auto g = compileGrammar(entry.grammar);
    cache.insert(entry.serial, g);
    return g;
}

void configureLexer(TfsParser& lexer, const CompiledGrammar& g)
{
    if (!g.parser)
        return;
    const int k = g.parser->Find(QStringLiteral("keywords"));
    if (k >= 0) {
        for (const TfsXMLItem* w : g.parser->Items(k)->Children())
            lexer.AddKeyword(w->Name);
    }
    for (const TfsXMLItem* s : g.parser->Children()) {
        const QString name = s->Name.toLower();
        const QString text = s->Prop(QStringLiteral("text"));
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

// Joins pieces into one string of exactly the needed size (the syntax tree holds millions of these).
QString joined(std::initializer_list<QStringView> pieces)
{
    qsizetype n = 0;
    for (QStringView v : pieces)
        n += v.size();
    QString s(n, Qt::Uninitialized);
    QChar* d = s.data();
    for (QStringView v : pieces) {
        std::copy(v.begin(), v.end(), d);
        d += v.size();
    }
    return s;
}

// "line:column" of a lexer position, kept on the stack.
struct PosChars {
    char16_t c[TfsParser::kPositionChars];
    int n;
    QStringView view() const { return QStringView(c, n); }
};

PosChars posChars(const TfsParser& lex, int position)
{
    PosChars p;
    p.n = lex.PositionChars(position, p.c);
    return p;
}

// pos="line:column" of a lexer position.
QString posAttr(const TfsParser& lex, int position)
{
    const PosChars pos = posChars(lex, position);
    return joined({u"pos=\"", pos.view(), u"\""});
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

} // namespace

// ---------------------------------------------------------------------------------------------------
// One parse: the output lines, the recorded error and the interpreter.

struct TfsILParser::Impl {
    // The syntax tree grows as a list of finished elements: an item read adds a leaf, a `node` wraps
    // the elements after a mark into a new element, and a failing rule drops the elements after its mark.
    TfsILParser& p;
    TfsParser& lex;
    const CompiledGrammar& g;
    std::vector<TfsXMLItem*> out;
    bool errorSet = false, errorTerm = false, aborted = false;
    QString errorMsg, errorPos;
    int depth;
    const QString dsgnName = QStringLiteral("dsgn"), exprName = QStringLiteral("expr"),
                  nodeName = QStringLiteral("node"), stringName = QStringLiteral("string"),
                  getText = QStringLiteral("Get");

    Impl(TfsILParser& parser, const CompiledGrammar& grammar)
        : p(parser), lex(parser.lexer_), g(grammar), depth(parser.baseDepth_)
    {
        out.reserve(1024);
    }
    ~Impl() { dropFrom(0); }

    void dropFrom(std::size_t mark)
    {
        for (std::size_t i = mark; i < out.size(); ++i)
            delete out[i];
        out.resize(mark);
    }

    static TfsXMLItem* newItem(const QString& name, QString text)
    {
        auto* item = new TfsXMLItem;
        item->Name = name;
        item->Text = std::move(text);
        return item;
    }

    void recordError(const GElem& e, int start)
    {
        if (!e.hasErr || errorSet || aborted)
            return;
        lex.SetPosition(start);
        lex.SkipSpaces();
        errorPos = lex.PositionText();
        errorMsg = e.errMsg;
        errorSet = true;
        errorTerm = e.term;
        lex.SetPosition(start);
    }

    // Gives up the whole parse: every pending Match fails at once.
    void abortTooDeep()
    {
        aborted = true;
        errorSet = true;
        errorTerm = false;
        errorMsg = QStringLiteral("Nesting too deep");
        errorPos = lex.PositionText();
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
        return lex.CaseSensitive ? read == e.text : read.compare(e.text, Qt::CaseInsensitive) == 0;
    }

    QString leafText(const QString& text, int position) const
    {
        const PosChars pos = posChars(lex, position);
        return joined({u"text=\"", AttributeEscape(text), u"\" pos=\"", pos.view(), u"\""});
    }

    void leaf(const QString& name, const QString& text)
    {
        out.push_back(newItem(name, leafText(text, lex.Position())));
    }

    bool match(const GElem& e)
    {
        if (aborted)
            return false;
        struct DepthGuard {
            int& d;
            explicit DepthGuard(int& depth) : d(depth) { ++d; }
            ~DepthGuard() { --d; }
        } guard(depth);
        if (depth > kMaxDepth) {
            abortTooDeep();
            return false;
        }
        const int start = lex.Position();
        const std::size_t mark = out.size();
        bool ok = false;
        QString read;
        if (e.isRule) {
            ok = true;
        } else {
            switch (e.kind) {
            case GElem::Char: {
                if (!e.skip0)
                    lex.SkipSpaces();
                const QChar c = lex.ReadCharCode();
                ok = !c.isNull() && (!e.hasText || (e.text.size() == 1 && (e.text[0] == c
                                     || (!lex.CaseSensitive && e.text[0] == c.toLower()))));
                if (ok && e.hasAdd && !e.hasAddText)
                    read = QString(c);
                break;
            }
            case GElem::Keyword:
                read = lex.ReadWord();
                ok = itemMatches(e, read);
                break;
            case GElem::Ident:
                read = lex.ReadIdent();
                ok = itemMatches(e, read);
                break;
            case GElem::Number:
                read = lex.ReadNumber();
                ok = itemMatches(e, read);
                break;
            case GElem::String:
                read = lex.ReadString();
                ok = itemMatches(e, read);
                break;
            case GElem::FrString: {
                // <abc> in an expression is a call of Get('abc').
                read = lex.ReadBracketText();
                const int pos = lex.Position();
                TfsXMLItem* dsgn = newItem(dsgnName, posAttr(lex, pos));
                TfsXMLItem* node = dsgn->Add();
                node->Name = nodeName;
                node->Text = leafText(getText, pos);
                TfsXMLItem* expr = dsgn->Add();
                expr->Name = exprName;
                expr->Text = posAttr(lex, pos);
                TfsXMLItem* str = expr->Add();
                str->Name = stringName;
                str->Text = leafText(u'\'' + read + u'\'', pos);
                out.push_back(dsgn);
                ok = itemMatches(e, read);
                break;
            }
            case GElem::Eol:
                ok = lex.SkipEndOfLine();
                break;
            case GElem::Sequence:
                ok = true;
                break;
            case GElem::Switch:
            case GElem::OptSwitch: {
                // Alternatives that must begin with another keyword fail without effect: they are
                // skipped unless trying them would reach the nesting limit.
                bool peekedWord = false, peekedChar = false, peekedRaw = false;
                QChar next, nextRaw;
                for (const GElem& c : e.children) {
                    if (const GElem* lead = c.leadKeyword; lead && depth + c.leadSteps <= kMaxDepth) {
                        if (lead->kind == GElem::Keyword) {
                            if (!peekedWord) {
                                read = lex.ReadWord();
                                lex.SetPosition(start);
                                peekedWord = true;
                            }
                            if (!itemMatches(*lead, read))
                                continue;
                        } else {
                            bool& peeked = lead->skip0 ? peekedRaw : peekedChar;
                            QChar& ch = lead->skip0 ? nextRaw : next;
                            if (!peeked) {
                                if (!lead->skip0)
                                    lex.SkipSpaces();
                                ch = lex.ReadCharCode();
                                lex.SetPosition(start);
                                peeked = true;
                            }
                            if (ch.isNull() || (lead->text[0] != ch
                                                && (lex.CaseSensitive || lead->text[0] != ch.toLower())))
                                continue;
                        }
                    }
                    if (match(c))
                        return true;
                }
                if (aborted)
                    return false;
                if (e.kind == GElem::OptSwitch)
                    return true;
                recordError(e, start);
                lex.SetPosition(start);
                return false;
            }
            case GElem::Loop:
            case GElem::OptLoop:
                return matchLoop(e);
            case GElem::Optional:
                if (!e.children.empty() && cannotStart(e.children[0], start))
                    return true;
                for (const GElem& c : e.children) {
                    if (!match(c)) {
                        lex.SetPosition(start);
                        return !aborted;
                    }
                }
                return true;
            case GElem::Ref:
                if (!e.ref)
                    throw ScriptError(QStringLiteral("Invalid language definition"));
                ok = match(*e.ref);
                break;
            }
        }
        if (!ok) {
            recordError(e, start);
        } else {
            if (!e.isRule && e.hasNode)
                wrap(e, start, mark, true);
            if (e.hasAdd)
                leaf(e.add, e.hasAddText ? e.addText : read);
            for (const GElem& c : e.children) {
                if (!match(c)) {
                    ok = false;
                    break;
                }
            }
        }
        if (!ok)
            lex.SetPosition(start);
        if (e.isRule && e.hasNode)
            wrap(e, start, mark, ok);
        return ok;
    }

    // Whether `c` fails at once on the text at `start` with no other effect (see findLeadKeyword).
    bool cannotStart(const GElem& c, int start)
    {
        const GElem* lead = c.leadKeyword;
        if (!lead || depth + c.leadSteps > kMaxDepth)
            return false;
        bool fails;
        if (lead->kind == GElem::Keyword) {
            fails = !itemMatches(*lead, lex.ReadWord());
        } else {
            if (!lead->skip0)
                lex.SkipSpaces();
            const QChar ch = lex.ReadCharCode();
            fails = ch.isNull() || (lead->text[0] != ch && (lex.CaseSensitive || lead->text[0] != ch.toLower()));
        }
        lex.SetPosition(start);
        return fails;
    }

    bool matchLoop(const GElem& e)
    {
        const int start = lex.Position();
        int rounds = 0;
        int after = start;
        bool lastOk = false;
        for (;;) {
            ++rounds;
            const int roundStart = lex.Position();
            lastOk = true;
            for (const GElem& c : e.children) {
                if (!match(c)) {
                    lastOk = false;
                    break;
                }
            }
            if (!lastOk || aborted)
                break;
            after = lex.Position();
            if (e.hasText) {
                lex.SkipSpaces();
                const QChar c = lex.ReadCharCode();
                if (c.isNull() || e.text.size() != 1 || e.text[0] != c) {
                    lex.SetPosition(after);
                    break;
                }
            }
            if (lex.Position() == roundStart)
                break;
        }
        if (aborted)
            return false;
        if (rounds > 1) {
            lex.SetPosition(after);
            if (e.skip1 || (errorSet && errorTerm)) {
                errorSet = false;
                errorMsg.clear();
                errorPos.clear();
            }
            return true;
        }
        if (!lastOk)
            lex.SetPosition(start);
        return e.kind == GElem::OptLoop || lastOk;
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
        const PosChars pos = posChars(lex, lex.Position());
        QString attrs;
        if (e.nodeExpr) {
            const PosChars pos1 = posChars(lex, current);
            attrs = joined({u"pos=\"", pos.view(), u"\" pos1=\"", pos1.view(), u"\""});
        } else {
            attrs = joined({u"pos=\"", pos.view(), u"\""});
        }
        lex.SetPosition(current);
        TfsXMLItem* node = newItem(e.node, std::move(attrs));
        node->AppendDetached(out.data() + mark, out.size() - mark);
        out.resize(mark);
        out.push_back(node);
    }

    // The lines after `mark` are the `file` leaves of a uses clause: each is replaced by the included
    // unit, last first, each inserted at the mark, which then moves past it.
    void includeUnits(std::size_t mark)
    {
        QStringList names;
        for (std::size_t i = mark; i < out.size(); ++i) {
            QString name = out[i]->Prop(QStringLiteral("text"));
            if (name.size() >= 2 && name.startsWith(u'\'') && name.endsWith(u'\''))
                name = name.mid(1, name.size() - 2);
            names << name;
        }
        dropFrom(mark);
        for (auto it = names.crbegin(); it != names.crend(); ++it)
            includeUnit(*it);
    }

    QString readUnitFile(const QString& name)
    {
        QString candidate;
        for (const QString& dir : p.IncludePath) {
            candidate = dir.isEmpty() || dir.endsWith(u'/') ? dir + name : dir + u'/' + name;
            if (QFileInfo(candidate).isFile())
                break;
        }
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
        QString text;
        if (p.OnGetUnit)
            p.OnGetUnit(name, text);
        else
            text = readUnitFile(name);
        if (text.isEmpty())
            return;
        TfsILParser unit;
        unit.OnGetUnit = p.OnGetUnit;
        unit.IncludePath = p.IncludePath;
        unit.UnitName = name;
        unit.included_ = p.included_;
        unit.nested_ = true;
        unit.baseDepth_ = depth;
        unit.SelectLanguage(p.language_);
        const bool parsed = unit.ParseSource(text);
        p.Warnings += unit.Warnings;
        if (parsed) {
            TfsXMLItem* uses = newItem(QStringLiteral("uses"),
                                       QStringLiteral("unit=\"") + AttributeEscape(name) + u'"');
            out.push_back(uses);
            uses->Add()->Assign(*unit.SyntaxTree().Root());
            return;
        }
        if (!unit.ErrorMsg.isEmpty() && !errorSet) {
            errorSet = true;
            errorTerm = false;
            errorMsg = unit.ErrorMsg;
            errorPos = unit.ErrorPos;
        }
        if (p.ErrorUnit.isEmpty())
            p.ErrorUnit = unit.ErrorUnit.isEmpty() ? name : unit.ErrorUnit;
    }

    void buildTree(TfsXMLDocument& doc)
    {
        TfsXMLItem* root = doc.Root();
        root->Name = QStringLiteral("program");
        root->AppendDetached(out.data(), out.size());
        out.clear();
        if (g.types)
            root->Add()->Assign(*g.types);
    }
};

// ---------------------------------------------------------------------------------------------------

TfsILParser::TfsILParser() : included_(std::make_shared<QSet<QString>>()) {}

TfsILParser::~TfsILParser()
{
    if (KeepTreesAtExit)
        tree_.Root()->ReleaseChildren();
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
    return grammar_ ? grammar_->doc.Root() : nullptr;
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
        ErrorPos = impl.errorPos;
    }
    if (!matched || impl.errorSet) {
        if (!impl.errorSet)
            noteUnreadText(start);
        return false;
    }
    impl.buildTree(tree_);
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

bool SyntaxTreeText(const QString& text, const QString& language, QString& output,
                    const QString& includeDir)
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
    const QString language = ext == u"cpp" ? QStringLiteral("C++Script")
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
