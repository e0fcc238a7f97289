// The visual classes as the headless programs see them: every class of the catalogue is declared with
// its members, scripts that name them compile, and creating one without the desktop program's back end
// is a clear script error while the non-visual classes keep working.
#include <gtest/gtest.h>

#include "engine/class_library.h"
#include "engine/class_names.h"
#include "engine/script.h"
#include "engine/sys_functions.h"
#include "engine/visual_classes.h"
#include "platform/format_settings.h"

using namespace ormivex;

namespace {

class VisualDeclarations : public ::testing::Test {
protected:
    // The visual back end is set to none, so creating a visual object must fail while the classes
    // stay declared.
    void SetUp() override
    {
        setFormatSettings(defaultFormatSettings());
        fsRegisterBuiltinModules();
        fsSetVisualBackend(nullptr);
        script.SetParent(fsGlobalUnit());
    }

    // Clear empties the script before each run, so Print is added again every time. Returns an
    // empty string on success, or the position and message of a compile error or of a ScriptError
    // raised while running.
    QString run(const QString& language, const QString& text)
    {
        script.Clear();
        script.AddMethod(QStringLiteral("procedure Print(v: Variant)"),
                         [this](TObject*, TfsClassVariable*, const QString&, TfsCallArgs args) {
                             printed << args[0].toText();
                             return Variant();
                         });
        script.SyntaxType = language;
        script.Lines = text.split(u'\n');
        if (!script.Compile())
            return script.ErrorPos + u' ' + script.ErrorMsg;
        try {
            script.Execute();
        } catch (const ScriptError& e) {
            return script.RunErrorPos + u' ' + e.message();
        }
        return QString();
    }

    TfsScript script;
    QStringList printed;
};

} // namespace

TEST_F(VisualDeclarations, EveryCatalogueClassIsRegisteredWithItsAncestorAndMembers)
{
    TfsScript* global = fsGlobalUnit();
    const auto catalogue = fsVisualClassCatalogue();
    ASSERT_FALSE(catalogue.empty());
    // Each published entry has the form "name: type", and the part before the colon, trimmed, is
    // the member name that must be found on the class.
    for (const TfsVisualClassInfo& info : catalogue) {
        TfsClassVariable* c = global->FindClass(info.name);
        ASSERT_NE(c, nullptr) << info.name.toStdString();
        EXPECT_EQ(c->AncestorName(), info.ancestor) << info.name.toStdString();
        for (const QString& p : info.published) {
            const QString name = p.section(u':', 0, 0).trimmed();
            EXPECT_NE(c->FindMember(name), nullptr) << (info.name + u'.' + name).toStdString();
        }
    }
    // Members of the tables, reached through inheritance, with the kinds a script needs.
    struct Case {
        const char* cls;
        const char* member;
        TfsItemKind kind;
    };
    // Members are looked up through inheritance: TButton gets ClassName, Free and Name from its
    // ancestors.
    const Case cases[] = {
        {"TForm", "ShowModal", TfsItemKind::Method},
        {"TForm", "ModalResult", TfsItemKind::Property},
        {"TForm", "OnCloseQuery", TfsItemKind::Event},
        {"TButton", "OnClick", TfsItemKind::Event},
        {"TButton", "Caption", TfsItemKind::Property},
        {"TEdit", "OnKeyPress", TfsItemKind::Event},
        {"TListBox", "Selected", TfsItemKind::Method},
        {"TCheckListBox", "Checked", TfsItemKind::Method},
        {"TTimer", "OnTimer", TfsItemKind::Event},
        {"TBitmap", "Canvas", TfsItemKind::Property},
        {"TCanvas", "Pixels", TfsItemKind::Method},
        {"TPageControl", "Pages", TfsItemKind::Method},
        {"TTreeNodes", "Item", TfsItemKind::Method},
        {"TCommonDialog", "Execute", TfsItemKind::Method},
        {"TApplication", "ProcessMessages", TfsItemKind::Method},
        {"TButton", "ClassName", TfsItemKind::Method},
        {"TButton", "Free", TfsItemKind::Method},
        {"TButton", "Name", TfsItemKind::Property},
    };
    for (const Case& c : cases) {
        TfsClassVariable* cls = global->FindClass(QString::fromLatin1(c.cls));
        ASSERT_NE(cls, nullptr) << c.cls;
        TfsCustomHelper* m = cls->FindMember(QString::fromLatin1(c.member));
        ASSERT_NE(m, nullptr) << c.cls << "." << c.member;
        EXPECT_EQ(m->Kind(), c.kind) << c.cls << "." << c.member;
    }
    // FindClass must return the class under its declared spelling.
    EXPECT_EQ(global->FindClass(QStringLiteral("TStrings"))->Name(), QStringLiteral("TStrings"));
}

