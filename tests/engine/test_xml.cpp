// The XML layer: reading, writing, attribute coding and tree operations.
#include "engine/script_error.h"
#include "engine/xml.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace ormivex;

namespace {

// A compact dump of a tree: name{text}(children...).
QString dump(const TfsXMLItem* item)
{
    // Builds the dump depth first: the name, then the raw attribute text in braces when there is
    // any, then the children in parentheses. An item b with text x="1" and one child c dumps as
    // b{x="1"}(c).
    QString s = item->Name;
    if (!item->Text.isEmpty())
        s += u'{' + item->Text + u'}';
    if (item->Count()) {
        s += u'(';
        for (int i = 0; i < item->Count(); ++i)
            s += QString(i ? "," : "") + dump(item->Items(i));
        s += u')';
    }
    return s;
}

// Any ScriptError thrown by LoadFromBytes passes straight to the caller; FormatErrors relies on
// that.
QString load(const QByteArray& bytes)
{
    TfsXMLDocument doc;
    doc.LoadFromBytes(bytes);
    return dump(doc.Root());
}

} // namespace

// The cases show the reader's rules. Text outside tags is dropped, and attribute text is kept as
// written up to '/>', trailing blank included. End tags match their start tag whatever the case of
// the letters, and comments are skipped even with '--' or '<' inside. End tags missing at the end
// of the stream are accepted.
TEST(Xml, ReadsTheSupportedSubset)
{
    struct Case {
        const char* input;
        const char* tree;
    } cases[] = {
        {"<?xml version=\"1.0\"?><a><b/><c x=\"1\"/><d></d></a>", "a(b,c{x=\"1\"},d)"},
        {"<?xml?>text<a>between<b/>tags</a>trailing", "a(b)"},
        {"<?xml?><a><b x=\"1\" /></a>", "a(b{x=\"1\" })"},
        {"<?xml?><A><b></B></a>", "A(b)"},
        {"<?xml?><!-- c <x> -- --><a><!--x--><b/></a>", "a(b)"},
        {"<?xml?><a><b><c/>", "a(b(c))"},                          // stream ends before the end tags
        {"<?xml?><a x=\"&#60;&quot;\"/>", "a{x=\"&#60;&quot;\"}"}, // attribute text stays raw
        {"<?xml?>\r\n<a>\r\n  <b t=\"\xD0\xAF\"/>\r\n</a>\r\n", "a(b{t=\"\xD0\xAF\"})"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(load(c.input), QString::fromUtf8(c.tree)) << c.input;
}

// Every input here must throw ScriptError with the same message; the empty input fails just as a
// missing header does.
TEST(Xml, FormatErrors)
{
    const char* bad[] = {
        "<a/>",              // no header
        "<?xml?><a></b>",    // end tag of another element
        "<?xml?><a><b </a>", // '<' inside a tag
        "<?xml?><a><b",      // stream ends inside a tag
        "",
    };
    for (const char* input : bad) {
        try {
            load(input);
            ADD_FAILURE() << "no error for " << input;
        } catch (const ScriptError& e) {
            EXPECT_EQ(e.message(), u"Invalid file format") << input;
        }
    }
}

TEST(Xml, KeepsItemsReadBeforeAnError)
{
    TfsXMLDocument doc;
    // The item c was opened before the wrong end tag </d>, so the tree keeps both b and c although
    // loading threw.
    EXPECT_THROW(doc.LoadFromBytes("<?xml?><a><b/><c></d>"), ScriptError);
    EXPECT_EQ(dump(doc.Root()), u"a(b,c)");
}

TEST(Xml, WritesIndentedAndFlat)
{
    TfsXMLDocument doc;
    doc.Root()->Name = "program";
    TfsXMLItem* a = doc.Root()->Add();
    a->Name = "assignstmt";
    a->Text = "pos=\"3:1\"";
    TfsXMLItem* leaf = a->Add();
    leaf->Name = "node";
    leaf->SetProp("text", "x");
    TfsXMLItem* b = doc.Root()->Add();
    b->Name = "e";
    b->Text = " y=\"1\"";
    // Text holds an item's raw attribute string. One blank separates it from the name, whether or
    // not Text starts with one (assignstmt against e), and items without children become
    // self-closing tags.
    EXPECT_EQ(doc.SaveToBytes(), "<?xml version=\"1.0\"?><program><assignstmt pos=\"3:1\"><node "
                                 "text=\"x\"/></assignstmt><e y=\"1\"/></program>");
    // Indented output ends each line with CRLF and puts two blanks per level of depth before a
    // tag.
    doc.IndentOutput = true;
    EXPECT_EQ(doc.SaveToBytes(), "<?xml version=\"1.0\"?>\r\n<program>\r\n  <assignstmt pos=\"3:1\">\r\n"
                                 "    <node text=\"x\"/>\r\n  </assignstmt>\r\n  <e y=\"1\"/>\r\n</program>\r\n");
    // And back again.
    TfsXMLDocument copy;
    // The reader drops the whitespace between tags and e's leading blank, so the dump shows
    // e{y="1"}.
    copy.LoadFromBytes(doc.SaveToBytes());
    EXPECT_EQ(dump(copy.Root()).toStdString(), "program(assignstmt{pos=\"3:1\"}(node{text=\"x\"}),e{y=\"1\"})");
}

TEST(Xml, AttributeCoding)
{
    struct Case {
        QString value, escaped;
    } cases[] = {
        {"a\"b", "a&#34;b"}, {"<>", "&#60;&#62;"}, {"l1\r\nl2", "l1&#13;&#10;l2"}, {"a&amp;b&lt;", "a&amp;b&lt;"},
        {"Я&", "Я&"},
    };
    // Escaping writes the quote, '<', '>', CR and LF as decimal character references but leaves
    // '&' and non-ASCII letters alone, so entity text such as &amp; passes unchanged. Each value
    // must also come back from Prop and from a saved and reloaded document.
    for (const Case& c : cases) {
        EXPECT_EQ(AttributeEscape(c.value), c.escaped) << c.value.toStdString();
        TfsXMLItem item;
        item.SetProp("v", c.value);
        EXPECT_EQ(item.Prop("v"), c.value) << c.value.toStdString();
        // Through the byte format too.
        TfsXMLDocument doc;
        doc.Root()->Name = "r";
        doc.Root()->SetProp("v", c.value);
        TfsXMLDocument back;
        back.LoadFromBytes(doc.SaveToBytes());
        EXPECT_EQ(back.Root()->Prop("v"), c.value);
    }
    // "&quot;" is stored as a quote reference, so it reads back as a quote.
    TfsXMLItem quot;
    quot.SetProp("v", "&quot;");
    EXPECT_EQ(quot.Text, u"v=\"&#34;\"");
    EXPECT_EQ(quot.Prop("v"), u"\"");
    // Unescaping decodes decimal references and &quot; only; &lt;, a reference without digits and
    // one without its ';' stay as they are.
    EXPECT_EQ(AttributeUnescape("&#65;&#1071;&quot;&lt;&#x;&#12"), u"AЯ\"&lt;&#x;&#12");
}

TEST(Xml, PropLookupAndStore)
{
    TfsXMLItem item;
    item.Text = "text=\"a\" pos=\"1:2\" xtext=\"no\"";
    // Names match without regard to case and only as whole names, so "ext" does not find xtext's
    // value.
    EXPECT_EQ(item.Prop("TEXT"), u"a");
    EXPECT_EQ(item.Prop("pos"), u"1:2");
    EXPECT_EQ(item.Prop("ext"), u"");
    EXPECT_EQ(item.Prop("missing"), u"");
    // SetProp replaces the value in place and takes the spelling it was given, Pos; a new name is
    // appended after one blank, with its value escaped.
    item.SetProp("Pos", "9:9");
    EXPECT_EQ(item.Text, u"text=\"a\" Pos=\"9:9\" xtext=\"no\"");
    item.SetProp("new", "<");
    EXPECT_EQ(item.Text, u"text=\"a\" Pos=\"9:9\" xtext=\"no\" new=\"&#60;\"");
    TfsXMLItem blank;
    blank.Text = "a=\"1\" ";
    // A trailing blank already in Text serves as the separator, so none is added.
    blank.SetProp("b", "2");
    EXPECT_EQ(blank.Text, u"a=\"1\" b=\"2\"");
    // A blank between the name and '=' is not the attribute.
    blank.Text = "a =\"1\"";
    EXPECT_EQ(blank.Prop("a"), u"");
}

TEST(Xml, TreeOperations)
{
    TfsXMLItem root;
    root.Name = "r";
    TfsXMLItem* a = root.Add();
    a->Name = "a";
    TfsXMLItem* b = root.Add();
    b->Name = "B";
    TfsXMLItem* c = a->Add();
    c->Name = "c";
    c->Data = 42;
    // Find gives -1 when no name matches. FindItem adds a child under the name when none exists,
    // which is where the fourth child "new" comes from.
    EXPECT_EQ(root.Find("b"), 1);
    EXPECT_EQ(root.Find("zz"), -1);
    EXPECT_EQ(root.FindItem("b"), b);
    EXPECT_EQ(root.FindItem("new")->Name, u"new");
    EXPECT_EQ(c->Root(), &root);

    root.InsertItem(0, c); // moves c out of a
    EXPECT_EQ(dump(&root), u"r(c,a,B,new)");
    EXPECT_EQ(c->Parent(), &root);
    // Adding root, an ancestor of c, under c throws, as does an index past the last of the four
    // children.
    EXPECT_THROW(c->AddItem(&root), ScriptError);
    EXPECT_THROW(root.Items(4), ScriptError);

    // Deleting a child detaches it from its parent, which then has three children.
    delete root.Items(3);
    EXPECT_EQ(dump(&root), u"r(c,a,B)");

    TfsXMLItem copy;
    copy.Add()->Name = "old";
    // Assign drops the old child "old" and copies names, Data and the whole subtree into new
    // items.
    copy.Assign(root);
    EXPECT_EQ(dump(&copy), u"r(c,a,B)");
    EXPECT_EQ(copy.Items(0)->Data, 42);
    EXPECT_NE(copy.Items(0), c);
    // Assigning a part of the own subtree.
    copy.Items(1)->Add()->Name = "x";
    // The source lies inside copy itself; the result a(x) requires it to be read before the old
    // children are dropped.
    copy.Assign(*copy.Items(1));
    EXPECT_EQ(dump(&copy), u"a(x)");
    root.Clear();
    EXPECT_EQ(root.Count(), 0);
}

TEST(Xml, DocumentSurvivesItsRootBeingFreed)
{
    TfsXMLDocument doc;
    doc.Root()->Add()->Name = "a";
    // Deleting the root leaves the document a fresh, empty root on the next Root() call.
    delete doc.Root();
    EXPECT_EQ(doc.Root()->Count(), 0);
    doc.LoadFromBytes("<?xml?><b/>");
    EXPECT_EQ(doc.Root()->Name, u"b");
    TfsXMLItem other;
    other.AddItem(doc.Root()); // the root moved into another tree, freed with it below
    other.Clear();
    // With its root freed along with other, the document has an unnamed empty root again, written
    // as a self-closing tag with no name.
    EXPECT_EQ(doc.SaveToBytes(), "<?xml version=\"1.0\"?></>");
}

TEST(Xml, StreamPositionAndFiles)
{
    QByteArray bytes = "<?xml?><a/>tail";
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    TfsXMLDocument doc;
    doc.LoadFromStream(buffer);
    // The header is 7 bytes and <a/> 4, so reading stops at 11, right after the root element.
    EXPECT_EQ(buffer.pos(), 11); // just behind "<a/>", not at the end of what was buffered

    QTemporaryDir dir;
    const QString path = dir.filePath("t.xml");
    doc.IndentOutput = true;
    TfsXMLItem* child = doc.Root()->Add();
    child->Name = "b";
    child->SetProp("v", "Значение");
    doc.SaveToFile(path);
    TfsXMLDocument back;
    back.LoadFromFile(path);
    EXPECT_EQ(back.Root()->Items(0)->Prop("v"), u"Значение");
    EXPECT_THROW(back.LoadFromFile(dir.filePath("missing.xml")), ScriptError);
}

TEST(Xml, DeepTreesDoNotExhaustTheStack)
{
    const int depth = 300000;
    QByteArray bytes = "<?xml?>";
    bytes += QByteArray("<a>").repeated(depth);
    TfsXMLDocument doc;
    doc.LoadFromBytes(bytes);
    int n = 0;
    for (TfsXMLItem* i = doc.Root(); i->Count(); i = i->Items(0))
        ++n;
    // The root is the first a, so depth - 1 levels lie below it.
    EXPECT_EQ(n, depth - 1);
    TfsXMLItem copy;
    copy.Assign(*doc.Root());
    // The header is 21 bytes and the innermost item a self-closing <a/> of 4; each of the other
    // depth - 1 levels adds <a> and </a>, 7 bytes.
    EXPECT_EQ(doc.SaveToBytes().size(), 21 + 7 * (depth - 1) + 4);
}
