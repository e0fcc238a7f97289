// The C++ side of the class library: file stream modes, memory streams, lists of values, and members that
// refuse an object of another class instead of touching it.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "engine/class_library.h"
#include "engine/string_list.h"
#include "engine/sys_functions.h"
#include "engine/xml.h"

namespace ormivex {
namespace {

QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

TEST(ClassLibrary, FileStreamModes)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("s.bin"));
    {
        TFileStream create(path, fmCreate);
        create.WriteBytes("hello");
        EXPECT_EQ(create.Seek(-2, 2), 3);
        EXPECT_EQ(create.ReadRest(), QByteArray("lo"));
    }
    {
        TFileStream write(path, fmOpenWrite | 32); // share flags do not change the access
        write.WriteBytes("J");
        char c;
        EXPECT_EQ(write.Read(&c, 1), 0);
    }
    EXPECT_EQ(fileBytes(path), QByteArray("Jello"));
    {
        TFileStream read(path, fmOpenRead);
        EXPECT_EQ(read.Write("x", 1), 0);
        EXPECT_EQ(read.Size(), 5);
    }
    {
        TFileStream again(path, fmCreate); // fmCreate empties an existing file
    }
    EXPECT_EQ(fileBytes(path), QByteArray());
    const struct {
        int mode;
        const char* className;
    } failures[] = {{fmOpenRead, "EFOpenError"}, {fmOpenWrite, "EFOpenError"}, {fmCreate, "EFCreateError"}};
    for (const auto& f : failures) {
        try {
            TFileStream missing(dir.filePath(QStringLiteral("no/such.bin")), f.mode);
            ADD_FAILURE() << f.mode;
        } catch (const ScriptError& e) {
            EXPECT_EQ(e.className(), QString::fromLatin1(f.className));
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("Unable to"))) << e.message().toStdString();
        }
    }
}

// Files without a name fail with the shared file errors and print no library warning.
TEST(ClassLibrary, EmptyFileNamesFailQuietly)
{
    static QStringList warnings;
    warnings.clear();
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) { warnings << text; });
    const std::function<void()> attempts[] = {
        [] { TFileStream s(QString(), fmOpenRead); },     [] { TFileStream s(QString(), fmCreate); },
        [] { TStringList().loadFromFile(QString()); },    [] { TStringList().saveToFile(QString()); },
        [] { TfsXMLDocument().LoadFromFile(QString()); }, [] { TfsXMLDocument().SaveToFile(QString()); },
        [] { TMemoryStream().LoadFromFile(QString()); },  [] { TMemoryStream().SaveToFile(QString()); },
    };
    int index = 0;
    for (const auto& attempt : attempts) {
        try {
            attempt();
            ADD_FAILURE() << index;
        } catch (const ScriptError& e) {
            EXPECT_TRUE(e.className() == QLatin1String("EFOpenError")
                        || e.className() == QLatin1String("EFCreateError"))
                << index << " " << e.className().toStdString();
            EXPECT_TRUE(e.message().endsWith(QLatin1String(": No file name specified"))) << e.message().toStdString();
        }
        ++index;
    }
    qInstallMessageHandler(previous);
    EXPECT_EQ(warnings, QStringList());
}

TEST(ClassLibrary, MemoryStreamsCopyAndLoad)
{
    TMemoryStream a;
    a.WriteBytes("0123456789");
    a.SetPosition(4);
    TMemoryStream b;
    EXPECT_EQ(b.CopyFrom(a, 3), 3);
    EXPECT_EQ(b.Data(), QByteArray("456"));
    EXPECT_EQ(b.CopyFrom(a, 0), 10); // 0: the whole source from its beginning
    EXPECT_EQ(b.Data(), QByteArray("4560123456789"));
    EXPECT_THROW(b.CopyFrom(a, 1), ScriptError); // nothing left to read
    b.SetPosition(1);
    b.WriteBytes("xy");
    EXPECT_EQ(b.Data().left(4), QByteArray("4xy0"));
    b.SetPosition(qint64(1) << 40); // a position far beyond the end fails on writing, allocating nothing
    EXPECT_THROW(b.WriteBytes("z"), ScriptError);
    EXPECT_EQ(b.Size(), 13);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("m.bin"));
    b.SaveToFile(path);
    TMemoryStream c;
    c.LoadFromFile(path);
    EXPECT_EQ(c.Data(), b.Data());
    EXPECT_EQ(c.Position(), 0);
}

