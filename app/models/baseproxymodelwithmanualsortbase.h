#pragma once

#include "baseproxymodel.h"

#include <QList>

// A proxy that can also show its rows in the order of a list of ids that the interface keeps
// (manual sort), and tells its current order as ids. Ids missing from the list come first.
class BaseProxyModelWithManualSortBase : public BaseProxyModel
{
    Q_OBJECT
    Q_PROPERTY(bool manualSort READ manualSort WRITE setManualSort NOTIFY manualSortChanged)
    Q_PROPERTY(QList<int> manualSortOrder READ manualSortOrder WRITE setManualSortOrder NOTIFY
                   manualSortOrderChanged)

public:
    explicit BaseProxyModelWithManualSortBase(QObject *parent = nullptr);

    bool manualSort() const { return m_manualSort; }
    // Manual sort turns dynamic sorting and filtering off while it is on; turned off, the rows
    // sort again in the direction of the proxy's own sort.
    void setManualSort(bool manualSort);
    QList<int> manualSortOrder() const { return m_manualSortOrder; }
    // Sorts again when manual sort is on; emits nothing.
    void setManualSortOrder(const QList<int> &order);

    // The ids of the proxy's rows, in proxy order.
    Q_INVOKABLE virtual QList<int> currentSortOrder() const = 0;

signals:
    void manualSortChanged();
    void manualSortOrderChanged();

protected:
    // The direction of the proxy's own sort, which the manual order's sorts (always ascending)
    // must not take over: ascending unless a subclass says otherwise.
    virtual Qt::SortOrder automaticSortOrder() const { return Qt::AscendingOrder; }
    // Whether the id at left comes before the id at right in the manual order.
    bool manuallyBefore(int leftId, int rightId) const;

private:
    bool m_manualSort = false;
    QList<int> m_manualSortOrder;
};
