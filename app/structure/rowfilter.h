#pragma once

#include <QList>

// The scans of the structure models' lookups: over a copy of the rows taken under the model's
// lock, in row order.
class RowFilter
{
public:
    // The rows that accept takes, in row order.
    template<typename T, typename P>
    static QList<T> all(const QList<T> &rows, P accept)
    {
        QList<T> found;
        for (const T &row : rows) {
            if (accept(row))
                found.append(row);
        }
        return found;
    }

    // The first row that accept takes, or none.
    template<typename T, typename P>
    static T first(const QList<T> &rows, P accept, const T &none)
    {
        for (const T &row : rows) {
            if (accept(row))
                return row;
        }
        return none;
    }
};
