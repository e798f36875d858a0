#pragma once

#include "baseproxymodelwithmanualsortorder.h"
#include "motif.h"
#include "motifmodel.h"

#include <QHash>
#include <QList>

class DelayedSignalTrigger;

// One motif with its children and grandchildren, depth first: the motif, then each child followed
// by its own children, with the role "level" (0, 1, 2). The id list of the base's manual order
// holds the motifs shown, in display order. Bursts of row and has-children changes rebuild the
// list once, 500 ms after the last; a new child of a shown motif is taken in at once.
class MotifHierarchyModel : public BaseProxyModelWithManualSortOrder<MotifModel, Motif>
{
    Q_OBJECT
    Q_PROPERTY(int motifId READ motifId WRITE setMotifId NOTIFY motifIdChanged)
    Q_PROPERTY(QList<int> motifIds READ motifIds NOTIFY motifIdsChanged)

public:
    static constexpr int LevelRole = 356;

    explicit MotifHierarchyModel(QObject *parent = nullptr);

    int motifId() const { return m_motifId; }
    // Rebuilds at once for a new id.
    void setMotifId(int motifId);
    // The ids of the rows as displayed.
    QList<int> motifIds() const;

    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Rebuilds the id list and the levels of motifId's hierarchy; empty when the motif model
    // lacks it. motifIdsChanged only when the ids or their order changed (or the motif is gone).
    Q_INVOKABLE void reloadMotifs();
    // Restarts the rebuild delay when the motif model's has-children role changed.
    void onDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                       const QVector<int> &roles);

signals:
    void motifIdChanged();
    void motifIdsChanged();
    void motifAdded(int motifId);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;

private:
    // A motif saved by anyone: when it is not shown and its parent is, rebuild and announce it.
    void onMotifUpdated(int motifId);
    // The motif's place in the id list, -1 when absent.
    int positionOf(int motifId) const;

    int m_motifId = -1;
    QHash<int, int> m_levels;
    // Each listed id's first place in the id list: the filter and order look ids up here.
    QHash<int, int> m_positions;
    DelayedSignalTrigger *m_reloadTrigger;
};
