/*
 * Switches a proxy between its own sort and a list of ids, which manuallyBefore() turns into a
 * comparison for subclasses.
 */
#include "baseproxymodelwithmanualsortbase.h"

BaseProxyModelWithManualSortBase::BaseProxyModelWithManualSortBase(QObject *parent)
    : BaseProxyModel(parent)
{
}

void BaseProxyModelWithManualSortBase::setManualSort(bool manualSort)
{
    if (manualSort == m_manualSort)
        return;
    m_manualSort = manualSort;
    setDynamicSortFilter(!manualSort);
    emit manualSortChanged();
    if (manualSort)
        sort(0, Qt::AscendingOrder);
    else if (sortRole() != 0)
        sort(0, automaticSortOrder());
}

void BaseProxyModelWithManualSortBase::setManualSortOrder(const QList<int> &order)
{
    m_manualSortOrder = order;
    if (m_manualSort)
        sort(0, Qt::AscendingOrder);
}

bool BaseProxyModelWithManualSortBase::manuallyBefore(int leftId, int rightId) const
{
    // indexOf() gives -1 for a missing id, so with the order 7, 3 an id 9 precedes 7, and two
    // missing ids count as equal.
    return m_manualSortOrder.indexOf(leftId) < m_manualSortOrder.indexOf(rightId);
}
