#include "baseproxymodel.h"

BaseProxyModel::BaseProxyModel(QObject *parent)
    : QSortFilterProxyModel(parent)
{
}

QVariantMap BaseProxyModel::get(int index) const
{
    QVariantMap map;
    if (index < 0 || index >= rowCount())
        return map;
    const QModelIndex modelIndex = this->index(index, 0);
    const QHash<int, QByteArray> names = roleNames();
    for (auto it = names.cbegin(); it != names.cend(); ++it)
        map.insert(QString::fromLatin1(it.value()), data(modelIndex, it.key()));
    return map;
}

QVariantList BaseProxyModel::getAllItems() const
{
    QVariantList items;
    const int rows = rowCount();
    items.reserve(rows);
    for (int row = 0; row < rows; ++row)
        items.append(get(row));
    return items;
}
