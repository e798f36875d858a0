#include "motifgroupmodel.h"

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
    int count = 0;
    for (const MotifGroup &link : rowsCopy()) {
        if (link.groupId() == groupId)
            ++count;
    }
    return count;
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
    QList<MotifGroup> found;
    for (const MotifGroup &link : rowsCopy()) {
        if (link.groupId() == groupId)
            found.append(link);
    }
    return found;
}

QList<MotifGroup> MotifGroupModel::findWithMotif(const Motif &motif) const
{
    QList<MotifGroup> found;
    for (const MotifGroup &link : rowsCopy()) {
        if (link.motifId() == motif.motifId())
            found.append(link);
    }
    return found;
}

MotifGroup MotifGroupModel::find(int motifId, int groupId) const
{
    for (const MotifGroup &link : rowsCopy()) {
        if (link.motifId() == motifId && link.groupId() == groupId)
            return link;
    }
    return INVALID_INSTANCE;
}
