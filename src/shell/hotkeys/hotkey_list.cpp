// The hot key list and its file (see hotkey_list.h).
#include "shell/hotkeys/hotkey_list.h"

#include "platform/file_helpers.h"
#include "platform/text_codec.h"
#include "platform/text_helpers.h"
#include "shell/hotkeys/hotkey_text.h"

#include <QFileInfo>

namespace ormivex {

namespace {

bool fileExists(const QString& path)
{
    // An empty or blank path is rejected without asking the file system.
    const QString p = Trim(path);
    return !p.isEmpty() && QFileInfo(p).isFile();
}

} // namespace

void HotKeyList::load(const QString& path)
{
    // The list is emptied first, so a missing or unreadable file leaves it empty.
    lines.clear();
    QString text;
    if (!QFileInfo(path).isFile() || !loadAnsiTextFile(path, text))
        return;
    for (const QString& raw : splitLines(text)) {
        QString s = Trim(raw);
        if (s.isEmpty())
            continue;
        const QChar first = s.at(0);
        // The sign is read before it is stripped. For example, "+ CTRL+F1 ..." becomes a checked
        // line whose text starts at "CTRL". A line without a sign is kept whole and unchecked.
        if (first == u'+' || first == u'-')
            s = Trim(s.mid(1));
        // A line holding only a sign is dropped.
        if (s.isEmpty())
            continue;
        lines.append(HotKeyLine{s, first == u'+', QStringLiteral("0")});
    }
}

bool HotKeyList::save(const QString& path) const
{
    // Nothing is written, and false is returned, when the writability probe fails.
    if (!Dir_IsWritable(path))
        return false;
    QStringList out;
    for (const HotKeyLine& line : lines) {
        const QString s = Trim(line.text);
        // Blank texts are dropped, so they do not come back as lines holding only a sign.
        if (!s.isEmpty())
            out.append((line.checked ? QStringLiteral("+") : QStringLiteral("-")) + s);
    }
    return saveAnsiTextFile(path, joinLines(out));
}

int HotKeyList::activate(HotKeyService& service)
{
    int registered = 0;
    for (int i = 0; i < lines.size(); ++i) {
        HotKeyLine& line = lines[i];
        // Blank or unchecked lines are skipped, and their identifiers stay as they are.
        if (Trim(line.text).isEmpty() || !line.checked)
            continue;
        const QString keyText = HotKey_Field1(line.text).toUpper();
        if (!fileExists(HotKey_Field2(line.text)))
            continue;
        const HotKeyCombo combo = HotKey_Parse(keyText);
        if (!combo.hasKey())
            continue; // modifiers only: nothing is bound and the identifier stays as it was
        // Any earlier registration of the line is released before a new atom is taken. An
        // identifier of 0 passes through these calls.
        const auto oldId = quint32(HotKey_IdOf(line.id));
        service.unregisterKey(oldId);
        service.deleteAtom(oldId);
        // The atom name depends on the line's position, so after a remove the same line can get a
        // different name on the next activation.
        quint32 id = service.addAtom(QStringLiteral("Ormivex_") + QString::number(i));
        // A refused combination leaves identifier 0; its atom stays.
        if (id != 0 && service.registerKey(id, combo.modifiers, combo.keyCode))
            ++registered;
        else
            id = 0;
        // The identifier is stored as decimal text, "0" when nothing was registered.
        line.id = QString::number(id);
    }
    return registered;
}

int HotKeyList::deactivate(HotKeyService& service)
{
    int released = 0;
    for (HotKeyLine& line : lines) {
        const long long id = HotKey_IdOf(line.id);
        // Identifiers of 0 or below are skipped and are not counted.
        if (id <= 0)
            continue;
        service.unregisterKey(quint32(id));
        service.deleteAtom(quint32(id));
        line.id = QStringLiteral("0");
        ++released;
    }
    return released;
}

QString HotKeyList::scriptForPress(quint32 id) const
{
    for (const HotKeyLine& line : lines) {
        // Unchecked lines with a matching identifier are passed over.
        if (HotKey_IdOf(line.id) != id || !line.checked)
            continue;
        const QString script = HotKey_Field2(line.text);
        return fileExists(script) ? script : QString();
    }
    return QString();
}

void HotKeyList::append(const QString& keyText, const QString& scriptPath)
{
    lines.append(HotKeyLine{HotKey_MakeLine(keyText, scriptPath), false, QStringLiteral("0")});
}

void HotKeyList::replace(int index, const QString& keyText, const QString& scriptPath)
{
    if (index < 0 || index >= lines.size())
        return;
    // The old registration stays with the system until the program ends: the line no longer names it.
    lines[index].text = HotKey_MakeLine(keyText, scriptPath);
    lines[index].id = QStringLiteral("0");
}

void HotKeyList::remove(int index)
{
    // An index outside the list is ignored.
    if (index >= 0 && index < lines.size())
        lines.remove(index);
}

QStringList HotKeyList::details(int index) const
{
    if (index < 0 || index >= lines.size())
        return {};
    const HotKeyLine& line = lines[index];
    const QString script = HotKey_Field2(line.text);
    // For example, "/s/run.pas" gives the script "run.pas" and the folder "/s/". With no slash,
    // mid(0) keeps the whole name and the folder is empty.
    const qsizetype slash = script.lastIndexOf(u'/');
    return {QStringLiteral("Клавиши: ") + HotKey_Field1(line.text).toUpper(),
            QStringLiteral("Скрипт: ") + script.mid(slash + 1),
            QStringLiteral("Папка: ") + (slash < 0 ? QString() : script.left(slash + 1)),
            QStringLiteral("KeyId: ") + QString::number(HotKey_IdOf(line.id))};
}

} // namespace ormivex
