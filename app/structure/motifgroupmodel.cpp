/*
 * Keeps a count of links per group beside the rows, so that GroupModel can show it cheaply. Single
 * additions and removals adjust the count by one, while setData() and a changed group id count
 * afresh. The count is adjusted before the signal goes out, because a listener reads it back
 * through numberOfMotifsAssociated(). The other lookups scan a copy of the rows.
 */
#include "motifgroupmodel.h"

#include "rowfilter.h"

MotifGroupModel::MotifGroupModel(DataHelper &dataHelper, QObject *parent)
    : IModelList(dataHelper, parent)
{
}

void MotifGroupModel::onFileOpened()
{
    asyncReload();
}

void MotifGroupModel::setData(const QList<MotifGroup> &items)
{
    // Held until the base class has installed the rows, so other threads cannot see new counts
    // with old rows. A reader called on this thread in the meantime locks again, which requires
    // m_lock to be recursive.
    QMutexLocker locker(&m_lock);
    // Counted before the rows are installed: readers called from the installation's
    // notifications already see the new rows.
    QHash<int, int> counts;
    // Links to groups 3, 3 and 5 give the counts 3: 2 and 5: 1.
    for (const MotifGroup &link : items)
        ++counts[link.groupId()];
    m_linksPerGroup = counts;
    IModelList::setData(items);
}

void MotifGroupModel::onModelUpdated(int row, const MotifGroup &item, QVector<int> changedRoles)
{
    Q_UNUSED(row)
    Q_UNUSED(item)
    // A link replaced in place signals nothing; a new group id moves it between two counts,
    // whose old one only the rows still know.
    if (!changedRoles.contains(static_cast<int>(MotifGroupField::groupId)))
        return;
    // Counts m_rows as it stands, so the replaced link must already be in place. Moving one link
    // from group 3 to 5 turns counts of 2 and 1 into 1 and 2.
    m_linksPerGroup.clear();
    for (const MotifGroup &link : m_rows)
        ++m_linksPerGroup[link.groupId()];
}

void MotifGroupModel::countLinkOf(int groupId, int change)
{
    QMutexLocker locker(&m_lock);
    // An unknown group starts at 0. When the last link goes, 1 - 1 = 0 removes the entry, so the
    // hash holds positive counts only.
    const int count = m_linksPerGroup.value(groupId) + change;
    if (count > 0)
        m_linksPerGroup.insert(groupId, count);
    else
        m_linksPerGroup.remove(groupId);
}

void MotifGroupModel::onModelDeleted(int row, const MotifGroup &item)
{
    Q_UNUSED(row)
    countLinkOf(item.groupId(), -1);
    // Sent after countLinkOf() has returned and released its own lock, with the new count already
    // readable.
    emit shouldUpdateAssociatedMotifsCount(item.groupId());
}

void MotifGroupModel::onModelRemoved(int row, const MotifGroup &item)
{
    Q_UNUSED(row)
    countLinkOf(item.groupId(), -1);
    emit shouldUpdateAssociatedMotifsCount(item.groupId());
}

void MotifGroupModel::onModelAdded(int row, const MotifGroup &item)
{
    Q_UNUSED(row)
    countLinkOf(item.groupId(), 1);
    emit shouldUpdateAssociatedMotifsCount(item.groupId());
}

int MotifGroupModel::numberOfMotifsAssociated(int groupId) const
{
    QMutexLocker locker(&m_lock);
    return m_linksPerGroup.value(groupId);
}

QList<int> MotifGroupModel::associatedGroups(int motifId) const
{
    QList<int> groups;
    // Duplicates are kept: two links of the motif to one group list that group twice.
    for (const MotifGroup &link : rowsCopy()) {
        if (link.motifId() == motifId)
            groups.append(link.groupId());
    }
    return groups;
}

QList<MotifGroup> MotifGroupModel::findWithGroup(int groupId) const
{
    return RowFilter::all(rowsCopy(),
                          [groupId](const MotifGroup &link) { return link.groupId() == groupId; });
}

QList<MotifGroup> MotifGroupModel::findWithMotif(const Motif &motif) const
{
    // Taken out first so that the filter captures a plain number, not the motif.
    const int motifId = motif.motifId();
    return RowFilter::all(rowsCopy(),
                          [motifId](const MotifGroup &link) { return link.motifId() == motifId; });
}

MotifGroup MotifGroupModel::find(int motifId, int groupId) const
{
    return RowFilter::first(
        rowsCopy(),
        [motifId, groupId](const MotifGroup &link) {
            return link.motifId() == motifId && link.groupId() == groupId;
        },
        INVALID_INSTANCE);
}
