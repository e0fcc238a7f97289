// The grid text format (see grid_file.h).
#include "data/grid_file.h"

#include "data/grid.h"
#include "platform/atomic_file.h"
#include "platform/text_helpers.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace ormivex {

namespace {

const QString kCommon = QStringLiteral("~~~COMMON");
const QString kColSection = QStringLiteral("~~-^v-~COL_");
const QString kSignature = QStringLiteral("~9977553311");

// The common section, read once: it starts at its header (blanks around it ignored) and ends at the next
// line beginning with "["; keys match without regard to letter case; the first matching line wins; values
// are trimmed.
class CommonSection {
public:
    explicit CommonSection(const QStringList& lines)
    {
        const QString header = UpperCaseAscii(u'[' + kCommon + u']');
        bool inside = false;
        for (const QString& line : lines) {
            const QString t = Trim(line);
            if (!inside) {
                inside = UpperCaseAscii(t) == header;
                continue;
            }
            if (t.startsWith(u'['))
                break;
            const qsizetype eq = line.indexOf(u'=');
            if (eq < 0)
                continue;
            const QString key = UpperCaseAscii(Trim(line.left(eq)));
            if (!values_.contains(key))
                values_.insert(key, Trim(line.mid(eq + 1)));
        }
    }
    QString value(const QString& key, const QString& def) const { return values_.value(UpperCaseAscii(key), def); }
    int integer(const QString& key, int def) const
    {
        const QString v = value(key, QString());
        if (v.isEmpty())
            return def;
        bool ok = false;
        const int n = v.toInt(&ok);
        return ok ? n : 0;
    }

private:
    QHash<QString, QString> values_;
};

bool readGrid(ScriptGrid& grid, const QStringList& lines, bool fromFile, const GridPump& pump)
{
    const CommonSection common(lines);
    if (common.value(QStringLiteral("ItsMe"), QString()) != kSignature)
        return false;
    const int cols = common.integer(QStringLiteral("ColCount"), 0);
    const int rows = common.integer(QStringLiteral("RowCount"), 0);
    const int rowHeight = common.integer(QStringLiteral("DefaultRowHeight"), 0);
    const int fixedCols = common.integer(QStringLiteral("FixedCols"), 0);
    const int fixedRows = common.integer(QStringLiteral("FixedRows"), 0);
    if (cols < 1 || rows < 1)
        return false;
    // A saved grid holds a line per column and per row at least; larger counts come from a damaged or
    // hostile file and would only make an enormous empty grid.
    if (cols > lines.size() || rows > lines.size())
        throw GridError(QStringLiteral("The grid data is damaged: ColCount=%1, RowCount=%2 for %3 lines")
                            .arg(cols)
                            .arg(rows)
                            .arg(lines.size()));
    grid.setColCount(cols);
    grid.setRowCount(rows);
    grid.setFixedCols(fixedCols);
    grid.setFixedRows(fixedRows);
    const QString font = common.value(QStringLiteral("FontName"), QStringLiteral("MS Sans Serif"));
    if (fromFile || !font.isEmpty())
        grid.setFontName(font);
    grid.setFontSize(common.integer(QStringLiteral("FontSize"), 8));
    for (int c = 0; c < grid.colCount(); ++c) {
        const int w = common.integer(QStringLiteral("COL_%1").arg(c), 0);
        if (w > 0)
            grid.setColWidth(c, w);
    }
    if (rowHeight > 0)
        grid.setDefaultRowHeight(rowHeight);

    // Index the section headers once instead of scanning the whole text per column.
    QHash<QString, qsizetype> firstHeader;
    for (qsizetype i = 0; i < lines.size(); ++i)
        if (lines[i].startsWith(u'[') && !firstHeader.contains(lines[i]))
            firstHeader.insert(lines[i], i);
    for (int c = 0; c < grid.colCount(); ++c) {
        const qsizetype at = firstHeader.value(u'[' + kColSection + QString::number(c) + u']', -1);
        if (at >= 0) {
            QStringList cells;
            for (qsizetype i = at + 1; i < lines.size() && !lines[i].startsWith(u'[' + kColSection); ++i) {
                cells << lines[i];
                if (cells.size() >= grid.rowCount())
                    break;
            }
            if (!cells.isEmpty())
                grid.setColCells(c, cells);
        }
        if (pump)
            pump();
    }
    return true;
}

} // namespace

