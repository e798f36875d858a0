/*
 * Ranks motifs by how many of their codings overlap with those of one central motif. A new central
 * id or a change of the coding counts leads to one combined query. Its answer is kept as a hash
 * from motif id to count, and only an answer that differs announces new role values and a fresh
 * sort. The roles, the sort comparison and the ring angle all read the stored result, so none of
 * them queries the service.
 */
#include "motifoverlapmodel.h"

#include "datahelper.h"
#include "modelcontext.h"
#include "motifmodel.h"

#include <QJsonObject>

#include <algorithm>

MotifOverlapModel::MotifOverlapModel(QObject *parent)
    : BaseProxyModel(parent)
    , m_motifModel(ModelContext::current()->getMotifModel())
{
    setSourceModel(m_motifModel);
    // The motif id is still -1 here, so this call sends no query.
    updateOverlaps();
    // With dynamic sorting off, the dataChanged of a new result moves no rows, and repeating
    // sort() with the same column and order really sorts again; with it on, Qt would return early.
    setDynamicSortFilter(false);
    sort(0, Qt::DescendingOrder);
    if (m_motifModel)
        connect(m_motifModel, &MotifModel::highlightsChanged, this,
                &MotifOverlapModel::updateOverlaps);
    connect(this, &MotifOverlapModel::newAsyncResultComputed, this,
            [this] { sort(0, Qt::DescendingOrder); });
}

void MotifOverlapModel::setMotifId(int motifId)
{
    if (motifId == m_motifId)
        return;
    m_motifId = motifId;
    emit motifIdChanged();
    updateOverlaps();
}

QVariant MotifOverlapModel::data(const QModelIndex &index, int role) const
{
    if (role != OverlapsRole && role != OverlapFactorRole)
        return BaseProxyModel::data(index, role);
    const QModelIndex source = mapToSource(index);
    if (role == OverlapsRole)
        return getOverlaps(source);
    return getOverlapFactor(source);
}

QHash<int, QByteArray> MotifOverlapModel::roleNames() const
{
    QHash<int, QByteArray> names = BaseProxyModel::roleNames();
    names.insert(OverlapsRole, QByteArrayLiteral("overlaps"));
    names.insert(OverlapFactorRole, QByteArrayLiteral("overlapFactor"));
    return names;
}

int MotifOverlapModel::getAngleForOverlap(int overlap) const
{
    // The division drops the remainder: seven other motifs with this count give 360 / 7 = 51.
    int count = 0;
    for (auto it = m_overlaps.constBegin(); it != m_overlaps.constEnd(); ++it) {
        // While motifIdChanged is being handled the hash is still that of the previous central
        // motif and may contain the new one.
        if (it.value() == overlap && it.key() != m_motifId)
            ++count;
    }
    return count >= 2 ? 360 / count : 30;
}

void MotifOverlapModel::updateOverlaps()
{
    if (m_motifId > 0)
        asyncUpdateOverlaps(m_motifId, getMotifIds(true));
}

// The caller waits for the answer despite the name. The alias number is the position in motifIds:
// central motif 3 with the list 7, 9 asks for o0 (3 and 7) and o1 (3 and 9), and o1 is stored
// under motif 9.
void MotifOverlapModel::asyncUpdateOverlaps(int centralMotifId, const QList<int> &motifIds)
{
    // One aliased field per other motif, answered in one round trip.
    QJsonObject answer;
    if (!motifIds.isEmpty()) {
        QString query = QStringLiteral("{");
        for (int i = 0; i < motifIds.size(); ++i)
            query += QStringLiteral("o%1: highlightOverlapCount(motifId1: %2 motifId2: %3) ")
                         .arg(i)
                         .arg(centralMotifId)
                         .arg(motifIds.at(i));
        query += QLatin1Char('}');
        if (DataHelper *helper = ModelContext::current()->dataHelper())
            answer = helper->rawData(query);
    }

    QHash<int, int> overlaps;
    overlaps.reserve(motifIds.size());
    int largest = 0;
    for (int i = 0; i < motifIds.size(); ++i) {
        const int count = answer.value(QStringLiteral("o%1").arg(i)).toInt(0);
        overlaps.insert(motifIds.at(i), count);
        largest = std::max(largest, count);
    }
    // The largest count follows from the hash, so it needs no comparison of its own.
    if (overlaps == m_overlaps)
        return;
    // Both fields are set before the signals because views and the sort read them. Every row is
    // announced, since a new largest count changes the factor of motifs whose own count stayed the
    // same.
    m_overlaps = overlaps;
    m_largestOverlap = largest;
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, 0), {OverlapsRole, OverlapFactorRole});
    emit newAsyncResultComputed();
}

QList<int> MotifOverlapModel::getMotifIds(bool leaveOutCentral) const
{
    QList<int> ids;
    if (!m_motifModel)
        return ids;
    const QList<Motif> motifs = m_motifModel->items();
    ids.reserve(motifs.size());
    for (const Motif &motif : motifs) {
        if (!leaveOutCentral || motif.getId() != m_motifId)
            ids.append(motif.getId());
    }
    return ids;
}

int MotifOverlapModel::getOverlaps(const QModelIndex &sourceIndex) const
{
    if (!m_motifModel || !sourceIndex.isValid())
        return 0;
    return overlapsOfMotif(m_motifModel->get(sourceIndex.row()).getId());
}

QVariant MotifOverlapModel::getOverlapFactor(const QModelIndex &sourceIndex) const
{
    if (m_largestOverlap <= 0)
        return 0;
    return static_cast<double>(getOverlaps(sourceIndex)) / m_largestOverlap;
}

// A descending sort puts row a before row b when lessThan(b, a) holds. For equal counts at source
// rows 2 and 5, lessThan(5, 2) is 5 > 2, so row 2 stays first.
bool MotifOverlapModel::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    const int leftCount = getOverlaps(left);
    const int rightCount = getOverlaps(right);
    if (leftCount != rightCount)
        return leftCount < rightCount;
    // Equal counts keep the motif model's order in either direction (the proxy's own sort keeps
    // the previous sorted order of equal rows, not the source's).
    return sortOrder() == Qt::DescendingOrder ? left.row() > right.row() : left.row() < right.row();
}

int MotifOverlapModel::overlapsOfMotif(int motifId) const
{
    // The central motif and motifs added since the last result have no entry and count as 0.
    return m_overlaps.value(motifId, 0);
}
