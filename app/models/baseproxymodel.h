#pragma once

#include <QSortFilterProxyModel>
#include <QVariantList>
#include <QVariantMap>

// The sort-filter proxy that QML reads row by row as maps from role name to value.
class BaseProxyModel : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    explicit BaseProxyModel(QObject *parent = nullptr);

    // Role name to value for one proxy row; empty outside the rows.
    Q_INVOKABLE QVariantMap get(int index) const;
    // get() of every row, in proxy order.
    Q_INVOKABLE QVariantList getAllItems() const;
};
