/*
 * Passes a growing prefix of a source model's rows through under the same row numbers, with only
 * the length of the prefix kept here. The source's insert and remove signals come in pairs: the
 * announcing one works out which shown rows are affected and begins the change, the finishing one
 * adjusts the length and ends it. The pending counts carry that decision between the two, zero
 * meaning that nothing was begun.
 */
#include "fetchmorelistmodel.h"

#include <algorithm>

FetchMoreListModel::FetchMoreListModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

FetchMoreListModel::FetchMoreListModel(QAbstractItemModel *sourceModel, QObject *parent)
    : QAbstractListModel(parent)
{
    setSourceModel(sourceModel);
}

void FetchMoreListModel::setSourceModel(QAbstractItemModel *sourceModel)
{
    if (sourceModel == m_source)
        return;
    beginResetModel();
    // Drops every connection from the old source, the destroyed handler included, so it can no
    // longer alter the row count.
    if (m_source)
        disconnect(m_source, nullptr, this, nullptr);
    m_source = sourceModel;
    m_shown = m_source ? std::max(0, std::min(m_source->rowCount(), FirstRows)) : 0;
    m_pendingInserted = 0;
    m_pendingRemoved = 0;
    if (m_source) {
        connect(m_source, &QAbstractItemModel::modelReset, this, &FetchMoreListModel::reset);
        connect(m_source, &QAbstractItemModel::rowsAboutToBeInserted, this,
                &FetchMoreListModel::onRowsAboutToBeInserted);
        connect(m_source, &QAbstractItemModel::rowsInserted, this,
                &FetchMoreListModel::onRowsInserted);
        connect(m_source, &QAbstractItemModel::rowsAboutToBeRemoved, this,
                &FetchMoreListModel::onRowsAboutToBeRemoved);
        connect(m_source, &QAbstractItemModel::rowsRemoved, this,
                &FetchMoreListModel::onRowsRemoved);
        connect(m_source, &QAbstractItemModel::dataChanged, this,
                &FetchMoreListModel::onDataChanged);
        // QPointer is already null when destroyed is emitted, so only the count is left to clear.
        connect(m_source, &QObject::destroyed, this, [this] {
            beginResetModel();
            m_shown = 0;
            endResetModel();
            emit sourceModelChanged();
        });
    }
    endResetModel();
    emit sourceModelChanged();
}

bool FetchMoreListModel::canFetchMore() const
{
    return m_source && m_source->rowCount() > m_shown;
}

void FetchMoreListModel::fetchMore()
{
    if (!m_source)
        return;
    // With 250 source rows, successive calls show 120, 220 and then 250.
    const int count = std::min(m_source->rowCount() - m_shown, FetchRows);
    if (count <= 0)
        return;
    beginInsertRows(QModelIndex(), m_shown, m_shown + count - 1);
    m_shown += count;
    endInsertRows();
}

int FetchMoreListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_shown;
}

QVariant FetchMoreListModel::data(const QModelIndex &index, int role) const
{
    // The source can briefly have fewer rows than m_shown, since the count drops only after the
    // source has removed its rows.
    if (!m_source || !index.isValid() || index.row() >= m_shown
        || index.row() >= m_source->rowCount())
        return QVariant();
    return m_source->data(m_source->index(index.row(), 0), role);
}

QHash<int, QByteArray> FetchMoreListModel::roleNames() const
{
    return m_source ? m_source->roleNames() : QAbstractListModel::roleNames();
}

void FetchMoreListModel::reset()
{
    // Unless nothing was shown, a source reset becomes a row change at the end plus dataChanged
    // for the rows that remain. With 120 shown and 50 now in the source, rows 20 to 119 are
    // removed and 0 to 19 are refreshed.
    const int shown = std::max(0, std::min(m_source ? m_source->rowCount() : 0, FirstRows));
    const int old = m_shown;
    if (old == 0) {
        beginResetModel();
        m_shown = shown;
        endResetModel();
    } else if (old == shown) {
        emit dataChanged(index(0), index(old - 1));
    } else if (old < shown) {
        beginInsertRows(QModelIndex(), old, shown - 1);
        m_shown = shown;
        endInsertRows();
        emit dataChanged(index(0), index(old - 1));
    } else {
        beginRemoveRows(QModelIndex(), shown, old - 1);
        m_shown = shown;
        endRemoveRows();
        if (shown > 0)
            emit dataChanged(index(0), index(shown - 1));
    }
}

void FetchMoreListModel::onRowsAboutToBeInserted(const QModelIndex &parent, int first, int last)
{
    m_pendingInserted = 0;
    if (parent.isValid() || first > m_shown)
        return;
    const int count = last - first + 1;
    // An insertion among the shown rows is taken whole, as the rows after it shift. One right at
    // the end only fills up to FirstRows: with 18 shown, 5 appended rows add 2, and the rest wait
    // for fetchMore().
    if (first < m_shown)
        m_pendingInserted = count;
    else
        m_pendingInserted = std::min(count, std::max(0, FirstRows - m_shown));
    if (m_pendingInserted > 0)
        beginInsertRows(QModelIndex(), first, first + m_pendingInserted - 1);
}

void FetchMoreListModel::onRowsInserted(const QModelIndex &parent)
{
    if (parent.isValid() || m_pendingInserted == 0)
        return;
    // The count grows only now, when the source can already deliver the new rows.
    m_shown += m_pendingInserted;
    m_pendingInserted = 0;
    endInsertRows();
}

void FetchMoreListModel::onRowsAboutToBeRemoved(const QModelIndex &parent, int first, int last)
{
    m_pendingRemoved = 0;
    if (parent.isValid() || first >= m_shown)
        return;
    // Only the shown part is removed: with 20 shown, removing 15 to 30 takes out 15 to 19. Hidden
    // rows do not move up to replace them; fetchMore() brings them in.
    const int lastShown = std::min(last, m_shown - 1);
    m_pendingRemoved = lastShown - first + 1;
    beginRemoveRows(QModelIndex(), first, lastShown);
}

void FetchMoreListModel::onRowsRemoved(const QModelIndex &parent)
{
    if (parent.isValid() || m_pendingRemoved == 0)
        return;
    m_shown -= m_pendingRemoved;
    m_pendingRemoved = 0;
    endRemoveRows();
}

void FetchMoreListModel::onDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                                       const QVector<int> &roles)
{
    if (topLeft.parent().isValid() || topLeft.row() >= m_shown)
        return;
    // The range is cut at the last shown row, because index() gives an invalid index beyond it.
    emit dataChanged(index(topLeft.row()), index(std::min(bottomRight.row(), m_shown - 1)), roles);
}
