#pragma once

#include "dataaccess.h"
#include "guithread.h"
#include "imodel.h"
#include "imodellistbase.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMutexLocker>
#include <QRecursiveMutex>
#include <QVector>

#include <algorithm>

// The list model of one entity type: entity values in display order under a recursive lock, one
// role per field of the entity's field table, kept up to date one entity at a time (add or
// update by key, delete by key) or wholesale (install a list with the fewest notifications).
// T is the entity value type, K its key type (int, or QString for text keys) and F its field
// enumeration, whose numbers are the roles.
//
// Notifications, hooks, initialDataSet and modelDeleted are emitted with the lock held; directly
// connected receivers may call back into the model on the same thread.
template<typename T, typename K, typename F>
class IModelList : public IModelListBase
{
public:
    // What lookups return when they find nothing: a default-constructed, invalid entity.
    static const T INVALID_INSTANCE;

    explicit IModelList(DataHelper &dataHelper, QObject *parent = nullptr)
        : IModelListBase(dataHelper, parent)
    {
        qRegisterMetaType<QList<T>>();
    }

    // The number of rows; a row has no children.
    int rowCount(const QModelIndex &parent = QModelIndex()) const override
    {
        QMutexLocker locker(&m_lock);
        return parent.isValid() ? 0 : m_rows.size();
    }

    // The stored value of the row's field; invalid for a bad index or an unknown role.
    QVariant data(const QModelIndex &index, int role) const override
    {
        QMutexLocker locker(&m_lock);
        if (!index.isValid() || index.row() < 0 || index.row() >= m_rows.size())
            return QVariant();
        return m_rows.at(index.row()).getFieldValue(role, ValueMode::Stored);
    }

    QHash<int, QByteArray> roleNames() const override { return T::roleNamesForModel(); }

    void fetchAll() override
    {
        const QList<T> items = findAllItems();
        emit asyncDataFetched(QVariant::fromValue(items));
    }

    // Installs the list that the value carries; a value of another type empties the model.
    void setDataFromVariant(const QVariant &data) override
    {
        setData(data.canConvert<QList<T>>() ? data.value<QList<T>>() : QList<T>());
    }

    // A copy of the row's entity, or of INVALID_INSTANCE outside the list.
    virtual T get(int row) const
    {
        QMutexLocker locker(&m_lock);
        return row >= 0 && row < m_rows.size() ? m_rows.at(row) : INVALID_INSTANCE;
    }

    // The key of the row's entity, or INVALID_INSTANCE's outside the list; no copy of the entity.
    K idAt(int row) const
    {
        QMutexLocker locker(&m_lock);
        return row >= 0 && row < m_rows.size() ? m_rows.at(row).getId() : INVALID_INSTANCE.getId();
    }

    // Installs a whole list, matching rows by position: a reset when the model was empty, else
    // one insertion or removal at the end and one dataChanged over the rows that stay (all
    // roles). The first install after a reset of the flag emits initialDataSet.
    virtual void setData(const QList<T> &items)
    {
        assertOnGuiThread("IModelList::setData");
        QMutexLocker locker(&m_lock);
        const int oldCount = m_rows.size();
        const int newCount = items.size();
        if (oldCount == 0 && newCount == 0)
            return;
        if (oldCount == 0) {
            beginResetModel();
            m_rows = items;
            endResetModel();
        } else if (oldCount == newCount) {
            m_rows = items;
            emit dataChanged(index(0), index(newCount - 1));
        } else if (oldCount < newCount) {
            beginInsertRows(QModelIndex(), oldCount, newCount - 1);
            m_rows = items;
            endInsertRows();
            emit dataChanged(index(0), index(oldCount - 1));
        } else {
            beginRemoveRows(QModelIndex(), newCount, oldCount - 1);
            m_rows = items;
            endRemoveRows();
            if (newCount > 0)
                emit dataChanged(index(0), index(newCount - 1));
        }
        markInitialDataSet();
    }

