#pragma once

#include "entityfields.h"
#include "group.h"
#include "imodellist.h"

// The motif groups of the open project, ordered by id as they arrive, with the extra role
// "associatedMotifsCount" read from the session's motif-group model. Emptied when a project
// closes.
class GroupModel : public IModelList<Group, int, GroupField>
{
    Q_OBJECT

public:
    explicit GroupModel(DataHelper &dataHelper, QObject *parent = nullptr);

    static int ASSOCIATED_MOTIFS_COUNT_ROLE();

    QHash<int, QByteArray> roleNames() const override;
    QVariant data(const QModelIndex &index, int role) const override;
    void onFileClosed() override;
    void onFileOpened() override;
    // Before the first row with a greater id.
    int bestIndexToAddModel(const Group &item) const override;

    // Sets the client-only visibility of the first row with that id, in place and silently.
    Q_INVOKABLE void setVisible(int groupId, bool visible);

private slots:
    void onShouldUpdateAssociatedMotifsCount(int groupId);
};
