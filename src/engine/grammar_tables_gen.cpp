// Build-time generator: turns the engine's grammar XML files into static tables (grammar_tables.h) compiled
// into the engine, so that selecting a built-in language reads no XML and decodes no attributes.
//
//     ormivex_grammar_tables <output.cpp> <grammar.xml>...
//
// The XML is read as the engine's own reader reads it (a tag's name runs to its first blank, the rest is
// its attribute text; "/>" closes it) and attributes are looked up by the same rule as at run time: the
// first `name="` at the start or after a blank, in any letter case, up to the next quote.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

[[noreturn]] void fail(const std::string& file, const std::string& what)
{
    std::cerr << file << ": " << what << "\n";
    std::exit(1);
}

struct Item {
    std::string name, text;
    std::vector<std::unique_ptr<Item>> children;
};

std::string lower(std::string s)
{
    for (char& c : s) {
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    }
    return s;
}

char upper(char c)
{
    return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
}

bool iequal(const std::string& a, const std::string& b)
{
    return lower(a) == lower(b);
}

// A tag: the text between '<' and '>', comments skipped. Returns false at the end of the text.
bool readTag(const std::string& file, const std::string& xml, std::size_t& pos, std::string& name, std::string& text)
{
    for (;;) {
        pos = xml.find('<', pos);
        if (pos == std::string::npos)
            return false;
        ++pos;
        if (xml.compare(pos, 3, "!--") == 0) {
            const std::size_t end = xml.find("-->", pos + 3);
            if (end == std::string::npos)
                return false;
            pos = end + 3;
            continue;
        }
        const std::size_t end = xml.find('>', pos);
        if (end == std::string::npos || xml.find('<', pos) < end)
            fail(file, "invalid XML");
        std::string tag = xml.substr(pos, end - pos);
        pos = end + 1;
        if (!tag.empty() && tag.back() == ' ')
            tag.pop_back();
        const std::size_t blank = tag.find(' ');
        if (blank == std::string::npos) {
            name = tag;
            text.clear();
        } else {
            name = tag.substr(0, blank);
            text = tag.substr(blank + 1);
        }
        return true;
    }
}

bool closeEmpty(Item& item)
{
    if (!item.name.empty() && item.name.back() == '/') {
        item.name.pop_back();
        return true;
    }
    if (!item.text.empty() && item.text.back() == '/') {
        item.text.pop_back();
        return true;
    }
    return false;
}

std::unique_ptr<Item> readDocument(const std::string& file, const std::string& xml)
{
    std::size_t pos = 0;
    std::string name, text;
    if (!readTag(file, xml, pos, name, text) || name.rfind("?xml", 0) != 0)
        fail(file, "invalid XML");
    auto root = std::make_unique<Item>();
    if (!readTag(file, xml, pos, root->name, root->text) || root->name.empty() || root->name[0] == '/'
        || closeEmpty(*root))
        fail(file, "no root element");
    std::vector<Item*> open{root.get()};
    while (!open.empty() && readTag(file, xml, pos, name, text)) {
        if (name[0] == '/') {
            if (!iequal(name.substr(1), open.back()->name))
                fail(file, "mismatched closing tag " + name);
            open.pop_back();
            continue;
        }
        auto item = std::make_unique<Item>();
        item->name = name;
        item->text = text;
        Item* raw = item.get();
        open.back()->children.push_back(std::move(item));
        if (!closeEmpty(*raw))
            open.push_back(raw);
    }
    return root;
}

// Character references (&#N;) and &quot; in an attribute value, as the engine reads them.
std::u16string unescape(const std::string& file, const std::string& v)
{
    std::u16string out;
    const std::size_t n = v.size();
    for (std::size_t i = 0; i < n; ++i) {
        const char c = v[i];
        if (static_cast<unsigned char>(c) >= 0x80)
            fail(file, "non-ASCII text in an attribute (write it as a character reference)");
        if (c == '&' && i + 3 < n && v[i + 1] == '#') {
            const std::size_t semi = v.find(';', i + 2);
            if (semi == std::string::npos) {
                for (; i < n; ++i)
                    out += char16_t(v[i]);
                break;
            }
            const std::string digits = v.substr(i + 2, semi - i - 2);
            const bool ok = !digits.empty() && digits.size() <= 7
                            && std::all_of(digits.begin(), digits.end(), [](char d) { return d >= '0' && d <= '9'; });
            const unsigned long code = ok ? std::stoul(digits) : 0;
            if (ok && code <= 0xFFFF && (code < 0xD800 || code > 0xDFFF)) {
                out += char16_t(code);
                i = semi;
                continue;
            }
            if (ok)
                fail(file, "character reference outside the basic plane");
            out += char16_t(c);
        } else if (c == '&' && v.compare(i + 1, 5, "quot;") == 0) {
            out += u'"';
            i += 5;
        } else {
            out += char16_t(c);
        }
    }
    return out;
}

