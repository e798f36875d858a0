#pragma once

#include "progresslog.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QVector>

#include <algorithm>
#include <memory>
#include <vector>

// Giving the entities of one list other ids while every reference to them follows, with indexes
// of ids and of reference values so that a whole pass over a list stays linear. The lists stay
// the truth: an index lives only while nothing else changes the lists that it covers.
namespace Renumbering {

// One reference field of one list: the rows by the id that they hold.
class References
{
public:
    virtual ~References() = default;
    // Every row holding `from` holds `to` afterwards.
    virtual void move(int from, int to) = 0;
};

template<typename R>
class FieldReferences final : public References
{
public:
    using Getter = int (R::*)() const;
    using Setter = void (R::*)(int);

    // With writeIds, the id of every row that moves is written on a line of its own, in list
    // order, before it changes.
    FieldReferences(QList<R> &rows, Getter get, Setter set, bool writeIds)
        : m_rows(rows)
        , m_set(set)
        , m_writeIds(writeIds)
    {
        for (int row = 0; row < rows.size(); ++row)
            m_byValue[(rows.at(row).*get)()].append(row);
    }

    void move(int from, int to) override
    {
        // Taken by key: erasing through an iterator walks the buckets to the next entry.
        QVector<int> rows = m_byValue.take(from);
        if (rows.isEmpty())
            return;
        if (m_writeIds) {
            std::sort(rows.begin(), rows.end());
            for (int row : qAsConst(rows))
                ProgressLog::line(m_rows.at(row).getId());
        }
        for (int row : qAsConst(rows))
            (m_rows[row].*m_set)(to);
        m_byValue[to] += rows;
    }

private:
    QList<R> &m_rows;
    Setter m_set;
    bool m_writeIds;
    QHash<int, QVector<int>> m_byValue;
};

// The renumbering of one list. An entity whose id is taken by the new id moves out of the way
// first, by the shift, and takes its references with it; it never lands on the id being given
// up nor on the id of an entity that was set aside (forget).
template<typename T>
class Ids
{
public:
    using Setter = void (T::*)(int);

    Ids(QList<T> &list, Setter set, int shift, const char *logText)
        : m_list(list)
        , m_set(set)
        , m_shift(shift)
        , m_logText(logText ? QString::fromLatin1(logText) : QString())
    {
        for (int at = 0; at < list.size(); ++at)
            m_positions[list.at(at).getId()].append(at);
    }

    template<typename R>
    Ids &references(QList<R> &rows, typename FieldReferences<R>::Getter get,
                    typename FieldReferences<R>::Setter set, bool writeIds = false)
    {
        m_references.push_back(std::make_unique<FieldReferences<R>>(rows, get, set, writeIds));
        return *this;
    }

    // The position of the first entity with the id, -1 when none.
    int position(int id) const
    {
        const auto found = m_positions.constFind(id);
        return found == m_positions.constEnd() ? -1 : found->first();
    }

    // The entity with oldId gets newId (see change operations of Project); a copy of it, or an
    // invalid entity when no entity has oldId.
    T change(int oldId, int newId)
    {
        const int at = position(oldId);
        if (oldId == newId)
            return at < 0 ? T() : m_list.at(at);
        QSet<int> avoid;
        if (at >= 0)
            avoid.insert(oldId);
        clear(newId, avoid);
        if (at < 0)
            return T();
        relabel(at, oldId, newId);
        return m_list.at(at);
    }

    // Every reference to oldId goes to newId; the entity at the position is set aside.
    void redirect(int at, int oldId, int newId)
    {
        for (const auto &references : m_references)
            references->move(oldId, newId);
        forget(at);
    }

    // The entity at the position is no longer renumbered nor moved out of the way, and its id is
    // never given to an entity moved out of the way.
    void forget(int at)
    {
        const int id = m_list.at(at).getId();
        auto found = m_positions.find(id);
        if (found != m_positions.end()) {
            found->removeOne(at);
            if (found->isEmpty())
                m_positions.remove(id);
        }
        m_setAside.insert(id);
    }

private:
    // Moves the first entity with the id out of the way.
    void clear(int id, QSet<int> avoid)
    {
        const int occupant = position(id);
        if (occupant < 0)
            return;
        avoid.insert(id);
        int target = id + m_shift;
        while (avoid.contains(target) || m_setAside.contains(target))
            target += m_shift;
        clear(target, avoid);
        relabel(occupant, id, target);
    }

    void relabel(int at, int from, int to)
    {
        if (!m_logText.isEmpty())
            ProgressLog::line(m_logText + QString::number(from) + QStringLiteral(" to ")
                              + QString::number(to));
        (m_list[at].*m_set)(to);
        QVector<int> &old = m_positions[from];
        old.removeOne(at);
        if (old.isEmpty())
            m_positions.remove(from);
        QVector<int> &now = m_positions[to];
        now.insert(std::lower_bound(now.begin(), now.end(), at), at);
        for (const auto &references : m_references)
            references->move(from, to);
    }

    QList<T> &m_list;
    Setter m_set;
    int m_shift;
    QString m_logText;
    QHash<int, QVector<int>> m_positions;
    QSet<int> m_setAside;
    std::vector<std::unique_ptr<References>> m_references;
};

} // namespace Renumbering
