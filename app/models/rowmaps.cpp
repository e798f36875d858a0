/*
 * Turns rows of a flat model into maps by asking column 0 for each role that the model names.
 */
#include "rowmaps.h"

#include <QAbstractItemModel>

QVariantMap rowAsMap(const QAbstractItemModel &model, int row)
{
    QVariantMap map;
    if (row < 0 || row >= model.rowCount())
        return map;
    const QModelIndex index = model.index(row, 0);
    const QHash<int, QByteArray> roles = model.roleNames();
    // The map is keyed by name, so two roles sharing a name would leave a single entry.
    for (auto it = roles.constBegin(); it != roles.constEnd(); ++it)
        map.insert(QString::fromLatin1(it.value()), model.data(index, it.key()));
    return map;
}

QVariantList allRowsAsMaps(const QAbstractItemModel &model)
{
    QVariantList rows;
    const int count = model.rowCount();
    rows.reserve(count);
    for (int row = 0; row < count; ++row)
        rows.append(rowAsMap(model, row));
    return rows;
}