// The value of attribute `key` in a tag's attribute text, unescaped; empty when absent.
std::u16string prop(const std::string& file, const std::string& t, const std::string& key)
{
    const std::size_t n = key.size();
    if (t.size() < n + 2)
        return {};
    for (std::size_t p = 0; p + n + 2 <= t.size(); ++p) {
        if (p > 0 && t[p - 1] != ' ')
            continue;
        std::size_t i = 0;
        while (i < n && upper(t[p + i]) == upper(key[i]))
            ++i;
        if (i < n || t[p + n] != '=' || t[p + n + 1] != '"')
            continue;
        const std::size_t from = p + n + 2;
        std::size_t to = t.find('"', from);
        if (to == std::string::npos)
            to = t.size();
        return unescape(file, t.substr(from, to - from));
    }
    return {};
}

std::u16string lower16(std::u16string s)
{
    for (char16_t& c : s) {
        if (c >= u'A' && c <= u'Z')
            c = char16_t(c - u'A' + u'a');
    }
    return s;
}

std::u16string widen(const std::string& s)
{
    return std::u16string(s.begin(), s.end());
}

const Item* findChild(const Item* item, const std::string& name)
{
    if (!item)
        return nullptr;
    for (const auto& c : item->children) {
        if (iequal(c->name, name))
            return c.get();
    }
    return nullptr;
}

// All strings of all grammars in one pool; equal strings share their place.
struct Pool {
    std::u16string chars;
    std::map<std::u16string, std::size_t> at;
    std::string ref(const std::u16string& s)
    {
        if (s.empty())
            return "{0, 0}";
        auto it = at.find(s);
        if (it == at.end()) {
            it = at.emplace(s, chars.size()).first;
            chars += s;
        }
        std::ostringstream o;
        o << '{' << it->second << ", " << s.size() << '}';
        return o.str();
    }
};

enum Flags { IsRule = 1, HasProps = 2, Skip0 = 4, Skip1 = 8, Term = 16 };

struct Emitter {
    std::string file;
    Pool& pool;
    const Item* errors = nullptr;
    std::map<std::string, int> rules; // lower-cased rule name -> index (the first of a name)
    std::ostringstream out;

