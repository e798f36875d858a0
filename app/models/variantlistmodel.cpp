/*
 * Keeps a list of variants and reports each edit to attached views with the row notification that
 * fits it. The append, clear, remove and takeAt calls are thin layers over insert and removeAt,
 * where the range checks and the begin and end calls sit. setItems compares only the old and new
 * lengths, not the values, to choose between a reset, a refresh, an insertion and a removal. Edits
 * at positions out of range do nothing and emit nothing.
 */
#include "variantlistmodel.h"

VariantListModel::VariantListModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

int VariantListModel::rowCount(const QModelIndex &parent) const
{
    // A flat list has no child rows, so a valid parent must give 0.
    return parent.isValid() ? 0 : m_items.size();
}

QVariant VariantListModel::data(const QModelIndex &index, int role) const
{
    if (role != ModelDataRole || !index.isValid() || index.row() >= m_items.size())
        return QVariant();
    return m_items.at(index.row());
}

QHash<int, QByteArray> VariantListModel::roleNames() const
{
    return {{ModelDataRole, QByteArrayLiteral("modelData")}};
}

void VariantListModel::refreshRows(int first, int last)
{
    // Without a list of roles, dataChanged covers every role. Both rows must exist; callers skip
    // the call when no row is left.
    emit dataChanged(index(first), index(last));
}

void VariantListModel::setItems(const QVariantList &items)
{
    const int oldCount = m_items.size();
    const int newCount = items.size();
    // A first fill has no delegates to keep, so it resets just as simplified management does.
    if (m_simplifiedItemManagement || (oldCount == 0 && newCount > 0)) {
        beginResetModel();
        m_items = items;
        endResetModel();
        emit countChanged();
        emit itemsChanged();
        return;
    }
    // Empty replaced by empty: no signal is emitted.
    if (oldCount == 0)
        return;
    if (newCount == oldCount) {
        m_items = items;
        refreshRows(0, oldCount - 1);
        emit itemsChanged();
        return;
    }
    // Rows that stay keep their delegates; only the difference is inserted or removed.
    if (newCount > oldCount) {
        // Going from 3 to 5 items inserts rows 3 to 4, then refreshes rows 0 to 2, as their values
        // may differ too.
        beginInsertRows(QModelIndex(), oldCount, newCount - 1);
        m_items = items;
        endInsertRows();
        refreshRows(0, oldCount - 1);
    } else {
        // Going from 5 to 2 items removes rows 2 to 4, then refreshes rows 0 to 1.
        beginRemoveRows(QModelIndex(), newCount, oldCount - 1);
        m_items = items;
        endRemoveRows();
        if (newCount > 0)
            refreshRows(0, newCount - 1);
    }
    emit countChanged();
    emit itemsChanged();
}

void VariantListModel::setItemIdField(const QString &itemIdField)
{
    if (m_itemIdField == itemIdField)
        return;
    m_itemIdField = itemIdField;
    emit itemIdFieldChanged();
}

void VariantListModel::setDuplicatesAllowed(bool duplicatesAllowed)
{
    if (m_duplicatesAllowed == duplicatesAllowed)
        return;
    m_duplicatesAllowed = duplicatesAllowed;
    emit duplicatesAllowedChanged();
}

void VariantListModel::setDummy(bool dummy)
{
    if (m_dummy == dummy)
        return;
    m_dummy = dummy;
    emit dummyChanged();
}

// Decides how the next setItems call notifies; the present rows stay untouched.
void VariantListModel::setSimplifiedItemManagement(bool simplifiedItemManagement)
{
    if (m_simplifiedItemManagement == simplifiedItemManagement)
        return;
    m_simplifiedItemManagement = simplifiedItemManagement;
    emit simplifiedItemManagementChanged();
}

void VariantListModel::toggleDummy()
{
    m_dummy = !m_dummy;
    emit dummyChanged();
}

void VariantListModel::notifyItemChanged(const QVariant &item)
{
    const int row = m_items.indexOf(item);
    if (row >= 0)
        refreshRows(row, row);
}

void VariantListModel::append(const QVariant &item)
{
    insert(m_items.size(), item);
}

void VariantListModel::append(const QVariantList &items)
{
    insert(m_items.size(), items);
}

void VariantListModel::insert(int i, const QVariant &item)
{
    insert(i, QVariantList{item});
}

// Position m_items.size() is allowed and appends. Two items inserted at 1 become rows 1 and 2 in
// their given order.
void VariantListModel::insert(int i, const QVariantList &items)
{
    if (i < 0 || i > m_items.size() || items.isEmpty())
        return;
    beginInsertRows(QModelIndex(), i, i + items.size() - 1);
    for (int k = 0; k < items.size(); ++k)
        m_items.insert(i + k, items.at(k));
    endInsertRows();
    emit countChanged();
}

void VariantListModel::replace(int i, const QVariant &item)
{
    if (i < 0 || i >= m_items.size())
        return;
    m_items.replace(i, item);
    refreshRows(i, i);
}

// Moving row 1 to 3 passes 4 to Qt, moving row 3 to 1 passes 1. With from equal to to,
// beginMoveRows refuses and nothing happens.
void VariantListModel::move(int from, int to)
{
    if (from < 0 || from >= m_items.size() || to < 0 || to >= m_items.size())
        return;
    // Qt counts the destination before the move: a row moved down lands before to + 1.
    if (!beginMoveRows(QModelIndex(), from, from, QModelIndex(), to > from ? to + 1 : to))
        return;
    m_items.move(from, to);
    endMoveRows();
}

void VariantListModel::removeAt(int i, int count)
{
    if (count <= 0 || i < 0 || i >= m_items.size())
        return;
    // A count that reaches past the end is cut: with 5 rows, i = 3 and count = 10, last is 4.
    const int last = qMin(i + count, m_items.size()) - 1;
    beginRemoveRows(QModelIndex(), i, last);
    m_items.erase(m_items.begin() + i, m_items.begin() + last + 1);
    endRemoveRows();
    emit countChanged();
}

void VariantListModel::removeAt(int i)
{
    removeAt(i, 1);
}

QVariant VariantListModel::takeAt(int i)
{
    if (i < 0 || i >= m_items.size())
        return QVariant();
    // The value is copied first, because removeAt destroys the element.
    const QVariant item = m_items.at(i);
    removeAt(i, 1);
    return item;
}

// On an empty list the count is 0, so removeAt returns without a signal.
void VariantListModel::clear()
{
    removeAt(0, m_items.size());
}

bool VariantListModel::remove(const QVariant &item)
{
    const int row = m_items.indexOf(item);
    if (row < 0)
        return false;
    removeAt(row, 1);
    return true;
}

bool VariantListModel::contains(const QVariant &item) const
{
    return m_items.contains(item);
}

int VariantListModel::indexOf(const QVariant &item, int from) const
{
    return m_items.indexOf(item, from);
}

int VariantListModel::indexOf(const QVariant &item) const
{
    return m_items.indexOf(item);
}

int VariantListModel::lastIndexOf(const QVariant &item, int from) const
{
    return m_items.lastIndexOf(item, from);
}

int VariantListModel::lastIndexOf(const QVariant &item) const
{
    return m_items.lastIndexOf(item);
}

QVariant VariantListModel::get(int i) const
{
    return i >= 0 && i < m_items.size() ? m_items.at(i) : QVariant();
}
