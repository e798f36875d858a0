/*
 * Extends the stored group fields with a computed role: data() asks the motif-group model of the
 * current ModelContext for the count, so no copy is kept here. When that model signals a group id,
 * the matching row emits dataChanged for this one role and views read the count again.
 */
#include "groupmodel.h"

#include "modelcontext.h"
#include "motifgroupmodel.h"

GroupModel::GroupModel(DataHelper &dataHelper, QObject *parent)
    : IModelList(dataHelper, parent)
{
    // Connected only at construction, so the motif-group model must already be in the context for
    // its count changes to arrive here.
    if (MotifGroupModel *links = ModelContext::current()->getMotifGroupModel())
        connect(links, &MotifGroupModel::shouldUpdateAssociatedMotifsCount, this,
                &GroupModel::onShouldUpdateAssociatedMotifsCount);
}

int GroupModel::ASSOCIATED_MOTIFS_COUNT_ROLE()
{
    // One above visible; no GroupField value may use this number, or data() would answer with the
    // count instead.
    static const int role = static_cast<int>(GroupField::visible) + 1;
    return role;
}

QHash<int, QByteArray> GroupModel::roleNames() const
{
    static const QHash<int, QByteArray> roles = [] {
        QHash<int, QByteArray> names = Group::roleNamesForModel();
        names.insert(ASSOCIATED_MOTIFS_COUNT_ROLE(), QByteArrayLiteral("associatedMotifsCount"));
        return names;
    }();
    return roles;
}

QVariant GroupModel::data(const QModelIndex &index, int role) const
{
    if (role != ASSOCIATED_MOTIFS_COUNT_ROLE())
        return IModelList::data(index, role);
    if (!index.isValid() || index.row() >= rowCount())
        return QVariant();
    const MotifGroupModel *links = ModelContext::current()->getMotifGroupModel();
    // Without a motif-group model the count reads as 0.
    return links ? links->numberOfMotifsAssociated(get(index.row()).groupId()) : 0;
}

void GroupModel::onFileClosed()
{
    setData({});
}

void GroupModel::onFileOpened()
{
    asyncReload();
}

int GroupModel::bestIndexToAddModel(const Group &item) const
{
    for (int row = 0; row < m_rows.size(); ++row) {
        // With ids 2, 5 and 9, a new 5 goes to row 2, behind its equal, and a 12 goes to the end
        // at row 3.
        if (m_rows.at(row).groupId() > item.groupId())
            return row;
    }
    return m_rows.size();
}

void GroupModel::setVisible(int groupId, bool visible)
{
    for (Group &group : m_rows) {
        if (group.groupId() == groupId) {
            group.setVisible(visible);
            return;
        }
    }
}

void GroupModel::onShouldUpdateAssociatedMotifsCount(int groupId)
{
    const QList<Group> rows = rowsCopy();
    for (int row = rows.size() - 1; row >= 0; --row) {
        if (rows.at(row).groupId() == groupId) {
            // Carries only the role; the new number is fetched through data().
            emit dataChanged(index(row), index(row), {ASSOCIATED_MOTIFS_COUNT_ROLE()});
            return;
        }
    }
}
