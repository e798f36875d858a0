#pragma once

#include "database.h"
#include "recordmapping.h"
#include "recordstore.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace tessaro::resolvers {

// Stores many records of one id-keyed table (codings, memos) inside the caller's transaction,
// with the create-or-update rule of a single save: a record whose id is stored overwrites every
// stored column of the rows with that id, otherwise it is inserted.
//
// The id columns have no index, so looking up every record on its own would scan the table once
// per record. Instead the rows whose ids lie in the batch's range are read with one scan when the
// writer is made; in SQLite their row numbers are kept too, so an update reaches its rows
// directly. Only a record whose id an earlier record of the same batch inserted is updated by
// its id.
template<class R>
class BatchWriter
{
public:
    using Store = models::RecordStore<R>;

    // Throws DatabaseError.
    BatchWriter(models::Database &db, const std::vector<R> &records)
        : m_db(db)
        , m_byRowid(!db.isPostgres())
    {
        if (records.empty())
            return;
        const auto [low, high] = std::minmax_element(records.begin(), records.end(),
                                                     [](const R &a, const R &b) {
                                                         return a.ID < b.ID;
                                                     });
        const std::string key = Store::quoted(Store::keyField().column);
        const std::string sql = std::string("select ") + (m_byRowid ? "rowid, " : "0, ") + key
                                + " from " + R::TableName() + " where " + key + " between ? and ?";
        db.queryEach(sql, {low->ID, high->ID},
                     [this](const std::vector<std::string> &,
                            const std::vector<models::SqlValue> &row) {
                         m_existing[row[1].toInt()].push_back(row[0].toInt());
                     });
    }

    // Stores one record. `keep` names a stored column that an update leaves as it is (nullptr:
    // none). Throws DatabaseError.
    void store(const R &record, const char *keep = nullptr)
    {
        const auto existing = m_existing.find(record.ID);
        if (m_inserted.count(record.ID)) {
            m_db.exec(updateSql(keep, false), updateValues(record, keep, record.ID));
        } else if (existing != m_existing.end()) {
            if (m_byRowid) {
                for (const std::int64_t rowid : existing->second)
                    m_db.exec(updateSql(keep, true), updateValues(record, keep, rowid));
            } else {
                m_db.exec(updateSql(keep, false), updateValues(record, keep, record.ID));
            }
        } else {
            Store::insert(m_db, record);
            m_inserted.insert(record.ID);
        }
    }

private:
    static bool written(const models::Field<R> &field, const char *keep)
    {
        return field.stored && &field != &Store::keyField()
               && !(keep && std::string_view(field.column) == keep);
    }

    const std::string &updateSql(const char *keep, bool byRowid)
    {
        std::string &sql = m_updateSql[(keep ? 2 : 0) + (byRowid ? 1 : 0)];
        if (sql.empty()) {
            std::string sets;
            for (const auto &field : R::fields()) {
                if (written(field, keep))
                    sets += (sets.empty() ? "" : ", ") + Store::quoted(field.column) + " = ?";
            }
            sql = std::string("update ") + R::TableName() + " set " + sets + " where "
                  + (byRowid ? std::string("rowid") : Store::quoted(Store::keyField().column))
                  + " = ?";
        }
        return sql;
    }

    static std::vector<models::SqlValue> updateValues(const R &record, const char *keep,
                                                      std::int64_t where)
    {
        std::vector<models::SqlValue> values;
        for (const auto &field : R::fields()) {
            if (written(field, keep))
                values.push_back(models::fieldValue(record, field));
        }
        values.emplace_back(static_cast<long long>(where));
        return values;
    }

    models::Database &m_db;
    const bool m_byRowid;
    std::unordered_map<std::int64_t, std::vector<std::int64_t>> m_existing; // id -> row numbers
    std::unordered_set<std::int64_t> m_inserted;
    std::string m_updateSql[4];
};

// Deletes every row of R's table whose id is one of `ids`, a few hundred ids per statement (each
// statement is one scan of the table). Throws DatabaseError.
template<class R>
void deleteByIds(models::Database &db, const std::vector<std::int64_t> &ids)
{
    constexpr std::size_t chunk = 500;
    if (ids.empty())
        return;
    using Store = models::RecordStore<R>;
    std::string sql = std::string("delete from ") + R::TableName() + " where "
                      + Store::quoted(Store::keyField().column) + " in (?";
    for (std::size_t i = 1; i < chunk; ++i)
        sql += ", ?";
    sql += ")";
    for (std::size_t first = 0; first < ids.size(); first += chunk) {
        std::vector<models::SqlValue> values;
        values.reserve(chunk);
        for (std::size_t i = 0; i < chunk; ++i) {
            // The last statement repeats its last id to fill every place: one statement text.
            const std::size_t index = std::min(first + i, ids.size() - 1);
            values.emplace_back(static_cast<long long>(ids[index]));
        }
        db.exec(sql, values);
    }
}

} // namespace tessaro::resolvers
