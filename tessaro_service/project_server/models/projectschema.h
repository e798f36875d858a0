#pragma once

#include "database.h"
#include "field.h"

#include <string>
#include <vector>

namespace tessaro::models {

// The tables, repairs and views of a project database, as SQL for either driver.
class ProjectSchema
{
public:
    struct Column
    {
        std::string name;
        FieldKind kind;
        bool primaryKey;
    };
    struct Table
    {
        std::string name;
        std::vector<Column> columns; // stored columns in creation order
    };
    struct View
    {
        std::string name;
        std::string select;
    };

    // The fourteen tables in the order in which they are brought up to date.
    static const std::vector<Table> &tables();

    static std::string columnType(const Column &column, DatabaseDriver driver);
    static std::string createTableSql(const Table &table, DatabaseDriver driver);
    static std::string addColumnSql(const Table &table, const Column &column, DatabaseDriver driver);
    // A query whose rows are (table name, column name) for every column of every table.
    static std::string existingColumnsSql(DatabaseDriver driver);

    // The four repairs, in the order in which they run; the same text serves both drivers.
    static const std::vector<std::string> &repairStatements();
    // For each repair, a query that answers a row exactly when the repair would change one.
    static const std::vector<std::string> &repairChecks();

    // The indexes that the coding statistics lean on, and one on the key of every table without
    // an automatic key (saves and removes find their row by it), created when missing; both
    // drivers.
    static const std::vector<std::string> &indexStatements();
    // Their names, in the same order.
    static const std::vector<std::string> &indexNames();

    // A table that rows of other tables point into, with those (table, column) pairs: when it is
    // missing while such rows exist, the project is damaged, not old.
    struct Reference
    {
        std::string table;
        std::vector<std::pair<std::string, std::string>> referrers;
    };
    static const std::vector<Reference> &references();

    // The six views in the order in which they are created; the same text serves both drivers.
    static const std::vector<View> &views();
};

} // namespace tessaro::models
