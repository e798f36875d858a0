#pragma once

#include "dataaccess.h"
#include "keyvariantvaluemodel.h"
#include "keyvariantvaluemodellistcallback.h"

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
        if (m_listener)
            m_listener->onModelListUpdated(this);
    }

    // The last row with that key, scanning from the end; null when there is none.
    const Row *find(const K &key) const
    {
        for (int i = m_rows.size() - 1; i >= 0; --i) {
            if (m_rows.at(i).key() == key)
                return &m_rows.at(i);
        }
        return nullptr;
    }

private:
    KeyVariantValueModelListCallback<K> *m_listener = nullptr;
    QList<Row> m_rows;
    QString m_query;
};
