#pragma once

#include <QList>
#include <QMutexLocker>
#include <QRecursiveMutex>

// The list of the entities of one type that a model of the open project holds, guarded by a
// recursive lock. T is the entity value type, K its key type and F its field enumeration.
template<typename T, typename K, typename F>
class IModelList
{
public:
    // What lookups return when they find nothing: a default-constructed, invalid entity.
    static const T INVALID_INSTANCE;

    IModelList() = default;
    IModelList(const IModelList &) = delete;
    IModelList &operator=(const IModelList &) = delete;
    virtual ~IModelList() = default;

    // A copy of the entity at the row, or of INVALID_INSTANCE outside the list.
    virtual T get(int row) const
    {
        QMutexLocker locker(&m_lock);
        return row >= 0 && row < m_rows.size() ? m_rows.at(row) : INVALID_INSTANCE;
    }

    // Installs a whole list.
    virtual void setData(const QList<T> &items)
    {
        QMutexLocker locker(&m_lock);
        m_rows = items;
    }

    int count() const
    {
        QMutexLocker locker(&m_lock);
        return m_rows.size();
    }

    // The row of the entity with that key, scanning from the last row; -1 when none.
    int findIndexOfItemWithId(const K &key) const
    {
        QMutexLocker locker(&m_lock);
        for (int row = m_rows.size() - 1; row >= 0; --row) {
            if (m_rows.at(row).getId() == key)
                return row;
        }
        return -1;
    }

    // The stored entity with that key, or INVALID_INSTANCE. The reference stays valid only until
    // the rows next change.
    const T &findItemWithId(const K &key) const
    {
        QMutexLocker locker(&m_lock);
        const int row = findIndexOfItemWithId(key);
        return row < 0 ? INVALID_INSTANCE : m_rows.at(row);
    }

protected:
    QList<T> m_rows;
    mutable QRecursiveMutex m_lock;
};

template<typename T, typename K, typename F>
const T IModelList<T, K, F>::INVALID_INSTANCE{};
