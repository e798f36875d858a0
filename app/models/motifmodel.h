#pragma once

#include "entityfields.h"
#include "imodellist.h"
#include "keyvariantvaluemodellist.h"
#include "motif.h"

#include <QSet>

// All motifs of the open project, with three computed roles: the motif's own number of codings,
// a display scale from 0.7 to 1.5 that grows with it, and whether other motifs name it as their
// parent. The coding counts of all motifs come from one service query, kept in a key-value list
// and reloaded whenever codings or motifs change and no motif, answer-edit or coding batch is in
// flight. Triggers only mark the counts stale: one reload runs at the next pass of the event loop,
// so a burst of pushes shares one query. The model also answers the hierarchy questions of the
// three-level motif tree and holds the title and group filters behind the visible role.
class MotifModel :
    public IModelList<Motif, int, MotifField>,
    public KeyVariantValueModelListCallback<int>
{
    Q_OBJECT
    // Counts the changes of the motifs' rows and their data.
    Q_PROPERTY(int motifsRevision READ motifsRevision NOTIFY motifsRevisionChanged)

public:
    explicit MotifModel(DataHelper &dataHelper);

    static int HIGHLIGHTS_COUNT_ROLE();
    static int SCALE_ROLE();
    static int HAS_CHILDREN_ROLE();

    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    // Replaces all rows, then reloads the counts.
    void setData(const QList<Motif> &items) override;

    // The motif's own number of codings, and with its child motifs and theirs; 0 without a count
    // row. A pending reload runs first.
    int highlightsCount(int motifId) const;
    int highlightsCountWithChildren(int motifId) const;

    bool hasChildren(const Motif &motif) const;
    bool hasGrandchildren(const Motif &motif) const;
    bool hasParent(const Motif &motif) const;
    bool hasGrandparent(const Motif &motif) const;
    // The parent id of the motif in that row without copying it; 0 outside the rows.
    int parentMotifIdAt(int row) const;
    // Whether the motif in that row lies on a loop of parents (A parent of B, B parent of A, or
    // longer): the views show such a motif at the top level. False outside the rows.
    bool inParentCycleAt(int row) const;
    bool inParentCycle(int motifId) const;
    // Copies of the motifs whose parent is that id, in row order.
    QList<Motif> motifsForParent(int parentId) const;
    QList<Motif> motifsForParent(const Motif &parent) const;
    // Whether the motif may become a child of the new parent without passing the third level.
    bool canReparent(int motifId, int newParentId) const;
    // Whether a motif under that parent, at any depth, is visible.
    bool anyVisibleChildren(int parentId) const;
    // The labels that a top-level motif's tree entry shows: its own, each child that is visible
    // or has a visible descendant, and the visible children of those.
    int treeRows(int motifId) const;

    // Shows the motifs whose title contains the text, ignoring case; all for an empty text.
    void filterMotifsByName(const QString &text);
    void setMotifVisibleInGroup(int motifId, bool visible);
    // On hides every motif until setMotifVisibleInGroup shows them; off shows all.
    void applyGroupFilter(bool apply);

    // No motif, answer-edit or coding batch is in flight.
    bool canUseHighlights() const;
    // Marks the counts stale; they reload at the next pass of the event loop.
    void reloadHighlightsNumbers();
    void onBatchUpdateFinished();

    void onModelChanged() override;
    void onModelUpdated(int row, const Motif &motif, QVector<int> roles) override;
    void onModelAdded(int row, const Motif &motif) override;
    void onModelDeleted(int row, const Motif &motif) override;
    void onModelRemoved(int row, const Motif &motif) override;
    void onModelListUpdated(KeyVariantValueModelList<int> *list) override;

    // The coding counts as last loaded.
    KeyVariantValueModelList<int> &countsList() { return m_counts; }

    int motifsRevision() const { return m_motifsRevision; }

signals:
    void motifColorChanged(const Motif &motif);
    void highlightsChanged();
    void motifsRevisionChanged();

private slots:
    void onHighlightsChanged();
    void onEditAnswerEnd(int sourceId, int questionId);

private:
    // Runs a reload that a trigger asked for, unless the model is empty or a batch is in flight.
    void runPendingCountsReload();
    int ownCount(int motifId) const;
    void emitAllRowsChanged(const QVector<int> &roles);
    // A child came or went: its parent's hasChildren role may have changed.
    void emitParentHasChildrenChanged(const Motif &child);

    KeyVariantValueModelList<int> m_counts;
    int m_maximumCount = 1;
    bool m_groupFilterOn = false;
    bool m_countsReloadPending = false;
    int m_motifsRevision = 0;
    // The motifs on a loop of parents, as of the revision that found them.
    mutable QSet<int> m_cycleIds;
    mutable int m_cycleRevision = -1;

    const QSet<int> &cycleIdsLocked() const;
};
