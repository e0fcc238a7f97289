// Rows of host functions and their declaration texts; see function_table.h.
#include "host/function_table.h"

#include "platform/text_helpers.h"

namespace ormivex {

namespace {

bool isAliasSeparator(QChar c)
{
    return c == u';' || c == u' ' || c == u'\t';
}

QStringList splitAliases(const QString& aliases)
{
    // start stays -1 while the scan is between names. Runs of separators therefore add no empty
    // names: "A;; B" gives "A" and "B".
    QStringList names;
    qsizetype start = -1;
    // The loop runs one step past the end, so the last name is closed even with no trailing
    // separator.
    for (qsizetype i = 0; i <= aliases.size(); ++i) {
        if (i == aliases.size() || isAliasSeparator(aliases[i])) {
            if (start >= 0)
                names << aliases.mid(start, i - start);
            start = -1;
        } else if (start < 0) {
            start = i;
        }
    }
    return names;
}

// The declaration text of one alias: "kind Name(parameters):result;" from the entry's parts as given.
QString aliasDeclaration(const QString& kindIn, const QString& resultTypeIn, const QString& parametersIn,
                         const QString& name)
{
    const QString kind = Trim(kindIn);
    QString parameters = Trim(parametersIn);
    QString resultType = Trim(resultTypeIn);
    // For example, kind "function", result "integer", parameters "a:string;b:string;" and name "F"
    // give "function F(a:string;b:string):integer;". Only one trailing ';' of the parameters is
    // dropped.
    if (!resultType.isEmpty() && !resultType.endsWith(u';'))
        resultType += u';';
    if (!parameters.isEmpty() && parameters.endsWith(u';')) {
        parameters[parameters.size() - 1] = u' ';
        parameters = Trim(parameters);
    }
    QString text = kind + u' ' + Trim(name);
    if (!parameters.isEmpty())
        text += u'(' + parameters + u')';
    // With an empty result type no ':' is written, and the text then has no closing ';'.
    if (!resultType.isEmpty())
        text += u':' + resultType;
    return text;
}

} // namespace

QString FunctionRow::declaration(qsizetype i) const
{
    if (i < 0 || i >= names.size())
        return QString();
    // Texts given whole take precedence. Otherwise the text is rebuilt from the parts on every
    // call and is not kept.
    if (i < texts.size())
        return texts[i];
    return aliasDeclaration(kind, resultType, parameters, names[i]);
}

QStringList FunctionRow::declarations() const
{
    QStringList list;
    for (qsizetype i = 0; i < names.size(); ++i)
        list << declaration(i);
    return list;
}

QStringList FunctionTable::aliasDeclarations(const QString& kind, const QString& resultType, const QString& parameters,
                                             const QString& aliases)
{
    if (Trim(kind).isEmpty() || Trim(aliases).isEmpty())
        return {};
    QStringList declarations;
    for (const QString& name : splitAliases(aliases))
        declarations << aliasDeclaration(kind, resultType, parameters, name);
    return declarations;
}

QString FunctionTable::declaredName(const QString& declaration)
{
    const QString text = Trim(declaration);
    qsizetype i = 0;
    // This skips the first word, then any blanks or control characters (code 32 or below), then
    // reads the identifier. "function Url_Encode(Str: string): string;" gives "Url_Encode", but
    // "foo(x)" gives "".
    while (i < text.size() && (text[i].isLetterOrNumber() || text[i] == u'_'))
        ++i;
    while (i < text.size() && text[i].unicode() <= 32)
        ++i;
    const qsizetype start = i;
    while (i < text.size() && (text[i].isLetterOrNumber() || text[i] == u'_'))
        ++i;
    return text.mid(start, i - start);
}

bool FunctionTable::addAliases(const QString& kind, const QString& resultType, const QString& parameters,
                               const QString& aliases, HostBehaviour behaviour, Pump pump)
{
    if (Trim(kind).isEmpty())
        return false;
    QStringList names = splitAliases(aliases);
    if (names.isEmpty())
        return false;
    // A name is what its declaration text declares (an alias word with other characters is cut as the
    // declaration reads it).
    for (QString& name : names) {
        bool plain = true;
        for (QChar c : name)
            plain = plain && (c.isLetterOrNumber() || c == u'_');
        // An alias such as "Foo-Bar" becomes "Foo", because that is where its built declaration
        // text ends the identifier.
        if (!plain)
            name = declaredName(aliasDeclaration(kind, resultType, parameters, name));
    }
    auto row = std::make_unique<FunctionRow>();
    row->names = std::move(names);
    row->kind = kind;
    row->resultType = resultType;
    row->parameters = parameters;
    row->behaviour = std::move(behaviour);
    row->pump = pump;
    addRow(std::move(row));
    return true;
}

void FunctionTable::addDeclarations(const QStringList& declarations, HostBehaviour behaviour, Pump pump)
{
    auto row = std::make_unique<FunctionRow>();
    // A declaration whose name cannot be read adds an empty name to the row.
    for (const QString& declaration : declarations)
        row->names << declaredName(declaration);
    row->texts = declarations;
    row->behaviour = std::move(behaviour);
    row->pump = pump;
    addRow(std::move(row));
}

void FunctionTable::addRow(std::unique_ptr<FunctionRow> row)
{
    // fill() runs before this row is added, so the put-off rows come first. fillPending has
    // already cleared pending_ before the put-off rows call addRow, so this fill() does not run
    // them again.
    fill(); // rows put off come first
    row->family = family_;
    // A name declared again takes over the lookup, as the engine's last registration wins a call.
    for (const QString& name : row->names)
        byName_.insert(nameKey(name), row.get());
    rows_.push_back(std::move(row));
}

void FunctionTable::fillPending() const
{
    // pending_ is moved out and cleared before add runs, so the reads that add makes through
    // addRow find nothing pending.
    const std::function<void(FunctionTable&)> add = std::move(pending_);
    pending_ = nullptr;
    // const_cast is needed because fill() is called from the const read accessors.
    add(const_cast<FunctionTable&>(*this));
}

const FunctionRow* FunctionTable::find(const QString& name) const
{
    fill();
    return byName_.value(nameKey(name), nullptr);
}

FunctionTable::Declared FunctionTable::declaredAs(const QString& upperName) const
{
    fill();
    const FunctionRow* row = byName_.value(upperName, nullptr);
    if (!row)
        return {};
    // Names are scanned from last to first, so when one row repeats a name, the declaration of its
    // last occurrence is returned.
    for (qsizetype i = row->names.size(); i-- > 0;)
        if (nameKey(row->names[i]) == upperName)
            return {row, row->declaration(i)};
    return {};
}

FunctionTable& hostFunctionTable()
{
    static FunctionTable table;
    return table;
}

} // namespace ormivex
