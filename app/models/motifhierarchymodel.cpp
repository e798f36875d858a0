#include "motifhierarchymodel.h"

#include "delayedsignaltrigger.h"
#include "tpjfile.h"

MotifHierarchyModel::MotifHierarchyModel(QObject *parent)
    : BaseProxyModelWithManualSortOrder(parent)
    , m_reloadTrigger(new DelayedSignalTrigger(500, this))
{
    TPJFile *session = TPJFile::instance();
    setTypedSourceModel(session->getMotifModel());
    sort(0, Qt::AscendingOrder);

    connect(this, &QAbstractItemModel::rowsInserted, m_reloadTrigger,
            &DelayedSignalTrigger::restart);
    connect(this, &QAbstractItemModel::rowsRemoved, m_reloadTrigger, &DelayedSignalTrigger::restart);
    connect(this, &QAbstractItemModel::modelReset, m_reloadTrigger, &DelayedSignalTrigger::restart);
    connect(this, &QAbstractItemModel::dataChanged, this, &MotifHierarchyModel::onDataChanged);
    connect(m_reloadTrigger, &QTimer::timeout, this, &MotifHierarchyModel::reloadMotifs);
    connect(session, &TPJFile::motifUpdated, this, &MotifHierarchyModel::onMotifUpdated);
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
    const QModelIndex source = mapToSource(index);
    if (!source.isValid() || !typedSourceModel())
        return QVariant();
    return m_levels.value(typedSourceModel()->get(source.row()).getId(), 0);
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
        m_levels.clear();
        m_positions.clear();
        setManualSortOrder({});
        invalidateFilter();
        emit motifIdsChanged();
        return;
    }

    QList<int> ids{m_motifId};
    QHash<int, int> levels{{m_motifId, 0}};
    for (const Motif &child : motifs->motifsForParent(m_motifId)) {
        ids.append(child.getId());
        levels.insert(child.getId(), 1);
        for (const Motif &grandchild : motifs->motifsForParent(child.getId())) {
            ids.append(grandchild.getId());
            levels.insert(grandchild.getId(), 2);
        }
    }

    const bool changed = ids != manualSortOrder();
    QHash<int, int> positions;
    positions.reserve(ids.size());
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
    Q_UNUSED(topLeft)
    Q_UNUSED(bottomRight)
    if (roles.contains(MotifModel::HAS_CHILDREN_ROLE()))
        m_reloadTrigger->restart();
}

bool MotifHierarchyModel::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    Q_UNUSED(sourceParent)
    const MotifModel *motifs = typedSourceModel();
    return motifs && m_positions.contains(motifs->get(sourceRow).getId());
}

bool MotifHierarchyModel::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    const MotifModel *motifs = typedSourceModel();
    if (!motifs)
        return false;
    const int leftPosition = positionOf(motifs->get(left.row()).getId());
    const int rightPosition = positionOf(motifs->get(right.row()).getId());
    if (rightPosition < 0)
        return false;
    return leftPosition < rightPosition;
}

void MotifHierarchyModel::onMotifUpdated(int motifId)
{
    const QList<int> shown = motifIds();
    if (shown.contains(motifId))
        return;
    if (shown.contains(TPJFile::instance()->motif(motifId).parentMotifId())) {
        reloadMotifs();
        emit motifAdded(motifId);
    }
}

int MotifHierarchyModel::positionOf(int motifId) const
{
    return m_positions.value(motifId, -1);
}
