#pragma once

#include <QString>

// Where the id manager asks for ids: the project service's id counters, reached through the
// open project's data access.
class IdSource
{
public:
    virtual ~IdSource() = default;

    // With next true the table's next id, which the service reserves; with next false the table's
    // highest id. The table is named by its entity's type word ("motif", "highlight", ...).
    // 0 when the service cannot be asked or gives no answer.
    virtual int getId(const QString &typeWord, bool next) const = 0;
};
