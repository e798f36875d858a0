/*
 * Cuts one three-level hierarchy out of the flat motif model. reloadMotifs works out the id list,
 * the levels and the positions; the filter and the order then read only the positions, so these
 * must be in place before the filter is invalidated. Row and has-children changes go through a
 * restartable timer, while a new motif id or a saved child of a shown motif rebuilds at once.
 */
#include "motifhierarchymodel.h"

#include "delayedsignaltrigger.h"
#include "modelcontext.h"
#include "motifmodel.h"

#include <QVector>

MotifHierarchyModel::MotifHierarchyModel(QObject *parent)
    : BaseProxyModelWithManualSortOrder(parent)
    , m_reloadTrigger(new DelayedSignalTrigger(500, this))
{
    ModelContext *session = ModelContext::current();
    setTypedSourceModel(session->getMotifModel());
    sort(0, Qt::AscendingOrder);

    // These are the proxy's own signals, so rows that the filter rejects do not restart the delay
    // when they come or go. The row changes of a rebuild restart it too; the next rebuild then
    // finds the same ids, unless the motifs changed meanwhile, and emits nothing.
    connect(this, &QAbstractItemModel::rowsInserted, m_reloadTrigger,
            &DelayedSignalTrigger::restart);
    connect(this, &QAbstractItemModel::rowsRemoved, m_reloadTrigger, &DelayedSignalTrigger::restart);
    connect(this, &QAbstractItemModel::modelReset, m_reloadTrigger, &DelayedSignalTrigger::restart);
    connect(this, &QAbstractItemModel::dataChanged, this, &MotifHierarchyModel::onDataChanged);
    connect(m_reloadTrigger, &QTimer::timeout, this, &MotifHierarchyModel::reloadMotifs);
    connect(session, &ModelContext::motifUpdated, this, &MotifHierarchyModel::onMotifUpdated);
}

void MotifHierarchyModel::setMotifId(int motifId)
{
    if (motifId == m_motifId)
        return;
    m_motifId = motifId;
    emit motifIdChanged();
    reloadMotifs();
}

QList<int> MotifHierarchyModel::motifIds() const
{
    return currentSortOrder();
}

QVariant MotifHierarchyModel::data(const QModelIndex &index, int role) const
{
    if (role != LevelRole)
        return BaseProxyModelWithManualSortOrder::data(index, role);
    // Levels are stored by motif id, not by row, so they stay right when rows move; the source row
    // is needed to get the id.
    const QModelIndex source = mapToSource(index);
    if (!source.isValid() || !typedSourceModel())
        return QVariant();
    return m_levels.value(typedSourceModel()->idAt(source.row()), 0);
}

QHash<int, QByteArray> MotifHierarchyModel::roleNames() const
{
    QHash<int, QByteArray> names = BaseProxyModelWithManualSortOrder::roleNames();
    names.insert(LevelRole, QByteArrayLiteral("level"));
    return names;
}

void MotifHierarchyModel::reloadMotifs()
{
    const MotifModel *motifs = typedSourceModel();
    if (!motifs || motifs->findIndexOfItemWithId(m_motifId) < 0) {
        // Without positions the filter rejects every row, which empties the model.
        m_levels.clear();
        m_positions.clear();
        setManualSortOrder({});
        invalidateFilter();
        emit motifIdsChanged();
        return;
    }

    // The children and each child's children in the motif model's row order (what
    // motifsForParent gives), from two passes over one copy of the rows.
    const QList<Motif> rows = motifs->items();
    QList<int> childIds;
    QHash<int, int> childIndex;
    for (const Motif &motif : rows) {
        // A motif that names itself as parent must not become its own child.
        if (motif.parentMotifId() == m_motifId && motif.getId() != m_motifId) {
            childIndex.insert(motif.getId(), childIds.size());
            childIds.append(motif.getId());
        }
    }
    QVector<QList<int>> grandchildIds(childIds.size());
    for (const Motif &motif : rows) {
        const auto child = childIndex.constFind(motif.parentMotifId());
        if (child != childIndex.constEnd() && motif.getId() != motif.parentMotifId())
            grandchildIds[child.value()].append(motif.getId());
    }

    // For motif 1 with children 2 and 3, and 4 under 2, the ids become 1, 2, 4, 3 with levels 0,
    // 1, 2, 1.
    QList<int> ids{m_motifId};
    QHash<int, int> levels{{m_motifId, 0}};
    for (int child = 0; child < childIds.size(); ++child) {
        ids.append(childIds.at(child));
        levels.insert(childIds.at(child), 1);
        for (int grandchild : qAsConst(grandchildIds.at(child))) {
            ids.append(grandchild);
            levels.insert(grandchild, 2);
        }
    }

    // Compared here because setManualSortOrder below replaces the old list.
    const bool changed = ids != manualSortOrder();
    QHash<int, int> positions;
    positions.reserve(ids.size());
    // Backwards, so that an id listed twice keeps its first place. If 1 and 2 are each other's
    // parent, the ids are 1, 2, 1, and the insert at 0 replaces the one at 2.
    for (int position = ids.size() - 1; position >= 0; --position)
        positions.insert(ids.at(position), position);
    m_levels = levels;
    m_positions = positions;
    setManualSortOrder(ids);
    invalidateFilter();
    // The filter places new rows by the list but leaves the rows it kept where they were; a
    // motif that moved within the hierarchy needs the rows sorted again (a sort to the same order
    // is skipped, hence the detour through the other one).
    if (changed && currentSortOrder() != ids) {
        sort(0, Qt::DescendingOrder);
        sort(0, Qt::AscendingOrder);
    }
    if (changed)
        emit motifIdsChanged();
}

void MotifHierarchyModel::onDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                                        const QVector<int> &roles)
{
    // An empty role list, as the motif model sends when visibility changes, does not restart the
    // delay.
    Q_UNUSED(topLeft)
    Q_UNUSED(bottomRight)
    if (roles.contains(MotifModel::HAS_CHILDREN_ROLE()))
        m_reloadTrigger->restart();
}

bool MotifHierarchyModel::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    Q_UNUSED(sourceParent)
    const MotifModel *motifs = typedSourceModel();
    return motifs && m_positions.contains(motifs->idAt(sourceRow));
}

bool MotifHierarchyModel::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    const MotifModel *motifs = typedSourceModel();
    if (!motifs)
        return false;
    // An unlisted motif has position -1 and sorts before the listed ones; two unlisted ones count
    // as equal, which keeps the order strict.
    const int leftPosition = positionOf(motifs->idAt(left.row()));
    const int rightPosition = positionOf(motifs->idAt(right.row()));
    if (rightPosition < 0)
        return false;
    return leftPosition < rightPosition;
}

void MotifHierarchyModel::onMotifUpdated(int motifId)
{
    // A motif already shown is left to the delayed rebuild.
    const QList<int> shown = motifIds();
    if (shown.contains(motifId))
        return;
    const MotifModel *motifs = ModelContext::current()->getMotifModel();
    // The rebuild comes before the signal, so listeners of motifAdded read the new list.
    if (motifs && shown.contains(motifs->findItemWithId(motifId).parentMotifId())) {
        reloadMotifs();
        emit motifAdded(motifId);
    }
}

int MotifHierarchyModel::positionOf(int motifId) const
{
    return m_positions.value(motifId, -1);
}