    // Adds or updates the entity of one JSON object, or of every object of an array. An array
    // ends with one dataChanged over the rows that were there before and sets the initial-data
    // flag, even when it is empty.
    virtual void updateFromJson(const QJsonValue &value)
    {
        assertOnGuiThread("IModelList::updateFromJson");
        QMutexLocker locker(&m_lock);
        const int oldCount = m_rows.size();
        if (!value.isArray()) {
            addOrUpdateFromJson(value.toObject());
            return;
        }
        const QJsonArray array = value.toArray();
        qDebug() << "updateFromJson" << array.size();
        for (const QJsonValue &element : array)
            addOrUpdateFromJson(element.toObject());
        if (oldCount > 0)
            emit dataChanged(index(0), index(std::min(oldCount, m_rows.size()) - 1));
        markInitialDataSet();
    }

    virtual QJsonArray itemsToJsonArray() const { return toJsonArray(rowsCopy()); }

    // One property map per row, in row order.
    virtual QVariantList itemsToVariantList() const
    {
        QVariantList list;
        const QList<T> rows = rowsCopy();
        list.reserve(rows.size());
        for (const T &item : rows)
            list.append(item.propertyMap());
        return list;
    }

    // The row at which addModel inserts: here the end.
    virtual int bestIndexToAddModel(const T &item) const
    {
        Q_UNUSED(item)
        QMutexLocker locker(&m_lock);
        return m_rows.size();
    }

    // The list query of a reload: every row of the type, in the service's order. A type that
    // the service cannot list (a model of preferences) reloads to no rows.
    virtual QList<T> findAllItems() const
    {
        if constexpr (DataOperations<T>::findAll)
            return m_dataHelper.findAll<T>();
        else
            return QList<T>();
    }

    // Adds or updates the entity of a JSON object whose id is present and neither 0 nor empty.
    virtual void addOrUpdateFromJson(const QJsonObject &object)
    {
        const auto id = object.constFind(T::getFieldName(T::getIdField()));
        if (id == object.constEnd() || (id->toInt() == 0 && id->toString().isEmpty()))
            return;
        addOrUpdateModel(T(object, ""));
    }

    virtual void onModelDeleted(int row, const T &item)
    {
        Q_UNUSED(row)
        Q_UNUSED(item)
    }
    virtual void onModelRemoved(int row, const T &item)
    {
        Q_UNUSED(row)
        Q_UNUSED(item)
    }
    // After every add, delete or remove.
    virtual void onModelChanged() {}
    virtual void onModelAdded(int row, const T &item)
    {
        Q_UNUSED(row)
        Q_UNUSED(item)
    }
    // After addOrUpdateModel replaced a row, also when no role changed.
    virtual void onModelUpdated(int row, const T &item, QVector<int> changedRoles)
    {
        Q_UNUSED(row)
        Q_UNUSED(item)
        Q_UNUSED(changedRoles)
    }

    // Ignores an invalid entity; otherwise adds it, or replaces the row with its key and
    // notifies exactly the roles whose values changed.
    void addOrUpdateModel(const T &item)
    {
        if (!item.isValid())
            return;
        assertOnGuiThread("IModelList::addOrUpdateModel");
        QMutexLocker locker(&m_lock);
        const int row = findIndexOfItemWithId(item.getId());
        if (row < 0) {
            addModel(item);
            return;
        }
        const QVector<int> changed = changedProperties(m_rows.at(row), item);
        m_rows[row] = item;
        onModelUpdated(row, item, changed);
        if (!changed.isEmpty())
            emit dataChanged(index(row), index(row), changed);
    }

    void addModel(const T &item)
    {
        assertOnGuiThread("IModelList::addModel");
        QMutexLocker locker(&m_lock);
        const int row = bestIndexToAddModel(item);
        beginInsertRows(QModelIndex(), row, row);
        m_rows.insert(row, item);
        endInsertRows();
        onModelAdded(row, item);
        onModelChanged();
    }

