/*
 * Filters the flat motif model down to one level of the motif tree and sorts it by the chosen key.
 * A new parent id reruns the filter and a new sort type picks a role and sorts again, while an
 * unchanged value does nothing. Questions about the whole tree go on to the motif model, with
 * fixed fallbacks when there is none.
 */
#include "motifproxymodel.h"

#include "modelcontext.h"

MotifProxyModel::MotifProxyModel(QObject *parent)
    : BaseProxyModelWithManualSortOrder(parent)
{
    setTypedSourceModel(ModelContext::current()->getMotifModel());
    // A changed filter also reaches these signals as inserted or removed rows, so count stays
    // current after setParentMotifId() too.
    connect(this, &QAbstractItemModel::rowsInserted, this, &MotifProxyModel::countChanged);
    connect(this, &QAbstractItemModel::rowsRemoved, this, &MotifProxyModel::countChanged);
    connect(this, &QAbstractItemModel::modelReset, this, &MotifProxyModel::countChanged);
    if (MotifModel *motifs = typedSourceModel())
        connect(motifs, &MotifModel::motifsRevisionChanged, this,
                &MotifProxyModel::motifsRevisionChanged);
}

int MotifProxyModel::motifsRevision() const
{
    const MotifModel *motifs = typedSourceModel();
    return motifs ? motifs->motifsRevision() : 0;
}

void MotifProxyModel::setParentMotifId(int parentMotifId)
{
    if (parentMotifId == m_parentMotifId)
        return;
    // Set before the filter reruns, because filterAcceptsRow() reads it.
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
    // ByTitleDescending is 5, that is 4 + 1: bit 4 picks the title here and bit 0 makes
    // automaticSortOrder() descending. NoSort and ManualSort match no branch and keep role 0.
    int role = 0;
    if (sortType & ByTitle)
        role = static_cast<int>(MotifField::title);
    else if (sortType & ByTimestamp)
        role = static_cast<int>(MotifField::timestamp);
    else if (sortType & ByNumberOfHighlights)
        role = MotifModel::HIGHLIGHTS_COUNT_ROLE();
    setSortRole(role);
    sort(0, automaticSortOrder());
}

void MotifProxyModel::sort(int column, Qt::SortOrder order)
{
    BaseProxyModelWithManualSortOrder::sort(column, order);
}

Qt::SortOrder MotifProxyModel::automaticSortOrder() const
{
    return (m_sortType & 1) ? Qt::DescendingOrder : Qt::AscendingOrder;
}

bool MotifProxyModel::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    Q_UNUSED(sourceParent)
    const MotifModel *motifs = typedSourceModel();
    if (!motifs)
        return false;
    const int parentId = motifs->parentMotifIdAt(sourceRow);
    // A motif on a loop of parents has no top to hang from: it shows at the top level (and not
    // again under its parent, which would nest without end).
    const bool looped = motifs->inParentCycleAt(sourceRow);
    // With motif 5 under 6 and 6 under 5, both pass here, and the proxy for parent 5 leaves 6 out.
    if (m_parentMotifId <= 0)
        return parentId <= 0 || looped;
    return parentId == m_parentMotifId && !looped;
}
