#pragma once

#include "entityfields.h"
#include "imodellist.h"
#include "motif.h"
#include "motifgroup.h"

#include <QHash>

// The links of motifs to groups of the open project, with the lookups of the commands, dialogs
// and session. Adding or deleting a link signals the group whose number of motifs may have
// changed; the number of links of each group is kept in step with the rows, so reading it does
// not scan them.
class MotifGroupModel : public IModelList<MotifGroup, int, MotifGroupField>
{
    Q_OBJECT

public:
    explicit MotifGroupModel(DataHelper &dataHelper, QObject *parent = nullptr);

    void onFileOpened() override;
    void setData(const QList<MotifGroup> &items) override;
    void onModelUpdated(int row, const MotifGroup &item, QVector<int> changedRoles) override;
    void onModelDeleted(int row, const MotifGroup &item) override;
    void onModelRemoved(int row, const MotifGroup &item) override;
    void onModelAdded(int row, const MotifGroup &item) override;

    // The number of links with that group id.
    int numberOfMotifsAssociated(int groupId) const;
    // The group ids of the motif's links, in row order.
    QList<int> associatedGroups(int motifId) const;
    // Copies of the group's links, in row order.
    QList<MotifGroup> findWithGroup(int groupId) const;
    // Copies of the motif's links (by its id), in row order.
    QList<MotifGroup> findWithMotif(const Motif &motif) const;
    // A copy of the first link of that motif and group, or the invalid link.
    MotifGroup find(int motifId, int groupId) const;

signals:
    void shouldUpdateAssociatedMotifsCount(int groupId);

private:
    void countLinkOf(int groupId, int change);

    // Group id to its number of links; guarded by the rows' lock.
    QHash<int, int> m_linksPerGroup;
};
