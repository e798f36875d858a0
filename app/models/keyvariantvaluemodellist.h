#pragma once

#include "dataaccess.h"
#include "keyvariantvaluemodel.h"
#include "keyvariantvaluemodellistcallback.h"

#include <QHash>
#include <QList>
#include <QString>

// The rows of one key-value query of the service (the motif coding counts), in the order the
// service sent them, with one listener that hears of every reload.
template<typename K>
class KeyVariantValueModelList
{
public:
    using Row = KeyVariantValueModel<K>;

    void setListener(KeyVariantValueModelListCallback<K> *listener) { m_listener = listener; }
    void setQuery(const QString &query) { m_query = query; }
    QString query() const { return m_query; }
    const QList<Row> &rows() const { return m_rows; }

    // Runs the query and installs its answer (no rows when it fails), then tells the listener.
    void queryAll(DataHelper &dataHelper)
    {
        setRows(dataHelper.queryList<Row>(m_query, QString()));
    }

    // Replaces the rows and tells the listener.
    void setRows(const QList<Row> &rows)
    {
        m_rows = rows;
        m_indexByKey.clear();
        m_indexByKey.reserve(m_rows.size());
        for (int i = 0; i < m_rows.size(); ++i)
            m_indexByKey.insert(m_rows.at(i).key(), i);
        if (m_listener)
            m_listener->onModelListUpdated(this);
    }

    // The last row with that key; null when there is none. Every circle and label of a large
    // project asks for its count, so the rows are indexed by key.
    const Row *find(const K &key) const
    {
        const auto found = m_indexByKey.constFind(key);
        return found == m_indexByKey.cend() ? nullptr : &m_rows.at(found.value());
    }

private:
    KeyVariantValueModelListCallback<K> *m_listener = nullptr;
    QList<Row> m_rows;
    // Row of the last occurrence of each key.
    QHash<K, int> m_indexByKey;
    QString m_query;
};
