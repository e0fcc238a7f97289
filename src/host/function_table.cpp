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
    QStringList names;
    QString word;
    for (QChar c : aliases) {
        if (isAliasSeparator(c)) {
            if (!word.isEmpty())
                names << word;
            word.clear();
        } else {
            word += c;
        }
    }
    if (!word.isEmpty())
        names << word;
    return names;
}

} // namespace

QStringList FunctionTable::aliasDeclarations(const QString& kindIn, const QString& resultTypeIn,
                                             const QString& parametersIn, const QString& aliasesIn)
{
    const QString kind = Trim(kindIn);
    const QString aliases = Trim(aliasesIn);
    if (kind.isEmpty() || aliases.isEmpty())
        return {};
    QString parameters = Trim(parametersIn);
    QString resultType = Trim(resultTypeIn);
    QString separator;
    if (!resultType.isEmpty()) {
        separator = QStringLiteral(":");
        if (!resultType.endsWith(u';'))
            resultType += u';';
    }
    if (!parameters.isEmpty() && parameters.endsWith(u';')) {
        parameters[parameters.size() - 1] = u' ';
        parameters = Trim(parameters);
    }
    QStringList declarations;
    for (const QString& word : splitAliases(aliases)) {
        const QString name = Trim(word);
        QString text = kind + u' ' + name;
        if (!parameters.isEmpty())
            text += u'(' + parameters + u')';
        text += separator + resultType;
        declarations << text;
    }
    return declarations;
}

QString FunctionTable::declaredName(const QString& declaration)
{
    const QString text = Trim(declaration);
    qsizetype i = 0;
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
    const QStringList declarations = aliasDeclarations(kind, resultType, parameters, aliases);
    if (declarations.isEmpty())
        return false;
    addDeclarations(declarations, std::move(behaviour), pump);
    return true;
}

void FunctionTable::addDeclarations(const QStringList& declarations, HostBehaviour behaviour, Pump pump)
{
    auto row = std::make_unique<FunctionRow>();
    for (const QString& declaration : declarations) {
        row->names << declaredName(declaration);
        row->declarations << declaration;
    }
    row->behaviour = std::move(behaviour);
    row->pump = pump;
    addRow(std::move(row));
}

void FunctionTable::addRow(std::unique_ptr<FunctionRow> row)
{
    row->family = family_;
    // A name declared again takes over the lookup, as the engine's last registration wins a call.
    for (const QString& name : row->names)
        byName_.insert(nameKey(name), row.get());
    rows_.push_back(std::move(row));
}

const FunctionRow* FunctionTable::find(const QString& name) const
{
    return byName_.value(nameKey(name), nullptr);
}

FunctionTable& hostFunctionTable()
{
    static FunctionTable table;
    return table;
}

} // namespace ormivex
