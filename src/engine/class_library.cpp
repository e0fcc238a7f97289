// The class library module: the C++ lists and streams, and their registration for scripts.
#include "engine/class_library.h"

#include "platform/atomic_file.h"

#include <QBuffer>
#include <QSaveFile>

#include "engine/exec.h"
#include "engine/string_list.h"
#include "engine/xml.h"

namespace ormivex {

namespace {

// Type test installed as a member's InstanceCheck. It is true when o's dynamic type is T or
// derives from T. A null o gives false, because dynamic_cast of a null pointer yields null.
template <typename T>
bool isInstance(const TObject* o)
{
    return dynamic_cast<const T*>(o) != nullptr;
}

// The instance a member handler works on. The engine has checked its class already (see instancesOf): a
// member reached through a wrongly typed variable raises a script error before the handler runs.
template <typename T>
T& self(TObject* instance)
{
    // Nothing is checked here. The cast relies on the InstanceCheck that instancesOf installed, so
    // a handler whose member has no such check must only ever be reached with a real T.
    return static_cast<T&>(*instance);
}

// The members a class block added from `first` on (its constructors aside) take their instance as a T.
template <typename T>
void instancesOf(TfsClassVariable* c, int first)
{
    // classOf can come back null, and then there is nothing to mark.
    if (!c)
        return;
    // Only members from `first` to the current end are touched. Members that an earlier block
    // added to the same class keep their own checks.
    for (int i = first; i < c->MemberCount(); ++i) {
        TfsCustomHelper* m = c->Members(i);
        // Constructor handlers ignore their instance argument (they build a new object), so
        // testing it against T would have nothing to check.
        if (m->Kind() == TfsItemKind::Method && static_cast<TfsMethodHelper*>(m)->IsConstructor)
            continue;
        // Every member of the block gets the same type test, this instantiation of isInstance. A
        // member reached with an object of another class then fails in the engine before its
        // lambda casts.
        m->InstanceCheck = &isInstance<T>;
    }
}

// An object argument that must be given and be of the class.
template <typename T>
T& argObject(const Variant& v)
{
    // A missing object and an object of the wrong class raise different script errors.
    // EAccessViolation comes first, for nil.
    TObject* o = v.toObject();
    if (!o)
        throw ScriptError(QStringLiteral("Access violation: the object is nil"), QStringLiteral("EAccessViolation"));
    // dynamic_cast accepts subclasses, so a TMemoryStream or TFileStream passes where
    // argObject<TStream> is asked for.
    T* t = dynamic_cast<T*>(o);
    if (!t)
        throw ScriptError(QStringLiteral("Invalid class typecast"), QStringLiteral("EInvalidCast"));
    return *t;
}

// A null pointer becomes the integer Variant 0, not an empty Variant. Getters that may find no
// object all return through here.
Variant objectValue(TObject* o)
{
    return o ? Variant(o) : Variant(0);
}

// Documents created by scripts, so that freeing a document's root item can be refused (the document
// frees its root itself).
std::vector<ObjectRef>& scriptDocuments()
{
    // The list lives in the interpreter, so every script run through it shares the same record of
    // documents.
    return fsInterpreter().Documents;
}

// Scripts create documents only through here, so each one is recorded before the script sees it.
TfsXMLDocument* newDocument()
{
    auto& docs = scriptDocuments();
    // Entries whose ObjectRef no longer yields an object are dropped on each creation. The list
    // then holds dead entries only until the next document is made.
    std::erase_if(docs, [](const ObjectRef& r) { return !r.get(); });
    auto* doc = new TfsXMLDocument;
    // The ObjectRef keeps a reference for the list; the raw pointer goes back to the constructor
    // handler.
    docs.emplace_back(doc);
    return doc;
}

// Linear scan over the recorded documents, comparing each document's Root() with o by address.
bool isDocumentRoot(const TObject* o)
{
    // Entries are treated as documents without a type test, as newDocument is what stores them. An
    // entry that has been freed yields null and is skipped.
    for (const ObjectRef& r : scriptDocuments())
        if (auto* doc = static_cast<TfsXMLDocument*>(r.get()); doc && doc->Root() == o)
            return true;
    return false;
}

// An item moved under another must not be one of its ancestors nor a document's root.
void checkNewChild(TfsXMLItem& parent, TfsXMLItem& child)
{
    // The walk starts at the parent itself, then goes up through Parent(). If child is met, it is
    // the parent or one of its ancestors, and attaching it would close a loop. Example: A holds B.
    // B.AddItem(A) visits B, then A, and fails. A.AddItem(A) fails at the first step.
    for (TfsXMLItem* p = &parent; p; p = p->Parent())
        if (p == &child)
            throw ScriptError(QStringLiteral("An item cannot become its own child"),
                              QStringLiteral("EInvalidOperation"));
    // A document frees its root itself, so a root hung under another item would be owned twice.
    if (isDocumentRoot(&child))
        throw ScriptError(QStringLiteral("The root item of a document cannot be moved"),
                          QStringLiteral("EInvalidOperation"));
}

using Args = TfsCallArgs;

// Adapts a plain (instance, args) lambda to the engine's call signature. The class variable and
// the member name are dropped, since these handlers never need them.
template <typename F>
TfsCallMethod method(F f)
{
    return [f](TObject* instance, TfsClassVariable*, const QString&, Args a) -> Variant { return f(instance, a); };
}

// A property from a getter and an optional setter over the instance.
template <typename G>
TfsGetValueEvent getter(G g)
{
    // The getter sees only the instance; the property name and class variable are discarded.
    return [g](TObject* instance, TfsClassVariable*, const QString&) -> Variant { return g(instance); };
}

// Setter counterpart of getter: the value passed by the engine goes straight to the lambda
// together with the instance.
template <typename S>
TfsSetValueEvent setter(S s)
{
    return [s](TObject* instance, TfsClassVariable*, const QString&, const Variant& v) { s(instance, v); };
}

// An indexed property served by one handler: `set` tells a write (the value is the last argument).
template <typename F>
TfsCallMethod indexed(F f)
{
    // Reads and writes of one indexed property share this handler. A write arrives under a name
    // ending in ".SET", and its value is the last argument. With one index, that is a[1].
    return [f](TObject* instance, TfsClassVariable*, const QString& name, Args a) -> Variant {
        return f(instance, a, name.endsWith(QLatin1String(".SET")));
    };
}

// Example: 3 bytes are padded to 4 and give a 2-character string. The characters take the bytes in
// memory order, so the pad byte shares the last character with the odd byte.
QString streamString(const QByteArray& bytes)
{
    // Bytes land in the string's two-byte characters; an odd last byte fills the low half of one more.
    QByteArray even = bytes;
    if (even.size() % 2)
        even.append('\0');
    // reinterpret_cast reads the byte array as QChar units. This is why the length must be even
    // before the cast.
    return QString(reinterpret_cast<const QChar*>(even.constData()), even.size() / 2);
}

} // namespace

// --- C++ classes ---

TCollectionItem* TCollection::Items(int index) const
{
    // Valid indexes run from 0 to Count()-1. Anything else raises the shared list index error
    // before items_ is touched.
    if (index < 0 || index >= Count())
        throw listIndexError(index);
    // Items are kept as ObjectRef. An entry whose object has gone yields null and is reported as a
    // freed object rather than returned.
    TCollectionItem* item = static_cast<TCollectionItem*>(items_[size_t(index)].get());
    if (!item)
        throw ScriptError(QStringLiteral("Access violation: the object has been freed"),
                          QStringLiteral("EAccessViolation"));
    return item;
}

// The collection takes ownership: the pointer leaves the unique_ptr into an ObjectRef and is
// deleted later by Clear. The returned pointer is the stored item, for the caller to fill in.
TCollectionItem* TCollection::Add(std::unique_ptr<TCollectionItem> item)
{
    items_.emplace_back(item.release());
    return static_cast<TCollectionItem*>(items_.back().get());
}

void TCollection::Clear()
{
    // items_ is emptied by a swap before anything is deleted. Code run from an item's destructor
    // then sees an empty collection, not a half-cleared one.
    std::vector<ObjectRef> items;
    items.swap(items_);
    // Entries whose object is already gone give null here, and deleting null does nothing.
    for (const ObjectRef& item : items)
        delete item.get();
}

// Shared bound check for reads, writes and deletes. It allows only existing positions, 0 to
// Count()-1.
void TList::check(int index) const
{
    if (index < 0 || index >= Count())
        throw listIndexError(index);
}

// The returned reference points into the vector. It stays valid only until the next Add, Insert or
// Delete reallocates or shifts the items.
const Variant& TList::Items(int index) const
{
    check(index);
    return items_[size_t(index)];
}

void TList::SetItems(int index, const Variant& value)
{
    check(index);
    items_[size_t(index)] = value;
}

// Returns the position of the new last item. For an empty list that is 0.
int TList::Add(const Variant& item)
{
    items_.push_back(item);
    return Count() - 1;
}

void TList::Insert(int index, const Variant& item)
{
    // Insert accepts index == Count(), which appends. With 3 items, Insert(3, x) puts x at
    // position 3, while Insert(4, x) raises.
    if (index < 0 || index > Count())
        throw listIndexError(index);
    items_.insert(items_.begin() + index, item);
}

void TList::Delete(int index)
{
    check(index);
    items_.erase(items_.begin() + index);
}

// Returns the first match or -1. Objects match only by identity: both sides must be objects and be
// the same non-null object. An object never equals a non-object.
int TList::IndexOf(const Variant& item) const
{
    for (size_t i = 0; i < items_.size(); ++i) {
        const Variant& v = items_[i];
        if (v.isObject() || item.isObject()) {
            if (v.isObject() && item.isObject() && v.objectOrNull() == item.objectOrNull() && v.objectOrNull())
                return int(i);
        } else if (v.same(item) || (v.isNumber() && item.isNumber() && varEquals(v, item))) {
            return int(i);
        }
    }
    return -1;
}

// Only the first occurrence is deleted. The result is its former index, or -1 when nothing matched
// and the list is unchanged.
int TList::Remove(const Variant& item)
{
    const int i = IndexOf(item);
    if (i >= 0)
        Delete(i);
    return i;
}

// Origin 1 counts from the current position and 2 from the size. Any other origin, 0 included,
// counts from the start. Example: size 100, Seek(-10, 2) moves to 90.
qint64 TStream::Seek(qint64 offset, int origin)
{
    qint64 base = 0;
    if (origin == 1)
        base = Position();
    else if (origin == 2)
        base = Size();
    SetPosition(base + offset);
    // The position is read back after SetPosition, so any clamping a stream applies shows in the
    // result. A file stream turns negative positions into 0.
    return Position();
}

qint64 TStream::CopyFrom(TStream& source, qint64 count)
{
    // A count of 0 copies the whole source. The source is rewound first, whatever its position
    // was.
    if (count == 0) {
        source.SetPosition(0);
        count = source.Size();
    }
    qint64 done = 0;
    // The copy runs in 64 KiB chunks through a buffer on the stack.
    char buffer[65536];
    while (done < count) {
        // Each pass asks for at most the buffer size or what is still owed. Example: count 70000
        // is copied as 65536 bytes, then 4464.
        const qint64 n = source.Read(buffer, std::min<qint64>(sizeof buffer, count - done));
        // A read returning nothing before count is reached raises EReadError. A count larger than
        // the bytes left fails this way, after the earlier chunks have already been written.
        if (n <= 0)
            throw ScriptError(QStringLiteral("Stream read error"), QStringLiteral("EReadError"));
        // A short write raises EWriteError rather than being retried. A negative count skips the
        // loop and returns 0.
        if (Write(buffer, n) != n)
            throw ScriptError(QStringLiteral("Stream write error"), QStringLiteral("EWriteError"));
        done += n;
    }
    return done;
}

// Reads everything from the current position to Size(). The stream ends up wherever that read
// stopped.
QByteArray TStream::ReadRest()
{
    QByteArray out;
    const qint64 rest = Size() - Position();
    // At or past the end, the result is empty and nothing is read.
    if (rest <= 0)
        return out;
    out.resize(rest);
    // The buffer is cut back to what Read actually delivered, which may be less than asked.
    out.resize(Read(out.data(), rest));
    return out;
}

qint64 TMemoryStream::Read(char* buffer, qint64 count)
{
    // n is the number of bytes left after pos_, held between 0 and count. A negative count or a
    // position past the end reads nothing. Example: size 10, position 8, count 5 gives 2.
    const qint64 n = std::clamp<qint64>(data_.size() - pos_, 0, std::max<qint64>(count, 0));
    if (n > 0)
        std::memcpy(buffer, data_.constData() + pos_, size_t(n));
    // The position moves by exactly what was copied, so it never passes the end through a read.
    pos_ += n;
    return n;
}

qint64 TMemoryStream::Write(const char* buffer, qint64 count)
{
    // A zero or negative count writes nothing and reports 0.
    if (count <= 0)
        return 0;
    // A memory stream stays well below what the process can hold.
    if (pos_ + count > (qint64(1) << 30))
        throw ScriptError(QStringLiteral("Out of memory while expanding memory stream"),
                          QStringLiteral("EStreamError"));
    // Writing past the end grows the data, and any gap is filled with zero bytes. Example: size 4,
    // position 10, writing 2 bytes gives size 12 with bytes 4 to 9 zero.
    if (pos_ + count > data_.size())
        data_.resize(pos_ + count, '\0');
    std::memcpy(data_.data() + pos_, buffer, size_t(count));
    pos_ += count;
    return count;
}

// Both the data and the position are reset, so the next Write starts at 0.
void TMemoryStream::Clear()
{
    data_.clear();
    pos_ = 0;
}

// The source is always read from its start, whatever its position, and is left where that read
// stopped. This stream's own position goes back to 0.
void TMemoryStream::LoadFromStream(TStream& stream)
{
    stream.SetPosition(0);
    data_ = stream.ReadRest();
    pos_ = 0;
}

// The file stream exists only for this call, and the file is opened read-only.
void TMemoryStream::LoadFromFile(const QString& fileName)
{
    TFileStream file(fileName, fmOpenRead);
    LoadFromStream(file);
}

// The whole content is written, whatever this stream's position is, at the target's current
// position. The target's position moves forward.
void TMemoryStream::SaveToStream(TStream& stream) const
{
    stream.WriteBytes(data_);
}

// The file receives the whole content through writeFileAtomically. A failure raises a create error
// carrying the message that call reported.
void TMemoryStream::SaveToFile(const QString& fileName) const
{
    requireFileName(fileName, true);
    QString error;
    if (!writeFileAtomically(fileName, data_, &error))
        throw fileCreateError(fileName, error);
}

// fmCreate opens read-write with truncation, so an existing file is emptied.
TFileStream::TFileStream(const QString& fileName, int mode) : file_(fileName)
{
    requireFileName(fileName, mode == fmCreate);
    if (mode == fmCreate) {
        if (!file_.open(QIODevice::ReadWrite | QIODevice::Truncate))
            throw fileCreateError(fileName, file_.errorString());
        return;
    }
    // Opening for writing alone would empty the file; it is opened read-write and reads are refused.
    QIODevice::OpenMode open = QIODevice::ReadOnly;
    // Only the low two bits of the mode choose access. The share flags registered as 16, 32 and 64
    // lie above them and do not change how the file is opened.
    writeOnly_ = (mode & 3) == fmOpenWrite;
    // Write modes require the file to exist (ExistingOnly), so they never create one. Any other
    // access value opens read-only.
    if ((mode & 3) == fmOpenWrite || (mode & 3) == fmOpenReadWrite)
        open = QIODevice::ReadWrite | QIODevice::ExistingOnly;
    if (!file_.open(open))
        throw fileOpenError(fileName, file_.errorString());
}

// A write-only stream reports 0 bytes for every read. CopyFrom and ReadRest see that as no data.
qint64 TFileStream::Read(char* buffer, qint64 count)
{
    if (writeOnly_)
        return 0;
    // A failed file read (a negative result) and a non-positive count both come back as 0.
    return count > 0 ? std::max<qint64>(file_.read(buffer, count), 0) : 0;
}

qint64 TFileStream::Write(const char* buffer, qint64 count)
{
    // A failed write is reported as 0 bytes written. CopyFrom turns that into EWriteError.
    return count > 0 ? std::max<qint64>(file_.write(buffer, count), 0) : 0;
}

void TFileStream::SetPosition(qint64 position)
{
    // Negative positions are moved to 0. Whether the seek succeeded is not checked, so callers
    // read Position() back.
    file_.seek(std::max<qint64>(position, 0));
}

// --- registration ---

TfsClassesFunctions::TfsClassesFunctions(TfsScript* s) : TfsRTTIModule(s)
{
    // Scripts see the open modes under the names used by TFileStream.Create.
    s->AddConst(QStringLiteral("fmCreate"), QStringLiteral("Integer"), Variant(fmCreate));
    s->AddConst(QStringLiteral("fmOpenRead"), QStringLiteral("Integer"), Variant(fmOpenRead));
    s->AddConst(QStringLiteral("fmOpenWrite"), QStringLiteral("Integer"), Variant(fmOpenWrite));
    s->AddConst(QStringLiteral("fmOpenReadWrite"), QStringLiteral("Integer"), Variant(fmOpenReadWrite));
    // The share values are registered for scripts but only matter as bits the stream constructor
    // masks away.
    s->AddConst(QStringLiteral("fmShareExclusive"), QStringLiteral("Integer"), Variant(16));
    s->AddConst(QStringLiteral("fmShareDenyWrite"), QStringLiteral("Integer"), Variant(32));
    s->AddConst(QStringLiteral("fmShareDenyNone"), QStringLiteral("Integer"), Variant(64));
    // The origin values 0, 1 and 2 are the ones TStream::Seek tells apart.
    s->AddConst(QStringLiteral("soFromBeginning"), QStringLiteral("Integer"), Variant(0));
    s->AddConst(QStringLiteral("soFromCurrent"), QStringLiteral("Integer"), Variant(1));
    s->AddConst(QStringLiteral("soFromEnd"), QStringLiteral("Integer"), Variant(2));
    // Enum members take ordinals in the order listed. The TStringList.Duplicates setter relies on
    // dupIgnore..dupError being 0..2.
    s->AddEnum(QStringLiteral("TDuplicates"), QStringLiteral("dupIgnore, dupAccept, dupError"));
    s->AddEnum(QStringLiteral("TPrinterOrientation"), QStringLiteral("poPortrait, poLandscape"));

    // Each class gets its own constructor, so "TStringList.Create" creates a string list even though the
    // ancestor declares Create too.
    auto classOf = [s](const char* name, const char* ancestor) {
        // When AddClass gives null, FindClass fetches a class by that name so members can still be
        // added. The result can still be null, which is why every block checks c.
        TfsClassVariable* c = s->AddClass(QString::fromLatin1(name), QString::fromLatin1(ancestor));
        if (!c)
            c = s->FindClass(QString::fromLatin1(name));
        return c;
    };
    // Where a class block's members start (see instancesOf).
    int first = 0;
    // begin records the member count before a block adds anything. The block's later instancesOf
    // call then covers exactly the members added since.
    auto begin = [&first](TfsClassVariable* c) {
        first = c ? c->MemberCount() : 0;
        return c;
    };
    // Each constructor ignores the instance it is called on and returns a fresh object made by
    // `make`, wrapped as an object Variant.
    auto constructor = [](TfsClassVariable* c, auto make) {
        if (c)
            c->AddConstructor(QStringLiteral("constructor Create"),
                              [make](TObject*, TfsClassVariable*, const QString&, Args) { return Variant(make()); });
    };

    // TObject
    TfsClassVariable* c = classOf("TObject", "");
    // The TObject block neither calls begin nor instancesOf, so Free and ClassName get no instance
    // check and take any object.
    if (c) {
        constructor(c, [] { return new TObject; });
        c->AddMethod(QStringLiteral("procedure Free"), method([](TObject* o, Args) {
                         // Freeing a document root is refused, since the document deletes its root
                         // itself. Any other object is deleted at once.
                         if (isDocumentRoot(o))
                             throw ScriptError(QStringLiteral("The root item of a document cannot be freed"),
                                               QStringLiteral("EInvalidOperation"));
                         delete o;
                         return Variant();
                     }));
        // A null instance still answers, with "TObject".
        c->AddMethod(QStringLiteral("function ClassName: String"),
                     method([](TObject* o, Args) { return Variant(o ? o->className() : QStringLiteral("TObject")); }));
    }

    // TPersistent
    c = classOf("TPersistent", "TObject");
    // TPersistent also gets no instance check. Assign works out the target's kind itself.
    constructor(c, [] { return new TPersistent; });
    if (c)
        c->AddMethod(QStringLiteral("procedure Assign(Source: TPersistent)"), method([](TObject* o, Args a) {
                         // The target's dynamic type picks the copy. String lists take a string
                         // list, and XML items take an XML item. A source of the wrong family
                         // raises EInvalidCast through argObject, and a nil source raises
                         // EAccessViolation.
                         TObject* source = a[0].toObject();
                         if (auto* list = dynamic_cast<TStrings*>(o)) {
                             list->assign(argObject<TStrings>(a[0]));
                             return Variant();
                         }
                         if (auto* item = dynamic_cast<TfsXMLItem*>(o)) {
                             item->Assign(argObject<TfsXMLItem>(a[0]));
                             return Variant();
                         }
                         // Targets of any other class raise EConvertError naming both classes,
                         // with "nil" for a missing source.
                         throw ScriptError(
                             QStringLiteral("Cannot assign a %1 to a %2")
                                 .arg(source ? source->className() : QStringLiteral("nil"), o->className()),
                             QStringLiteral("EConvertError"));
                     }));

    // TCollectionItem, TCollection
    constructor(classOf("TCollectionItem", "TPersistent"), [] { return new TCollectionItem; });
    c = begin(classOf("TCollection", "TPersistent"));
    constructor(c, [] { return new TCollection; });
    if (c) {
        c->AddMethod(QStringLiteral("procedure Clear"), method([](TObject* o, Args) {
                         self<TCollection>(o).Clear();
                         return Variant();
                     }));
        c->AddProperty(QStringLiteral("Count"), QStringLiteral("Integer"),
                       getter([](TObject* o) { return Variant(self<TCollection>(o).Count()); }));
        // The handler ignores the write flag and always reads. Collection.Items raises for a bad
        // index or a freed item.
        c->AddDefaultProperty(
            QStringLiteral("Items"), QStringLiteral("Integer"), QStringLiteral("TCollectionItem"),
            indexed([](TObject* o, Args a, bool) { return objectValue(self<TCollection>(o).Items(a[0].toInt())); }),
            true);
    }

    // Marks Clear, Count and Items, the members added since begin, with the TCollection type test.
    instancesOf<TCollection>(c, first);

    // TList
    c = begin(classOf("TList", "TObject"));
    constructor(c, [] { return new TList; });
    if (c) {
        // The argument is stored as given, so any value, not only an object, can go into the list.
        c->AddMethod(QStringLiteral("function Add(Item: TObject): Integer"),
                     method([](TObject* o, Args a) { return Variant(self<TList>(o).Add(a[0])); }));
        c->AddMethod(QStringLiteral("procedure Clear"), method([](TObject* o, Args) {
                         self<TList>(o).Clear();
                         return Variant();
                     }));
        c->AddMethod(QStringLiteral("procedure Delete(Index: Integer)"), method([](TObject* o, Args a) {
                         self<TList>(o).Delete(a[0].toInt());
                         return Variant();
                     }));
        c->AddMethod(QStringLiteral("function IndexOf(Item: TObject): Integer"),
                     method([](TObject* o, Args a) { return Variant(self<TList>(o).IndexOf(a[0])); }));
        c->AddMethod(QStringLiteral("procedure Insert(Index: Integer; Item: TObject)"), method([](TObject* o, Args a) {
                         self<TList>(o).Insert(a[0].toInt(), a[1]);
                         return Variant();
                     }));
        c->AddMethod(QStringLiteral("function Remove(Item: TObject): Integer"),
                     method([](TObject* o, Args a) { return Variant(self<TList>(o).Remove(a[0])); }));
        c->AddProperty(QStringLiteral("Count"), QStringLiteral("Integer"),
                       getter([](TObject* o) { return Variant(self<TList>(o).Count()); }));
        // A write reaches SetItems with the index in a[0] and the value in a[1]. Both paths raise
        // for an index outside 0 to Count()-1.
        c->AddDefaultProperty(QStringLiteral("Items"), QStringLiteral("Integer"), QStringLiteral("TObject"),
                              indexed([](TObject* o, Args a, bool set) -> Variant {
                                  TList& list = self<TList>(o);
                                  if (set) {
                                      list.SetItems(a[0].toInt(), a[1]);
                                      return Variant();
                                  }
                                  return list.Items(a[0].toInt());
                              }));
    }

    instancesOf<TList>(c, first);

    // TStrings, TStringList
    c = begin(classOf("TStrings", "TPersistent"));
    // TStrings.Create builds a TStringList, so scripts always get a concrete list.
    constructor(c, [] { return new TStringList; });
    if (c) {
        c->AddMethod(QStringLiteral("function Add(const S: string): Integer"),
                     method([](TObject* o, Args a) { return Variant(self<TStrings>(o).add(a[0].toText())); }));
        c->AddMethod(QStringLiteral("function AddObject(const S: string; AObject: TObject): Integer"),
                     method([](TObject* o, Args a) {
                         return Variant(self<TStrings>(o).addObject(a[0].toText(), a[1].toObject()));
                     }));
        c->AddMethod(QStringLiteral("procedure Clear"), method([](TObject* o, Args) {
                         self<TStrings>(o).clear();
                         return Variant();
                     }));
        c->AddMethod(QStringLiteral("procedure Delete(Index: Integer)"), method([](TObject* o, Args a) {
                         TStrings& list = self<TStrings>(o);
                         const int i = a[0].toInt();
                         // strings(i) is called for its index check before deleteAt runs, so
                         // deleteAt only sees indexes that exist.
                         list.strings(i); // checks the index
                         list.deleteAt(i);
                         return Variant();
                     }));
        c->AddMethod(QStringLiteral("function IndexOf(const S: string): Integer"),
                     method([](TObject* o, Args a) { return Variant(self<TStrings>(o).indexOf(a[0].toText())); }));
        c->AddMethod(QStringLiteral("function IndexOfName(const Name: string): Integer"),
                     method([](TObject* o, Args a) { return Variant(self<TStrings>(o).indexOfName(a[0].toText())); }));
        c->AddMethod(
            QStringLiteral("function IndexOfObject(AObject: TObject): Integer"),
            method([](TObject* o, Args a) { return Variant(self<TStrings>(o).indexOfObject(a[0].objectOrNull())); }));
        c->AddMethod(QStringLiteral("procedure Insert(Index: Integer; const S: string)"),
                     method([](TObject* o, Args a) {
                         self<TStrings>(o).insert(a[0].toInt(), a[1].toText());
                         return Variant();
                     }));
        c->AddMethod(QStringLiteral("procedure InsertObject(Index: Integer; const S: string; AObject: TObject)"),
                     method([](TObject* o, Args a) {
                         self<TStrings>(o).insertObject(a[0].toInt(), a[1].toText(), a[2].toObject());
                         return Variant();
                     }));
        c->AddMethod(QStringLiteral("procedure LoadFromFile(const FileName: string)"), method([](TObject* o, Args a) {
                         self<TStrings>(o).loadFromFile(a[0].toText());
                         return Variant();
                     }));
        // The list is loaded from the stream's current position to its end, not from the stream's
        // start.
        c->AddMethod(QStringLiteral("procedure LoadFromStream(Stream: TStream)"), method([](TObject* o, Args a) {
                         self<TStrings>(o).loadFromBytes(argObject<TStream>(a[0]).ReadRest());
                         return Variant();
                     }));
        c->AddMethod(QStringLiteral("procedure SaveToFile(const FileName: string)"), method([](TObject* o, Args a) {
                         self<TStrings>(o).saveToFile(a[0].toText());
                         return Variant();
                     }));
        c->AddMethod(QStringLiteral("procedure Move(CurIndex, NewIndex: Integer)"), method([](TObject* o, Args a) {
                         self<TStrings>(o).move(a[0].toInt(), a[1].toInt());
                         return Variant();
                     }));
        // The bytes use the list's own encoding and go to the stream's current position.
        c->AddMethod(QStringLiteral("procedure SaveToStream(Stream: TStream)"), method([](TObject* o, Args a) {
                         TStrings& list = self<TStrings>(o);
                         argObject<TStream>(a[0]).WriteBytes(list.toBytes(list.encoding()));
                         return Variant();
                     }));
        c->AddProperty(QStringLiteral("CommaText"), QStringLiteral("string"),
                       getter([](TObject* o) { return Variant(self<TStrings>(o).commaText()); }),
                       setter([](TObject* o, const Variant& v) { self<TStrings>(o).setCommaText(v.toText()); }));
        c->AddProperty(QStringLiteral("Count"), QStringLiteral("Integer"),
                       getter([](TObject* o) { return Variant(self<TStrings>(o).count()); }));
        // The handler ignores the write flag and always reads the name at the given index.
        c->AddIndexProperty(
            QStringLiteral("Names"), QStringLiteral("Integer"), QStringLiteral("string"),
            indexed([](TObject* o, Args a, bool) { return Variant(self<TStrings>(o).names(a[0].toInt())); }), true);
        // Objects are read and written by index. Reads return 0 where no object is held, through
        // objectValue.
        c->AddIndexProperty(QStringLiteral("Objects"), QStringLiteral("Integer"), QStringLiteral("TObject"),
                            indexed([](TObject* o, Args a, bool set) -> Variant {
                                TStrings& list = self<TStrings>(o);
                                if (set) {
                                    list.setObjects(a[0].toInt(), a[1].toObject());
                                    return Variant();
                                }
                                return objectValue(list.objects(a[0].toInt()));
                            }));
        // Values is keyed by a string name, not a position, so the index argument is text.
        c->AddIndexProperty(QStringLiteral("Values"), QStringLiteral("String"), QStringLiteral("string"),
                            indexed([](TObject* o, Args a, bool set) -> Variant {
                                TStrings& list = self<TStrings>(o);
                                if (set) {
                                    list.setValue(a[0].toText(), a[1].toText());
                                    return Variant();
                                }
                                return Variant(list.value(a[0].toText()));
                            }));
        // Strings is the default property, so list[i] in a script reads or writes through this
        // handler.
        c->AddDefaultProperty(QStringLiteral("Strings"), QStringLiteral("Integer"), QStringLiteral("string"),
                              indexed([](TObject* o, Args a, bool set) -> Variant {
                                  TStrings& list = self<TStrings>(o);
                                  if (set) {
                                      list.setStrings(a[0].toInt(), a[1].toText());
                                      return Variant();
                                  }
                                  return Variant(list.strings(a[0].toInt()));
                              }));
        c->AddProperty(QStringLiteral("Text"), QStringLiteral("string"),
                       getter([](TObject* o) { return Variant(self<TStrings>(o).text()); }),
                       setter([](TObject* o, const Variant& v) { self<TStrings>(o).setText(v.toText()); }));
    }
    instancesOf<TStrings>(c, first);
    c = begin(classOf("TStringList", "TStrings"));
    constructor(c, [] { return new TStringList; });
    if (c) {
        // Find's result index is written back into the script's var argument through a[1]. It
        // starts at 0 and keeps whatever find left in it.
        c->AddMethod(QStringLiteral("function Find(s: String; var Index: Integer): Boolean"),
                     method([](TObject* o, Args a) {
                         int index = 0;
                         const bool found = self<TStringList>(o).find(a[0].toText(), index);
                         a[1] = Variant(index);
                         return Variant(found);
                     }));
        c->AddMethod(QStringLiteral("procedure Sort"), method([](TObject* o, Args) {
                         self<TStringList>(o).sort();
                         return Variant();
                     }));
        c->AddProperty(QStringLiteral("Duplicates"), QStringLiteral("TDuplicates"),
                       getter([](TObject* o) { return Variant(int(self<TStringList>(o).duplicates())); }),
                       setter([](TObject* o, const Variant& v) {
                           const int d = v.toInt();
                           if (d < 0 || d > 2)
                               throw ScriptError(QStringLiteral("Range check error"), QStringLiteral("ERangeError"));
                           self<TStringList>(o).setDuplicates(Duplicates(d));
                       }));
        c->AddProperty(QStringLiteral("Sorted"), QStringLiteral("Boolean"),
                       getter([](TObject* o) { return Variant(self<TStringList>(o).sorted()); }),
                       setter([](TObject* o, const Variant& v) { self<TStringList>(o).setSorted(v.toBool()); }));
    }

    // Marks Find, Sort, Duplicates and Sorted with the TStringList type test. The TStrings members
    // keep theirs.
    instancesOf<TStringList>(c, first);

    // TStream, TFileStream, TMemoryStream
    c = begin(classOf("TStream", "TObject"));
    // TStream.Create builds a TMemoryStream, so a plain stream made in a script holds its data in
    // memory.
    constructor(c, [] { return new TMemoryStream; });
    if (c) {
        c->AddMethod(QStringLiteral("function Read(var Buffer: string; Count: Longint): Longint"),
                     method([](TObject* o, Args a) {
                         // A negative count reads nothing. The buffer is cut to the bytes left,
                         // e.g. size 10, position 7 and count 5 give 3 bytes.
                         const qint64 count = std::max<qint64>(a[1].toInt64(), 0);
                         TStream& st = self<TStream>(o);
                         QByteArray bytes(std::min<qint64>(count, std::max<qint64>(st.Size() - st.Position(), 0)),
                                          '\0');
                         bytes.resize(st.Read(bytes.data(), bytes.size()));
                         // The bytes are packed two to a character, so 3 bytes give a 2-character
                         // string. The result is the byte count, here 3, not the string length.
                         a[0] = Variant(streamString(bytes));
                         return Variant(int(bytes.size()));
                     }));
        c->AddMethod(
            QStringLiteral("function Write(Buffer: string; Count: Longint): Longint"), method([](TObject* o, Args a) {
                const QString text = a[0].toText();
                // Count is in bytes and limited to the text's bytes, two per character. For "abc",
                // a count of 10 writes 6 bytes, and a negative count writes none.
                const qint64 count = std::clamp<qint64>(a[1].toInt64(), 0, qint64(text.size()) * 2);
                return Variant(int(self<TStream>(o).Write(reinterpret_cast<const char*>(text.constData()), count)));
            }));
        // Offset and origin go to TStream::Seek, and the new position comes back narrowed to int.
        c->AddMethod(QStringLiteral("function Seek(Offset: Longint; Origin: Word): Longint"),
                     method([](TObject* o, Args a) {
                         return Variant(int(self<TStream>(o).Seek(a[0].toInt64(), a[1].toInt())));
                     }));
        // The source must be a real stream object. A count of 0 copies all of it from its start.
        c->AddMethod(QStringLiteral("function CopyFrom(Source: TStream; Count: Longint): Longint"),
                     method([](TObject* o, Args a) {
                         TStream& source = argObject<TStream>(a[0]);
                         return Variant(int(self<TStream>(o).CopyFrom(source, a[1].toInt64())));
                     }));
        // Position and Size are narrowed to int for scripts. Setting Position goes through the
        // stream's own SetPosition, clamping included.
        c->AddProperty(QStringLiteral("Position"), QStringLiteral("Longint"),
                       getter([](TObject* o) { return Variant(int(self<TStream>(o).Position())); }),
                       setter([](TObject* o, const Variant& v) { self<TStream>(o).SetPosition(v.toInt64()); }));
        c->AddProperty(QStringLiteral("Size"), QStringLiteral("Longint"),
                       getter([](TObject* o) { return Variant(int(self<TStream>(o).Size())); }));
    }
    instancesOf<TStream>(c, first);
    // TFileStream adds only a constructor, so it needs no begin or instancesOf. Opening errors
    // raise inside the TFileStream constructor, before any object reaches the script.
    c = classOf("TFileStream", "TStream");
    if (c)
        c->AddConstructor(QStringLiteral("constructor Create(Filename: String; Mode: Word)"),
                          [](TObject*, TfsClassVariable*, const QString&, Args a) {
                              return Variant(static_cast<TObject*>(new TFileStream(a[0].toText(), a[1].toInt())));
                          });
    // The memory stream's own members get their check against TMemoryStream. The TStream members
    // inherited from the block above keep the TStream check.
    c = begin(classOf("TMemoryStream", "TStream"));
    constructor(c, [] { return new TMemoryStream; });
    if (c) {
        c->AddMethod(QStringLiteral("procedure Clear"), method([](TObject* o, Args) {
                         self<TMemoryStream>(o).Clear();
                         return Variant();
                     }));
        c->AddMethod(QStringLiteral("procedure LoadFromStream(Stream: TStream)"), method([](TObject* o, Args a) {
                         self<TMemoryStream>(o).LoadFromStream(argObject<TStream>(a[0]));
                         return Variant();
                     }));
        c->AddMethod(QStringLiteral("procedure LoadFromFile(Filename: String)"), method([](TObject* o, Args a) {
                         self<TMemoryStream>(o).LoadFromFile(a[0].toText());
                         return Variant();
                     }));
        c->AddMethod(QStringLiteral("procedure SaveToStream(Stream: TStream)"), method([](TObject* o, Args a) {
                         self<TMemoryStream>(o).SaveToStream(argObject<TStream>(a[0]));
                         return Variant();
                     }));
        c->AddMethod(QStringLiteral("procedure SaveToFile(Filename: String)"), method([](TObject* o, Args a) {
                         self<TMemoryStream>(o).SaveToFile(a[0].toText());
                         return Variant();
                     }));
    }

    instancesOf<TMemoryStream>(c, first);

    // Exception and the run-time errors' classes, for `raise` and `on E: EClass do`.
    c = begin(classOf("Exception", "TObject"));
    if (c) {
        // The exception records the name of the class being built, falling back to "Exception"
        // without one. A call without arguments leaves the message empty.
        c->AddConstructor(QStringLiteral("constructor Create(const Msg: String)"), [](TObject*, TfsClassVariable* cls,
                                                                                      const QString&, Args a) {
            return Variant(static_cast<TObject*>(new TScriptException(cls ? cls->Name() : QStringLiteral("Exception"),
                                                                      a.empty() ? QString() : a[0].toText())));
        });
        // Message is read and written directly on the TScriptException, so a handler can change it
        // before raising again.
        c->AddProperty(QStringLiteral("Message"), QStringLiteral("String"),
                       getter([](TObject* o) { return Variant(self<TScriptException>(o).message); }),
                       setter([](TObject* o, const Variant& v) { self<TScriptException>(o).message = v.toText(); }));
    }
    instancesOf<TScriptException>(c, first);

    // The names include the error classes that ScriptError raises in this module, such as
    // EReadError and EInvalidCast. This lets `on E: EReadError do` match them.
    for (const char* name :
         {"EAbort", "EAccessViolation", "EConvertError", "EInvalidCast", "EInvalidOperation", "EListError",
          "EStringListError", "ERangeError", "EZeroDivide", "EOverflow", "EOutOfMemory", "EStreamError", "EFOpenError",
          "EFCreateError", "EReadError", "EWriteError", "EVariantError", "ENotSupportedException", "EOleException"}) {
        TfsClassVariable* e = classOf(name, "Exception");
        if (e)
            e->AddConstructor(QStringLiteral("constructor Create(const Msg: String)"),
                              [](TObject*, TfsClassVariable* cls, const QString&, Args a) {
                                  // cls->Name() gives the class being constructed.
                                  // EReadError.Create('x') therefore makes an exception named
                                  // EReadError, not Exception.
                                  return Variant(static_cast<TObject*>(
                                      new TScriptException(cls->Name(), a.empty() ? QString() : a[0].toText())));
                              });
    }

    // TComponent, with its published Name
    first = 0;
    c = s->AddClass(
        QStringLiteral("TComponent"), QStringLiteral("TPersistent"),
        {{QStringLiteral("Name"), fvtString, QString(), [](TObject* o) { return Variant(self<TComponent>(o).name()); },
          [](TObject* o, const Variant& v) { self<TComponent>(o).setName(v.toText()); }}});
    // Only when AddClass gives null does begin run on the found class. From there only members
    // added here get checked.
    if (!c)
        c = begin(s->FindClass(QStringLiteral("TComponent")));
    if (c) {
        c->AddConstructor(QStringLiteral("constructor Create(AOwner: TComponent)"),
                          [](TObject*, TfsClassVariable*, const QString&, Args a) {
                              // A missing argument or one that is not a TComponent gives a
                              // component with no owner, not an error.
                              TComponent* owner = a.empty() ? nullptr : dynamic_cast<TComponent*>(a[0].toObject());
                              return Variant(static_cast<TObject*>(new TComponent(owner)));
                          });
        // Owner is read-only and answers 0 when the component has none.
        c->AddProperty(QStringLiteral("Owner"), QStringLiteral("TComponent"),
                       getter([](TObject* o) { return objectValue(self<TComponent>(o).owner()); }));
    }

    instancesOf<TComponent>(c, first);

    // TfsXMLItem, TfsXMLDocument
    c = begin(classOf("TfsXMLItem", "TObject"));
    constructor(c, [] { return new TfsXMLItem; });
    if (c) {
        // The loop and root checks run before anything is attached, so a refused AddItem changes
        // nothing.
        c->AddMethod(QStringLiteral("procedure AddItem(Item: TfsXMLItem)"), method([](TObject* o, Args a) {
                         TfsXMLItem& item = self<TfsXMLItem>(o);
                         TfsXMLItem& child = argObject<TfsXMLItem>(a[0]);
                         checkNewChild(item, child);
                         item.AddItem(&child);
                         return Variant();
                     }));
        c->AddMethod(QStringLiteral("procedure Clear"), method([](TObject* o, Args) {
                         self<TfsXMLItem>(o).Clear();
                         return Variant();
                     }));
        c->AddMethod(QStringLiteral("procedure InsertItem(Index: Integer; Item: TfsXMLItem)"),
                     method([](TObject* o, Args a) {
                         TfsXMLItem& item = self<TfsXMLItem>(o);
                         TfsXMLItem& child = argObject<TfsXMLItem>(a[1]);
                         // The child is checked before the index. Then positions 0 to Count() are
                         // accepted, where Count() appends.
                         checkNewChild(item, child);
                         const int index = a[0].toInt();
                         if (index < 0 || index > item.Count())
                             throw listIndexError(index);
                         item.InsertItem(index, &child);
                         return Variant();
                     }));
        // Add creates a new child under this item and returns it.
        c->AddMethod(QStringLiteral("function Add: TfsXMLItem"),
                     method([](TObject* o, Args) { return objectValue(self<TfsXMLItem>(o).Add()); }));
        c->AddMethod(QStringLiteral("function Find(const Name: String): Integer"),
                     method([](TObject* o, Args a) { return Variant(self<TfsXMLItem>(o).Find(a[0].toText())); }));
        c->AddMethod(
            QStringLiteral("function FindItem(const Name: String): TfsXMLItem"),
            method([](TObject* o, Args a) { return objectValue(self<TfsXMLItem>(o).FindItem(a[0].toText())); }));
        c->AddMethod(QStringLiteral("function Root: TfsXMLItem"),
                     method([](TObject* o, Args) { return objectValue(self<TfsXMLItem>(o).Root()); }));
        // Data keeps a script integer as std::intptr_t and reads it back as a 64-bit integer.
        c->AddProperty(
            QStringLiteral("Data"), QStringLiteral("Integer"),
            getter([](TObject* o) { return Variant(qint64(self<TfsXMLItem>(o).Data)); }),
            setter([](TObject* o, const Variant& v) { self<TfsXMLItem>(o).Data = std::intptr_t(v.toInt64()); }));
        c->AddProperty(QStringLiteral("Count"), QStringLiteral("Integer"),
                       getter([](TObject* o) { return Variant(self<TfsXMLItem>(o).Count()); }));
        // The handler ignores the write flag, so Items only reads children by position.
        c->AddDefaultProperty(
            QStringLiteral("Items"), QStringLiteral("Integer"), QStringLiteral("TfsXMLItem"),
            indexed([](TObject* o, Args a, bool) { return objectValue(self<TfsXMLItem>(o).Items(a[0].toInt())); }),
            true);
        // Prop is keyed by a string, and writes go through SetProp with the value in a[1].
        c->AddIndexProperty(QStringLiteral("Prop"), QStringLiteral("String"), QStringLiteral("String"),
                            indexed([](TObject* o, Args a, bool set) -> Variant {
                                TfsXMLItem& item = self<TfsXMLItem>(o);
                                if (set) {
                                    item.SetProp(a[0].toText(), a[1].toText());
                                    return Variant();
                                }
                                return Variant(item.Prop(a[0].toText()));
                            }));
        c->AddProperty(QStringLiteral("Name"), QStringLiteral("String"),
                       getter([](TObject* o) { return Variant(self<TfsXMLItem>(o).Name); }),
                       setter([](TObject* o, const Variant& v) { self<TfsXMLItem>(o).Name = v.toText(); }));
        // Parent is read-only and answers 0 for an item with no parent.
        c->AddProperty(QStringLiteral("Parent"), QStringLiteral("TfsXMLItem"),
                       getter([](TObject* o) { return objectValue(self<TfsXMLItem>(o).Parent()); }));
        c->AddProperty(QStringLiteral("Text"), QStringLiteral("String"),
                       getter([](TObject* o) { return Variant(self<TfsXMLItem>(o).Text); }),
                       setter([](TObject* o, const Variant& v) { self<TfsXMLItem>(o).Text = v.toText(); }));
    }
    instancesOf<TfsXMLItem>(c, first);
    c = begin(classOf("TfsXMLDocument", "TObject"));
    // Documents are made through newDocument so each is recorded. This is what lets Free and
    // AddItem refuse to touch its root.
    constructor(c, [] { return newDocument(); });
    if (c) {
        c->AddMethod(QStringLiteral("procedure SaveToStream(Stream: TStream)"), method([](TObject* o, Args a) {
                         // The document's bytes are written at the stream's current position.
                         argObject<TStream>(a[0]).WriteBytes(self<TfsXMLDocument>(o).SaveToBytes());
                         return Variant();
                     }));
        c->AddMethod(QStringLiteral("procedure LoadFromStream(Stream: TStream)"), method([](TObject* o, Args a) {
                         // The stream is left just behind the document (more data may follow it).
                         TStream& stream = argObject<TStream>(a[0]);
                         // The read starts at the stream's current position, and everything after
                         // it is copied into memory for the parser.
                         const qint64 start = stream.Position();
                         QByteArray rest = stream.ReadRest();
                         QBuffer buffer(&rest);
                         buffer.open(QIODevice::ReadOnly);
                         struct Reposition {
                             TStream& stream;
                             QBuffer& buffer;
                             qint64 start;
                             // Runs on normal return and when loading raises. It sets the stream
                             // to the start plus what the parser consumed, e.g. start 100 and 40
                             // bytes parsed give position 140.
                             ~Reposition() { stream.SetPosition(start + buffer.pos()); }
                         } reposition{stream, buffer, start};
                         self<TfsXMLDocument>(o).LoadFromStream(buffer);
                         return Variant();
                     }));
        c->AddMethod(QStringLiteral("procedure SaveToFile(const FileName: String)"), method([](TObject* o, Args a) {
                         self<TfsXMLDocument>(o).SaveToFile(a[0].toText());
                         return Variant();
                     }));
        c->AddMethod(QStringLiteral("procedure LoadFromFile(const FileName: String)"), method([](TObject* o, Args a) {
                         self<TfsXMLDocument>(o).LoadFromFile(a[0].toText());
                         return Variant();
                     }));
        // Root is read-only. Freeing the returned item is refused by TObject.Free.
        c->AddProperty(QStringLiteral("Root"), QStringLiteral("TfsXMLItem"),
                       getter([](TObject* o) { return objectValue(self<TfsXMLDocument>(o).Root()); }));
    }
    // Marks every document member added in this block with the TfsXMLDocument type test.
    instancesOf<TfsXMLDocument>(c, first);
}

} // namespace ormivex