int StrGrid_ToStrings(const ScriptGrid& grid, QStringList& lines, const GridPump& pump)
{
    lines.clear();
    lines << u'[' + kCommon + u']' << QStringLiteral("ItsMe=") + kSignature
          << QStringLiteral("FontName=") + grid.fontName() << QStringLiteral("FontSize=%1").arg(grid.fontSize())
          << QStringLiteral("ColCount=%1").arg(grid.colCount()) << QStringLiteral("RowCount=%1").arg(grid.rowCount())
          << QStringLiteral("FixedCols=%1").arg(grid.fixedCols())
          << QStringLiteral("FixedRows=%1").arg(grid.fixedRows())
          << QStringLiteral("DefaultRowHeight=%1").arg(grid.defaultRowHeight());
    for (int c = 0; c < grid.colCount(); ++c)
        lines << QStringLiteral("COL_%1=%2").arg(c).arg(grid.colWidth(c));
    lines << QString();
    for (int c = 0; c < grid.colCount(); ++c) {
        lines << u'[' + kColSection + QString::number(c) + u']';
        for (int r = 0; r < grid.rowCount(); ++r)
            lines << grid.cell(c, r);
        lines << QString();
        if (pump)
            pump();
    }
    return int(lines.size());
}

bool StrGrid_FromStrings(ScriptGrid& grid, const QStringList& lines, const GridPump& pump)
{
    return readGrid(grid, lines, false, pump);
}

bool StrGrid_SaveToFile(const ScriptGrid& grid, const QString& fileName, bool rewrite, const GridPump& pump)
{
    const QString name = Trim(fileName);
    if (name.isEmpty())
        return false;
    if (QFileInfo::exists(name) && !rewrite)
        return false;
    QStringList lines;
    StrGrid_ToStrings(grid, lines, pump);
    lines.insert(2, QStringLiteral("FileName=") + name);
    // Three blanks stand where the byte-order mark would be.
    QByteArray data("   ");
    for (const QString& line : lines) {
        data += line.toUtf8();
        data += "\r\n";
    }
    QString error;
    if (!writeFileAtomically(name, data, &error))
        throw GridError(QStringLiteral("Cannot create file \"%1\". %2").arg(name, error));
    return true;
}

bool StrGrid_LoadFromFile(ScriptGrid& grid, const QString& fileName, const GridPump& pump)
{
    const QString name = Trim(fileName);
    if (name.isEmpty() || !QFileInfo(name).isFile())
        return false;
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly))
        throw GridError(QStringLiteral("Cannot open file \"%1\". %2").arg(name, file.errorString()));
    QByteArray bytes = file.readAll();
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    QString text = QString::fromUtf8(bytes);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    QStringList lines = text.split(u'\n');
    if (text.endsWith(u'\n'))
        lines.removeLast();
    return readGrid(grid, lines, true, pump);
}

bool StrGrid_Section_Extract(const QString& name, QStringList& lines)
{
    const QString n = Trim(name);
    if (n.isEmpty())
        return false;
    const QString header = u'[' + n + u']';
    const qsizetype at = lines.indexOf(header);
    if (at < 0) {
        lines.clear();
        return false;
    }
    lines.erase(lines.begin(), lines.begin() + at + 1);
    if (lines.isEmpty())
        return false;
    for (qsizetype i = 0; i < lines.size(); ++i)
        if (lines[i].startsWith(u'[' + kColSection)) {
            lines.erase(lines.begin() + i, lines.end());
            break;
        }
    return true;
}

} // namespace ormivex
