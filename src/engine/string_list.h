// String lists as scripts and host functions see them: TStrings, an ordered list of text lines each with an
// optional object, with name=value access, comma text and whole-text access; TStringList, which keeps the
// lines itself and adds sorting, duplicate handling and binary search. Lines compare without regard to
// case. Other list owners (memo lines, list box items) derive from TStrings and supply the five primitives.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include "engine/object.h"
#include "engine/script_error.h"

namespace ormivex {

// An invalid list operation (index out of bounds, duplicate, file that cannot be opened); the text is the
// message a script sees.
class ListError : public ScriptError {
public:
    explicit ListError(QString message) : ScriptError(std::move(message), QStringLiteral("EStringListError")) {}
    explicit ListError(const ScriptError& shared) : ScriptError(shared) {}
};

// Text encodings a list file can be loaded or saved in. Detect reads a byte-order mark and otherwise takes
// UTF-8 when the bytes are valid UTF-8, else Windows-1251.
enum class ListEncoding { Detect, Utf8, Utf8Bom, Utf16LE, Utf16BE };

class TStrings : public TObject {
public:
    static inline const QString lineBreak = QStringLiteral("\r\n");

    QString className() const override { return QStringLiteral("TStrings"); }

    // The primitives a list owner supplies.
    virtual int count() const = 0;
    virtual QString get(int index) const = 0;
    virtual void put(int index, const QString& s) = 0;
    virtual TObject* getObject(int index) const = 0;
    virtual void putObject(int index, TObject* object) = 0;
    virtual void insertItem(int index, const QString& s, TObject* object) = 0;
    virtual void deleteAt(int index) = 0;
    virtual void clear() = 0;

    // Appends (or, in a sorted list, inserts in order) and returns the index.
    virtual int add(const QString& s);
    virtual int addObject(const QString& s, TObject* object);
    virtual void insert(int index, const QString& s);
    virtual void insertObject(int index, const QString& s, TObject* object);
    virtual void exchange(int index1, int index2);
    void move(int curIndex, int newIndex);
    void addStrings(const QStringList& lines);

    // Checked access: an index outside 0..count-1 raises ListError "List index (i) out of bounds".
    QString strings(int index) const;
    void setStrings(int index, const QString& s);
    TObject* objects(int index) const;
    void setObjects(int index, TObject* object);

    virtual int indexOf(const QString& s) const;
    int indexOfName(const QString& name) const;
    int indexOfObject(const TObject* object) const;

    // Name=value lines: Names(i) is the text before the first "=" (empty without one).
    QString names(int index) const;
    QString value(const QString& name) const;
    // Replaces the value of the first line of that name, or adds "name=value"; an empty value keeps
    // "name=" as the reference runtime does.
    void setValue(const QString& name, const QString& value);
    QString valueFromIndex(int index) const;

    // Items joined by commas; an item that is empty or holds a blank, a control character, a quote or a
    // comma is quoted with doubled inner quotes. Reading splits at commas and blanks outside quotes.
    QString commaText() const;
    void setCommaText(const QString& text);
    QString delimitedText(QChar delimiter, QChar quote) const;
    void setDelimitedText(const QString& text, QChar delimiter, QChar quote);

    // Every line followed by CR LF; reading splits at CR LF, CR or LF (a final line break adds no line).
    QString text() const;
    void setText(const QString& text);

    QStringList toStringList() const;
    void assign(const TStrings& source);

    // Files: the encoding a loaded file had is kept for saving when it had a byte-order mark; otherwise
    // lists are saved as UTF-8 without one. Saving replaces the file atomically.
    void loadFromFile(const QString& fileName, ListEncoding encoding = ListEncoding::Detect);
    void saveToFile(const QString& fileName) const;
    void saveToFile(const QString& fileName, ListEncoding encoding) const;
    void loadFromBytes(const QByteArray& bytes, ListEncoding encoding = ListEncoding::Detect);
    QByteArray toBytes(ListEncoding encoding) const;
    ListEncoding encoding() const { return encoding_; }

protected:
    void checkIndex(int index) const;
    [[noreturn]] static void indexError(int index);
    int compareStrings(const QString& a, const QString& b) const;

    bool caseSensitive_ = false;
    ListEncoding encoding_ = ListEncoding::Utf8;
};

enum class Duplicates { dupIgnore, dupAccept, dupError };

class TStringList : public TStrings {
public:
    TStringList() = default;
    explicit TStringList(const QStringList& lines) { addStrings(lines); }

    QString className() const override { return QStringLiteral("TStringList"); }

    int count() const override { return int(items_.size()); }
    QString get(int index) const override;
    void put(int index, const QString& s) override;
    TObject* getObject(int index) const override;
    void putObject(int index, TObject* object) override;
    void insertItem(int index, const QString& s, TObject* object) override;
    void deleteAt(int index) override;
    void clear() override { items_.clear(); }

    int addObject(const QString& s, TObject* object) override;
    void insertObject(int index, const QString& s, TObject* object) override;
    void exchange(int index1, int index2) override;
    int indexOf(const QString& s) const override;

    // Binary search of a sorted list: true when found; index is the position of the line or where it would
    // be inserted. An unsorted list raises ListError.
    bool find(const QString& s, int& index) const;
    void sort();

    bool sorted() const { return sorted_; }
    void setSorted(bool value);
    Duplicates duplicates() const { return duplicates_; }
    void setDuplicates(Duplicates value) { duplicates_ = value; }
    bool caseSensitive() const { return caseSensitive_; }
    void setCaseSensitive(bool value);

private:
    struct Item {
        QString text;
        ObjectRef object;
    };
    QList<Item> items_;
    bool sorted_ = false;
    Duplicates duplicates_ = Duplicates::dupIgnore;
};

// Name=value lines of a plain list of texts, as a string list ignoring case reads them: the name is the
// text before the first "=" (none without one), names compare without regard to case, the first line of
// a name counts.
QString listLineName(const QString& line);
int listIndexOfName(const QStringList& lines, const QString& name);
QString listValue(const QStringList& lines, const QString& name);

} // namespace ormivex