    void elem(const Item& item, bool isRule)
    {
        const std::string lname = lower(item.name);
        int flags = isRule ? IsRule : 0;
        std::u16string text, node, add, addText, errMsg;
        if (item.text.find('=') != std::string::npos) {
            flags |= HasProps;
            text = lower16(prop(file, item.text, "text"));
            node = lower16(prop(file, item.text, "node"));
            add = prop(file, item.text, "add");
            addText = prop(file, item.text, "addtext");
            const std::u16string skip = prop(file, item.text, "skip");
            if (skip == u"0")
                flags |= Skip0;
            if (skip == u"1")
                flags |= Skip1;
            if (prop(file, item.text, "term") == u"1")
                flags |= Term;
            const std::u16string err = prop(file, item.text, "err");
            if (!err.empty() && errors) {
                for (const auto& e : errors->children) {
                    if (lower16(widen(e->name)) == lower16(err)) {
                        errMsg = prop(file, e->text, "text");
                        break;
                    }
                }
            }
        }
        auto r = rules.find(lname);
        const int ref = r == rules.end() ? -1 : r->second;
        out << "    {" << pool.ref(widen(lname)) << ", " << pool.ref(text) << ", " << pool.ref(node) << ", "
            << pool.ref(add) << ", " << pool.ref(addText) << ", " << pool.ref(errMsg) << ", " << ref << ", "
            << item.children.size() << ", " << flags << "},\n";
        for (const auto& c : item.children)
            elem(*c, false);
    }
};

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        fail(path, "cannot open");
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string baseName(const std::string& path)
{
    std::size_t slash = path.find_last_of('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    return name;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::cerr << "use: ormivex_grammar_tables <output.cpp> <grammar.xml>...\n";
        return 2;
    }
    Pool pool;
    std::ostringstream body, list;
    for (int a = 2; a < argc; ++a) {
        const std::string path = argv[a];
        const std::unique_ptr<Item> root = readDocument(path, readFile(path));
        const Item* parser = findChild(root.get(), "parser");
        Emitter em{path, pool, nullptr, {}, {}};
        em.errors = findChild(parser, "errors");
        for (std::size_t i = 0; i < root->children.size(); ++i)
            em.rules.emplace(lower(root->children[i]->name), int(i));
        for (const auto& rule : root->children)
            em.elem(*rule, true);

        std::string id = std::to_string(a - 2);
        id.insert(0, 1, 'g');
        body << "const Elem " << id << "_elems[] = {\n" << em.out.str() << "};\n";

        bool declareVars = true;
        body << "const Setting " << id << "_settings[] = {\n";
        std::size_t settings = 0;
        if (parser) {
            for (const auto& s : parser->children) {
                const std::string name = lower(s->name);
                if (name == "declarevars")
                    declareVars = prop(path, s->text, "text") != u"0";
                if (name == "keywords" || name == "errors")
                    continue;
                body << "    {" << pool.ref(widen(name)) << ", " << pool.ref(prop(path, s->text, "text")) << "},\n";
                ++settings;
            }
        }
        if (settings == 0)
            body << "    {{0, 0}, {0, 0}},\n";
        body << "};\n";

        const Item* keywords = findChild(parser, "keywords");
        body << "const Str " << id << "_keywords[] = {\n";
        if (keywords) {
            for (const auto& k : keywords->children)
                body << "    " << pool.ref(widen(k->name)) << ",\n";
        }
        if (!keywords || keywords->children.empty())
            body << "    {0, 0},\n";
        body << "};\n";

        const Item* types = findChild(root.get(), "types");
        body << "const Setting " << id << "_types[] = {\n";
        if (types) {
            for (const auto& t : types->children)
                body << "    {" << pool.ref(widen(t->name)) << ", " << pool.ref(widen(t->text)) << "},\n";
        }
        if (!types || types->children.empty())
            body << "    {{0, 0}, {0, 0}},\n";
        body << "};\n";

        list << "    {\"" << baseName(path) << "\", " << id << "_elems, sizeof(" << id
             << "_elems) / sizeof(Elem), " << id << "_settings, " << settings << ", " << id << "_keywords, "
             << (keywords ? keywords->children.size() : 0) << ", " << (types ? "true" : "false") << ", "
             << pool.ref(widen(types ? types->name : std::string())) << ", "
             << pool.ref(widen(types ? types->text : std::string())) << ", " << id << "_types, "
             << (types ? types->children.size() : 0) << ", " << (declareVars ? "true" : "false") << "},\n";
    }

    std::ostringstream file;
    file << "// Generated by ormivex_grammar_tables from the grammar XML files; do not edit.\n"
            "#include \"engine/grammar_tables.h\"\n\n"
            "namespace ormivex::grammar_tables {\n\n"
            "const char16_t kChars[] = {\n";
    for (std::size_t i = 0; i < pool.chars.size(); ++i)
        file << unsigned(pool.chars[i]) << (i % 24 == 23 ? ",\n" : ",");
    file << "0};\n\nnamespace {\n" << body.str() << "} // namespace\n\nconst Grammar kGrammars[] = {\n" << list.str()
         << "};\nconst int kGrammarCount = " << (argc - 2) << ";\n\n} // namespace ormivex::grammar_tables\n";

    const std::string out = argv[1];
    // Rewritten only when it changes, so that an unchanged grammar set recompiles nothing.
    std::ifstream old(out, std::ios::binary);
    if (old) {
        std::ostringstream s;
        s << old.rdbuf();
        if (s.str() == file.str())
            return 0;
    }
    std::ofstream o(out, std::ios::binary | std::ios::trunc);
    o << file.str();
    return o ? 0 : 1;
}
