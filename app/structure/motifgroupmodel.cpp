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

void MotifGroupModel::onModelDeleted(int row, const MotifGroup &item)
{
    Q_UNUSED(row)
    emit shouldUpdateAssociatedMotifsCount(item.groupId());
}

void MotifGroupModel::onModelRemoved(int row, const MotifGroup &item)
{
    Q_UNUSED(row)
    emit shouldUpdateAssociatedMotifsCount(item.groupId());
}

void MotifGroupModel::onModelAdded(int row, const MotifGroup &item)
{
    Q_UNUSED(row)
    emit shouldUpdateAssociatedMotifsCount(item.groupId());
}

int MotifGroupModel::numberOfMotifsAssociated(int groupId) const
{
    return findWithGroup(groupId).size();
}

QList<int> MotifGroupModel::associatedGroups(int motifId) const
{
    QList<int> groups;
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