// Classes are declared when first named: a class named before its ancestors, or the application object
// before its class, comes out as declaring the whole table in order gives it.
TEST_F(VisualDeclarations, ClassesNamedInAnyOrderAreDeclaredAlike)
{
    // Builds a fresh script with the modules in a fixed order and no parent, so classes get
    // declared in it only as they are first named.
    const auto withModules = [] {
        auto p = std::make_unique<TfsScript>();
        TfsScript* s = p.get();
        s->AddModule(std::make_unique<TfsSysFunctions>(s));
        s->AddModule(std::make_unique<TfsClassesFunctions>(s));
        s->AddModule(std::make_unique<TfsGraphicsNames>(s));
        s->AddModule(std::make_unique<TfsFormsNames>(s));
        s->AddModule(std::make_unique<TfsExtCtrlsNames>(s));
        s->AddModule(std::make_unique<TfsDialogsNames>(s));
        s->AddModule(std::make_unique<TfsVisualClasses>(s));
        return p;
    };
    const auto inOrder = withModules();
    const auto reversed = withModules();
    const auto catalogue = fsVisualClassCatalogue();
    // The forward pass names each class in catalogue order, so inOrder declares every class the
    // straightforward way.
    for (const TfsVisualClassInfo& info : catalogue)
        ASSERT_NE(inOrder->FindClass(info.name), nullptr) << info.name.toStdString();
    // In reversed, the application object is named first and must bring its TApplication class
    // with it.
    TfsCustomVariable* app = reversed->Find(QStringLiteral("application"));
    ASSERT_NE(app, nullptr);
    EXPECT_EQ(app->TypeName, QStringLiteral("TApplication"));
    // Walking the catalogue backwards names descendants before their ancestors in reversed. Each
    // class must then match inOrder in member count, ancestor, default property and each member's
    // name and type, position by position.
    for (auto it = catalogue.rbegin(); it != catalogue.rend(); ++it) {
        const std::string name = it->name.toStdString();
        TfsClassVariable* a = inOrder->FindClass(it->name);
        TfsClassVariable* b = reversed->FindClass(it->name);
        ASSERT_NE(b, nullptr) << name;
        EXPECT_EQ(b->MemberCount(), a->MemberCount()) << name;
        EXPECT_EQ(b->Ancestor() ? b->Ancestor()->Name() : QString(), a->Ancestor() ? a->Ancestor()->Name() : QString())
            << name;
        EXPECT_EQ(b->DefProperty ? b->DefProperty->Name() : QString(),
                  a->DefProperty ? a->DefProperty->Name() : QString())
            << name;
        for (int i = 0; i < a->MemberCount(); ++i) {
            EXPECT_EQ(b->Members(i)->Name(), a->Members(i)->Name()) << name;
            EXPECT_EQ(b->Members(i)->Typ, a->Members(i)->Typ) << name << "." << a->Members(i)->Name().toStdString();
        }
    }
    // The application object answers its class's members itself, without the desktop program.
    auto* title = static_cast<TfsPropertyHelper*>(
        reversed->FindClass(QStringLiteral("TApplication"))->FindMember(QStringLiteral("Title")));
    // The application object must already exist as an object, since its Title is written and read
    // without any back end.
    TObject* object = app->Value.toObject();
    ASSERT_NE(object, nullptr);
    title->Write(object, Variant(QStringLiteral("Named first")));
    EXPECT_EQ(title->Read(object).toText(), QStringLiteral("Named first"));
    // Looking up an unknown name must not declare anything.
    EXPECT_EQ(reversed->Find(QStringLiteral("TNoSuchControl")), nullptr);
}

