// The hot key list: its lines (text, check mark, registered identifier as decimal text), the list file
// "qxFS_HotKeys.txt", activation and deactivation through a hot key service, and the lookup of a press.
// The settings page shows it in List_HotKeys and List_HotKeys_Id; this part needs no window, so the rules
// are tested without one.
#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

namespace ormivex {

// What the system offers for global hot keys (X11 here): identifiers come from named atoms; a key is
// registered under an identifier with a modifier sum and a Windows virtual-key code.
class HotKeyService {
public:
    virtual ~HotKeyService() = default;
    // The identifier of the atom of that name, created when missing; 0 when there is none (no display).
    virtual quint32 addAtom(const QString& name) = 0;
    // Releases an atom; harmless for 0.
    virtual void deleteAtom(quint32 id) = 0;
    // False when the combination cannot be taken (taken by another program, or no key for the code).
    virtual bool registerKey(quint32 id, int modifiers, int keyCode) = 0;
    // Releases the key registered under the identifier; harmless for 0 or an unknown identifier.
    virtual void unregisterKey(quint32 id) = 0;
};

struct HotKeyLine {
    QString text;
    bool checked = false;
    QString id = QStringLiteral("0"); // List_HotKeys_Id entry
};

class HotKeyList {
public:
    static QString fileName() { return QStringLiteral("qxFS_HotKeys.txt"); }

    QVector<HotKeyLine> lines;

    // HotKeys_Load: both lists emptied, then the file's lines ("+" checked, "-" or no sign unchecked).
    void load(const QString& path);
    // HotKeys_Save: "+" or "-" and the trimmed text per non-empty line, CR LF, replacing the file; nothing
    // when the program folder fails the writability probe. Whether the file was written.
    bool save(const QString& path) const;
    // HotKeys_Activate: registers every checked line whose script exists and whose key text names a key,
    // under the atom "Ormivex_" + index; a refused combination gets identifier 0. Does not look at the
    // permission. The number registered.
    int activate(HotKeyService& service);
    // HotKeys_Deactivate: releases every identifier above 0 and sets it to "0". The number released.
    int deactivate(HotKeyService& service);
    // HotKeys_Press lookup: the script of the first checked line registered under the identifier, when
    // that file exists; empty otherwise (the search ends at that line either way).
    QString scriptForPress(quint32 id) const;

    // Line commands. A new line is unchecked with identifier "0"; an edited line's identifier becomes "0".
    void append(const QString& keyText, const QString& scriptPath);
    void replace(int index, const QString& keyText, const QString& scriptPath);
    void remove(int index);
    // The four lines of the detail box re_HotKey for a line.
    QStringList details(int index) const;
};

} // namespace ormivex
