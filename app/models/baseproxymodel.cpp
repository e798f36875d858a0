/*
 * Both readers hand the proxy itself to the row helpers, so the maps follow its sorted and
 * filtered rows.
 */
#include "baseproxymodel.h"

#include "rowmaps.h"

BaseProxyModel::BaseProxyModel(QObject *parent)
    : QSortFilterProxyModel(parent)
{
}

QVariantMap BaseProxyModel::get(int index) const
{
    return rowAsMap(*this, index);
}

QVariantList BaseProxyModel::getAllItems() const
{
    return allRowsAsMaps(*this);
}