    // Removes the row with the key, runs the delete hooks and emits modelDeleted.
    bool deleteModel(const K &key) { return takeRow(key, true); }
    bool deleteModel(const T &item) { return item.isValid() && deleteModel(item.getId()); }
    // Removes the row with the key like deleteModel, with its own hook and no modelDeleted.
    bool removeModel(const K &key) { return takeRow(key, false); }

    // The row of the entity with the key, scanning from the last row; -1 when none.
    int findIndexOfItemWithId(const K &key) const
    {
        QMutexLocker locker(&m_lock);
        for (int row = m_rows.size() - 1; row >= 0; --row) {
            if (m_rows.at(row).getId() == key)
                return row;
        }
        return -1;
    }

    // A copy of the entity with the key, or INVALID_INSTANCE. A copy, not a reference into the
    // rows: a push handled in a nested event loop may change the rows while the caller holds it.
    T findItemWithId(const K &key) const
    {
        QMutexLocker locker(&m_lock);
        const int row = findIndexOfItemWithId(key);
        return row < 0 ? INVALID_INSTANCE : m_rows.at(row);
    }

    // A copy of every row, in row order.
    QList<T> items() const { return rowsCopy(); }

    // A reference to the row with the key inside the list, or to INVALID_INSTANCE. It stays valid
    // only while that row is neither removed nor replaced; callers that may run a nested event
    // loop (a service call, a signal) take findItemWithId's copy instead.
    const T &itemRefWithId(const K &key) const
    {
        QMutexLocker locker(&m_lock);
        const int row = findIndexOfItemWithId(key);
        return row < 0 ? INVALID_INSTANCE : m_rows.at(row);
    }

    // The roles whose stored values differ, in ascending order, over every field of the table.
    QVector<int> changedProperties(const T &oldItem, const T &newItem) const
    {
        QVector<int> changed;
        const auto &fields = T::getAllFields();
        for (auto it = fields.constBegin(); it != fields.constEnd(); ++it) {
            const int field = static_cast<int>(it.key());
            if (oldItem.getFieldValue(field, ValueMode::Stored)
                != newItem.getFieldValue(field, ValueMode::Stored))
                changed.append(field);
        }
        return changed;
    }

    // Removes every row in one reset; hooks and the initial-data flag are left alone.
    void clear()
    {
        assertOnGuiThread("IModelList::clear");
        QMutexLocker locker(&m_lock);
        beginResetModel();
        m_rows.clear();
        endResetModel();
    }

    static QJsonArray toJsonArray(const QList<T> &items)
    {
        QJsonArray array;
        for (const T &item : items)
            array.append(item.toJsonValue());
        return array;
    }

protected:
    // A shared copy of the rows, taken under the lock; scans over all rows walk such a copy.
    QList<T> rowsCopy() const
    {
        QMutexLocker locker(&m_lock);
        return m_rows;
    }

    QList<T> m_rows;
    mutable QRecursiveMutex m_lock;

private:
    void markInitialDataSet()
    {
        if (m_initialDataSet)
            return;
        m_initialDataSet = true;
        emit initialDataSet();
    }

    bool takeRow(const K &key, bool deleted)
    {
        assertOnGuiThread("IModelList::deleteModel");
        QMutexLocker locker(&m_lock);
        const int row = findIndexOfItemWithId(key);
        if (row < 0)
            return false;
        const T item = m_rows.at(row);
        beginRemoveRows(QModelIndex(), row, row);
        m_rows.removeAt(row);
        endRemoveRows();
        if (deleted)
            onModelDeleted(row, item);
        else
            onModelRemoved(row, item);
        onModelChanged();
        if (deleted)
            emit modelDeleted();
        return true;
    }
};

template<typename T, typename K, typename F>
const T IModelList<T, K, F>::INVALID_INSTANCE{};
