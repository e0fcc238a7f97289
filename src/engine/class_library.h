// The non-visual class library scripts reach: lists, collections, streams, string lists and the XML
// classes, as C++ classes deriving from TObject, and the module (TfsClassesFunctions) that registers them
// with their members, the fm... and so... constants and the TDuplicates and TPrinterOrientation
// enumerations. Objects a script creates belong to the script; freeing one leaves every variant that
// refers to it reading as a freed object (a script error on use).
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <memory>
#include <vector>

#include "engine/object.h"
#include "engine/script.h"
#include "engine/string_list.h"
#include "engine/variant.h"

namespace ormivex {

class TPersistent : public TObject {
public:
    QString className() const override { return QStringLiteral("TPersistent"); }
};

class TCollectionItem : public TPersistent {
public:
    QString className() const override { return QStringLiteral("TCollectionItem"); }
};

// Owns its items; an item a script freed itself is skipped when the collection frees the rest.
class TCollection : public TPersistent {
public:
    ~TCollection() override { Clear(); }
    QString className() const override { return QStringLiteral("TCollection"); }
    int Count() const { return int(items_.size()); }
    TCollectionItem* Items(int index) const; // ScriptError when out of range
    TCollectionItem* Add(std::unique_ptr<TCollectionItem> item);
    void Clear();

private:
    std::vector<ObjectRef> items_;
};

// A list of values (objects or numbers); it owns none of them.
class TList : public TObject {
public:
    QString className() const override { return QStringLiteral("TList"); }
    int Count() const { return int(items_.size()); }
    const Variant& Items(int index) const;
    void SetItems(int index, const Variant& value);
    int Add(const Variant& item);
    void Insert(int index, const Variant& item);
    void Delete(int index);
    int IndexOf(const Variant& item) const;
    int Remove(const Variant& item);
    void Clear() { items_.clear(); }

private:
    void check(int index) const;
    std::vector<Variant> items_;
};

class TStream : public TObject {
public:
    QString className() const override { return QStringLiteral("TStream"); }
    // Bytes moved; fewer than asked at the end of the stream.
    virtual qint64 Read(char* buffer, qint64 count) = 0;
    virtual qint64 Write(const char* buffer, qint64 count) = 0;
    virtual qint64 Size() const = 0;
    virtual qint64 Position() const = 0;
    virtual void SetPosition(qint64 position) = 0;
    // Origin 0 from the beginning, 1 from the current position, 2 from the end; returns the new position.
    qint64 Seek(qint64 offset, int origin);
    // Copies `count` bytes from the source's position; 0 copies the whole source from its beginning.
    qint64 CopyFrom(TStream& source, qint64 count);
    // The bytes from the position to the end, leaving the position at the end.
    QByteArray ReadRest();
    void WriteBytes(const QByteArray& bytes) { Write(bytes.constData(), bytes.size()); }
};

class TMemoryStream : public TStream {
public:
    QString className() const override { return QStringLiteral("TMemoryStream"); }
    qint64 Read(char* buffer, qint64 count) override;
    qint64 Write(const char* buffer, qint64 count) override;
    qint64 Size() const override { return data_.size(); }
    qint64 Position() const override { return pos_; }
    void SetPosition(qint64 position) override { pos_ = std::max<qint64>(position, 0); }
    void Clear();
    void LoadFromStream(TStream& stream);
    void LoadFromFile(const QString& fileName);
    void SaveToStream(TStream& stream) const;
    void SaveToFile(const QString& fileName) const;
    const QByteArray& Data() const { return data_; }

private:
    QByteArray data_;
    qint64 pos_ = 0;
};

// File modes of TFileStream.
constexpr int fmCreate = 0xFFFF;
constexpr int fmOpenRead = 0;
constexpr int fmOpenWrite = 1;
constexpr int fmOpenReadWrite = 2;

class TFileStream : public TStream {
public:
    // A file that cannot be opened or created raises a script error (EFOpenError / EFCreateError).
    TFileStream(const QString& fileName, int mode);
    QString className() const override { return QStringLiteral("TFileStream"); }
    qint64 Read(char* buffer, qint64 count) override;
    qint64 Write(const char* buffer, qint64 count) override;
    qint64 Size() const override { return file_.size(); }
    qint64 Position() const override { return file_.pos(); }
    void SetPosition(qint64 position) override;

private:
    QFile file_;
    bool writeOnly_ = false;
};

// An exception object: `Exception.Create('...')` for `raise`, and the E of an `on E: Exception do`
// handler. The class name is the script class it answers as (Exception or a registered descendant).
class TScriptException : public TObject {
public:
    TScriptException(QString cls, QString message) : cls(std::move(cls)), message(std::move(message)) {}
    QString className() const override { return cls; }
    QString cls, message;
};

class TfsClassesFunctions : public TfsRTTIModule {
public:
    explicit TfsClassesFunctions(TfsScript* script);
};

} // namespace ormivex
