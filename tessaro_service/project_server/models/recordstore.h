#pragma once

#include "database.h"
#include "field.h"
#include "recordmapping.h"

#include <string>
#include <vector>

namespace tessaro::models {

// SQL for the stored columns of record type R, built once from its field table. The key is the
// first field of every record type (the id, or the key text of preferences and shortcut keys).
template<class R>
class RecordStore
{
public:
    // Column names are always written in double quotes.
    static std::string quoted(const char *name) { return std::string("\"") + name + "\""; }

    static const Field<R> &keyField() { return R::fields().front(); }

    static const std::string &insertSql()
    {
        static const std::string sql = [] {
            std::string columns, marks;
            for (const auto &field : R::fields()) {
                if (!field.stored)
                    continue;
                columns += (columns.empty() ? "" : ", ") + quoted(field.column);
                marks += marks.empty() ? "?" : ", ?";
            }
            return std::string("insert into ") + R::TableName() + " (" + columns + ") values ("
                   + marks + ")";
        }();
        return sql;
    }

    static const std::string &updateSql()
    {
        static const std::string sql = [] {
            std::string sets;
            for (const auto &field : R::fields()) {
                if (!field.stored || &field == &keyField())
                    continue;
                sets += (sets.empty() ? "" : ", ") + quoted(field.column) + " = ?";
            }
            return std::string("update ") + R::TableName() + " set " + sets + " where "
                   + quoted(keyField().column) + " = ?";
        }();
        return sql;
    }

    static const std::string &existsSql()
    {
        static const std::string sql = std::string("select 1 from ") + R::TableName() + " where "
                                       + quoted(keyField().column) + " = ? limit 1";
        return sql;
    }

    static SqlValue keyValue(const R &record) { return fieldValue(record, keyField()); }

    static std::vector<SqlValue> insertValues(const R &record)
    {
        std::vector<SqlValue> values;
        for (const auto &field : R::fields()) {
            if (field.stored)
                values.push_back(fieldValue(record, field));
        }
        return values;
    }

    static std::vector<SqlValue> updateValues(const R &record)
    {
        std::vector<SqlValue> values;
        for (const auto &field : R::fields()) {
            if (field.stored && &field != &keyField())
                values.push_back(fieldValue(record, field));
        }
        values.push_back(keyValue(record));
        return values;
    }

    // Each throws DatabaseError.
    static bool exists(Database &db, const R &record)
    {
        return !db.query(existsSql(), {keyValue(record)}).empty();
    }
    static void insert(Database &db, const R &record)
    {
        db.exec(insertSql(), insertValues(record));
    }
    // Overwrites every stored column of the rows with the record's key; returns the rows changed.
    static std::int64_t update(Database &db, const R &record)
    {
        return db.exec(updateSql(), updateValues(record));
    }
};

} // namespace tessaro::models
