#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The GraphQL texts of the entity writes and the general query text. Every text is one anonymous
// operation without line breaks; argument texts come ready-made from the entity model (whose
// escaper writes every string value) and are inserted verbatim, once, so that braces, quotes or
// "%1" inside a value never change the rest of the text.

// The query text {<baseName><suffix>(<arguments>){<fields>}}; without arguments the parentheses
// are left out. A null suffix counts as empty. Writes no log line.
QString craftQuery(QString baseName, const char *suffix, QStringList arguments, QStringList fields);

namespace GraphqlTextDetail {
// mutation{<operation>(<arguments>){<selection>}}, written to the debug log.
QString mutationText(const QString &operation, const QStringList &arguments,
                     const QStringList &selection);
// mutation{<operation>(<listName>:[<items>]){sourceIds questionIds}}, written to the debug log.
QString batchMutationText(const QString &operation, const QString &listName,
                          const QStringList &items);
// The entity's argument list in braces, one item of a batch.
QString batchItem(const QStringList &arguments);
} // namespace GraphqlTextDetail

// The create-or-update mutation of one entity: all its written fields as arguments, its selection
// set as the selection.
template<typename T>
QString saveMutation(const T &entity)
{
    return GraphqlTextDetail::mutationText(T::getTypeIdentifier() + QLatin1String("CreateOrUpdate"),
                                           entity.toJsonStringList(),
                                           T::getAllNonAttachedFieldNames());
}

// The remove mutation of one entity, with the same arguments as its create-or-update text; the
// service finds the row by the id alone.
template<typename T>
QString removeMutation(const T &entity)
{
    return GraphqlTextDetail::mutationText(T::getTypeIdentifier() + QLatin1String("Remove"),
                                           entity.toJsonStringList(),
                                           T::getAllNonAttachedFieldNames());
}

namespace GraphqlTextDetail {
template<typename T>
QString batchMutation(const QList<T> &entities, const QString &operation)
{
    QStringList items;
    items.reserve(entities.size());
    for (const T &entity : entities)
        items.append(batchItem(entity.toJsonStringList()));
    return batchMutationText(operation, T::getTypeIdentifier() + QLatin1Char('s'), items);
}
} // namespace GraphqlTextDetail

// One create-or-update mutation for a list of codings or memos, in list order; an empty list gives
// an empty list argument.
template<typename T>
QString batchSaveMutation(const QList<T> &entities)
{
    return GraphqlTextDetail::batchMutation(entities, T::getTypeIdentifier()
                                                          + QLatin1String("BatchCreateOrUpdate"));
}

// One remove mutation for a list of codings or memos, in list order.
template<typename T>
QString batchRemoveMutation(const QList<T> &entities)
{
    return GraphqlTextDetail::batchMutation(entities,
                                            T::getTypeIdentifier() + QLatin1String("BatchRemove"));
}
