/*
 * Joins ready-made argument and field texts into GraphQL operations by plain concatenation. The
 * two mutation builders log what they return, while craftQuery stays silent; batchItem makes the
 * braced items that batchMutationText lists.
 */
#include "graphqltext.h"

#include <QDebug>
#include <QLatin1String>

QString craftQuery(QString baseName, const char *suffix, QStringList arguments, QStringList fields)
{
    QString text;
    text += QLatin1Char('{');
    text += baseName;
    if (suffix)
        text += QString::fromUtf8(suffix);
    // GraphQL allows no empty parentheses. With base "memo", suffix "QueryList", argument
    // "sourceId:3" and fields "id" and "text" the result is {memoQueryList(sourceId:3){id text}}.
    if (!arguments.isEmpty()) {
        text += QLatin1Char('(');
        text += arguments.join(QLatin1Char(' '));
        text += QLatin1Char(')');
    }
    text += QLatin1Char('{');
    text += fields.join(QLatin1Char(' '));
    text += QLatin1String("}}");
    return text;
}

namespace GraphqlTextDetail {

QString mutationText(const QString &operation, const QStringList &arguments,
                     const QStringList &selection)
{
    // The parentheses are written even for an empty list, so the caller has to pass at least one
    // argument.
    const QString text = QLatin1String("mutation{") + operation + QLatin1Char('(')
                         + arguments.join(QLatin1Char(' ')) + QLatin1String("){")
                         + selection.join(QLatin1Char(' ')) + QLatin1String("}}");
    // noquote() keeps the quotes inside the text unescaped, so the log shows it as returned.
    qDebug().noquote() << text;
    return text;
}

QString batchMutationText(const QString &operation, const QString &listName,
                          const QStringList &items)
{
    // The selection is fixed for batches, unlike the single mutations, which select the entity's
    // fields.
    const QString text = QLatin1String("mutation{") + operation + QLatin1Char('(') + listName
                         + QLatin1String(":[") + items.join(QLatin1Char(','))
                         + QLatin1String("]){sourceIds questionIds}}");
    qDebug().noquote() << text;
    return text;
}

QString batchItem(const QStringList &arguments)
{
    return QLatin1Char('{') + arguments.join(QLatin1Char(' ')) + QLatin1Char('}');
}

} // namespace GraphqlTextDetail