TEST(ClassLibrary, ListsHoldValuesAndFreedObjectsNeverMatch)
{
    TList list;
    auto* kept = new TStringList;
    auto* freed = new TStringList;
    list.Add(Variant(static_cast<TObject*>(kept)));
    list.Add(Variant(static_cast<TObject*>(freed)));
    list.Add(Variant(5));
    EXPECT_EQ(list.IndexOf(Variant(5.0)), 2);
    EXPECT_EQ(list.IndexOf(Variant(static_cast<TObject*>(freed))), 1);
    delete freed;
    EXPECT_EQ(list.IndexOf(Variant(0)), -1);
    EXPECT_THROW(list.Items(1).toObject(), ScriptError);
    EXPECT_EQ(list.Remove(Variant(static_cast<TObject*>(kept))), 0);
    EXPECT_EQ(list.Count(), 2);
    EXPECT_THROW(list.Insert(3, Variant(1)), ScriptError);
    EXPECT_THROW(list.Delete(2), ScriptError);
    delete kept;
}

TEST(ClassLibrary, CollectionsSkipItemsFreedElsewhere)
{
    auto* collection = new TCollection;
    TCollectionItem* first = collection->Add(std::make_unique<TCollectionItem>());
    collection->Add(std::make_unique<TCollectionItem>());
    delete first; // a script freed the item itself
    EXPECT_THROW(collection->Items(0), ScriptError);
    EXPECT_NE(collection->Items(1), nullptr);
    delete collection; // frees the second item only
}

TEST(ClassLibrary, MembersRefuseObjectsOfAnotherClass)
{
    fsRegisterBuiltinModules();
    TfsScript* g = fsGlobalUnit();
    TfsClassVariable* strings = g->FindClass(QStringLiteral("TStringList"));
    ASSERT_NE(strings, nullptr);
    auto* add = static_cast<TfsMethodHelper*>(strings->FindMember(QStringLiteral("Add")));
    auto* count = static_cast<TfsPropertyHelper*>(strings->FindMember(QStringLiteral("Count")));
    ASSERT_NE(add, nullptr);
    ASSERT_NE(count, nullptr);
    auto refused = [](auto call) {
        try {
            call();
        } catch (const ScriptError& e) {
            return e.className() == QStringLiteral("EInvalidCast");
        }
        return false;
    };
    TList notAList;
    TStringList list;
    Variant args[1] = {Variant(QStringLiteral("x"))};
    // Before and after a string list was accepted (the accepted class is remembered): other objects and
    // nil are still refused, by methods and properties alike.
    for (int round = 0; round < 2; ++round) {
        EXPECT_TRUE(refused([&] { add->Call(&notAList, args); })) << round;
        EXPECT_TRUE(refused([&] { add->Call(nullptr, args); })) << round;
        EXPECT_TRUE(refused([&] { count->Read(&notAList); })) << round;
        EXPECT_EQ(add->Call(&list, args).toInt(), round);
        EXPECT_EQ(count->Read(&list).toInt(), round + 1);
    }
    EXPECT_EQ(list.strings(0), QStringLiteral("x"));
}

// A variable whose class is known when the script is built but that holds an object of another class when
// it runs: the member refuses the object instead of treating it as the class it expects.
TEST(ClassLibrary, StaticallyBoundMembersRefuseAnotherClassAtRunTime)
{
    fsRegisterBuiltinModules();
    for (const char* member : {"x.Add('a')", "n := x.Count", "x.Text := 'a'"}) {
        TfsScript script;
        script.SetParent(fsGlobalUnit());
        script.Lines = QStringList{QStringLiteral("var x: TStringList; o: TObject; n: Integer;"),
                                   QStringLiteral("begin"),
                                   QStringLiteral("  o := TList.Create;"),
                                   QStringLiteral("  x := TStringList(o);"),
                                   QStringLiteral("  n := 0;"),
                                   QString::fromLatin1(member) + u';',
                                   QStringLiteral("end.")};
        ASSERT_TRUE(script.Compile()) << member << ": " << script.ErrorMsg.toStdString();
        try {
            script.Execute();
            ADD_FAILURE() << member;
        } catch (const ScriptError& e) {
            EXPECT_EQ(e.className(), QStringLiteral("EInvalidCast")) << member;
            EXPECT_EQ(script.RunErrorPos, QStringLiteral("6:1")) << member;
        }
        delete script.variable(QStringLiteral("x")).toObject();
    }
}

} // namespace
} // namespace ormivex
