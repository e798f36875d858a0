#include "motifproxymodel.h"

#include "modelcontext.h"

MotifProxyModel::MotifProxyModel(QObject *parent)
    : BaseProxyModelWithManualSortOrder(parent)
{
    setTypedSourceModel(ModelContext::current()->getMotifModel());
    connect(this, &QAbstractItemModel::rowsInserted, this, &MotifProxyModel::countChanged);
    connect(this, &QAbstractItemModel::rowsRemoved, this, &MotifProxyModel::countChanged);
    connect(this, &QAbstractItemModel::modelReset, this, &MotifProxyModel::countChanged);
    if (MotifModel *motifs = typedSourceModel()) {
        auto changed = [this] {
            ++m_motifsRevision;
            emit motifsRevisionChanged();
        };
        connect(motifs, &QAbstractItemModel::dataChanged, this, changed);
        connect(motifs, &QAbstractItemModel::rowsInserted, this, changed);
        connect(motifs, &QAbstractItemModel::rowsRemoved, this, changed);
        connect(motifs, &QAbstractItemModel::rowsMoved, this, changed);
        connect(motifs, &QAbstractItemModel::modelReset, this, changed);
        connect(motifs, &QAbstractItemModel::layoutChanged, this, changed);
    }
}

void MotifProxyModel::setParentMotifId(int parentMotifId)
{
    if (parentMotifId == m_parentMotifId)
        return;
    m_parentMotifId = parentMotifId;
    invalidateFilter();
    emit parentMotifIdChanged();
}

int MotifProxyModel::treeRows(int motifId) const
{
    const MotifModel *motifs = typedSourceModel();
    return motifs ? motifs->treeRows(motifId) : 1;
}

void MotifProxyModel::setSortType(int sortType)
{
    if (sortType == m_sortType)
        return;
    m_sortType = sortType;
    emit sortTypeChanged();
    int role = 0;
    if (sortType & ByTitle)
        role = static_cast<int>(MotifField::title);
    else if (sortType & ByTimestamp)
        role = static_cast<int>(MotifField::timestamp);
    else if (sortType & ByNumberOfHighlights)
        role = MotifModel::HIGHLIGHTS_COUNT_ROLE();
    setSortRole(role);
    sort(0, (sortType & 1) ? Qt::DescendingOrder : Qt::AscendingOrder);
}

void MotifProxyModel::sort(int column, Qt::SortOrder order)
{
    BaseProxyModelWithManualSortOrder::sort(column, order);
}

bool MotifProxyModel::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    Q_UNUSED(sourceParent)
    const MotifModel *motifs = typedSourceModel();
    if (!motifs)
        return false;
    const int parentId = motifs->parentMotifIdAt(sourceRow);
    if (m_parentMotifId <= 0)
        return parentId <= 0;
    return parentId == m_parentMotifId;
}
