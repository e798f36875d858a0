#pragma once

#include "idsource.h"

#include <QHash>
#include <QPair>
#include <QString>
#include <QVector>

// Stands in for the service's id counters: a counter per table, the requests it was asked, and a
// switch that makes it answer 0 as the data access does when the service cannot be asked.
class FakeIdSource : public IdSource
{
public:
    int getId(const QString &typeWord, bool next) const override
    {
        requests.append(qMakePair(typeWord, next));
        if (!reachable)
            return 0;
        int &counter = counters[typeWord];
        if (next)
            ++counter;
        return counter;
    }

    mutable QHash<QString, int> counters;
    mutable QVector<QPair<QString, bool>> requests;
    bool reachable = true;
};