TEST_F(VisualDeclarations, ScriptsNamingVisualClassesCompileAndCreatingOneIsAClearError)
{
    // %1 is replaced by the class the script tries to create.
    const QString expected =
        QStringLiteral("Cannot create %1: windows, controls and graphics objects need the desktop program (ormivex); "
                       "ormivex-run has no windows");
    struct Case {
        const char* language;
        const char* text;
        const char* place;
        const char* cls;
    };
    const Case cases[] = {
        {"PascalScript",
         "var t: TTimer; f: TForm; b: TBitmap; sl: TStringList;\n"
         "procedure Tick(Sender: TObject); begin end;\n"
         "begin\n"
         "  sl := TStringList.Create; sl.Add('kept'); Print(sl[0]); sl.Free;\n"
         "  Print(VK_RETURN + mrOk);\n"
         "  t := TTimer.Create(nil);\n"
         "end.",
         "6:3", "TTimer"},
        {"C++Script",
         "TForm f; TStringList sl = new TStringList;\n"
         "{\n"
         "  sl.Add(\"kept\"); Print(sl[0]); sl.Free;\n"
         "  Print(VK_RETURN + mrOk);\n"
         "  f = new TForm(nil);\n"
         "}",
         "5:3", "TForm"},
        {"BasicScript",
         "Dim b As TBitmap\n"
         "Dim sl\n"
         "sl = New TStringList\n"
         "sl.Add(\"kept\")\n"
         "Print(sl[0])\n"
         "sl.Free\n"
         "Print(VK_RETURN + mrOk)\n"
         "b = New TBitmap\n",
         "8:1", "TBitmap"},
    };
    for (const Case& c : cases) {
        // printed is a fixture member that outlives each run, so it is cleared before every case.
        printed.clear();
        const QString err = run(QString::fromLatin1(c.language), QString::fromLatin1(c.text));
        EXPECT_EQ(err.toStdString(),
                  (QString::fromLatin1(c.place) + u' ' + expected.arg(QString::fromLatin1(c.cls))).toStdString())
            << c.language;
        // The output printed before the failure must have come through, so the creation error
        // stops only the rest of the script.
        EXPECT_EQ(printed.join(u'|').toStdString(), "kept|14") << c.language;
    }
}

TEST_F(VisualDeclarations, EventBridgeNamesFollowTheEventKinds)
{
    const auto catalogue = fsVisualClassCatalogue();
    QStringList found;
    // Member texts that start with "event " are kept without that first word, as the event name
    // followed by its type in parentheses.
    for (const TfsVisualClassInfo& info : catalogue)
        for (const QString& m : info.members)
            if (m.startsWith(u"event "))
                found << m.section(u' ', 1, -1);
    for (const char* expected :
         {"OnCloseQuery (TfsCloseQueryEvent)", "OnKeyDown (TfsKeyEvent)", "OnKeyPress (TfsKeyPressEvent)",
          "OnMouseMove (TfsMouseMoveEvent)", "OnCanResize (TfsCanResizeEvent)", "OnClose (TfsCloseEvent)",
          "OnMouseDown (TfsMouseEvent)", "OnTimer (TfsNotifyEvent)"})
        EXPECT_TRUE(found.contains(QString::fromLatin1(expected))) << expected;
}
