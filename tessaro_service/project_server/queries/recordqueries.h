#pragma once

#include "databaseerror.h"
#include "entitydescription.h"
#include "keysql.h"
#include "motif.h"
#include "readfield.h"
#include "recordmapping.h"
#include "recordstore.h"
#include "resolverkit.h"

#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

// The by-id (or by-key) and list fields that every entity family shares, driven by the entity's
// description and the record type's field table.
namespace tessaro::resolvers {

// Called on every record a read answers: a motif read this way carries an empty coding list.
template<class R>
void prepareForAnswer(R &record)
{
    (void) record;
    if constexpr (std::is_same_v<R, models::Motif>)
        record.Highlights.emplace();
}

// The row whose key column equals `key`, or the record with every field at its zero value when
// there is none. Throws DatabaseError.
template<class R>
R readRecordByKey(models::Database &db, const models::SqlValue &key)
{
    const auto rows = models::readRecords<R>(db.query(KeySql<R>::select(), {key}));
    R found = rows.empty() ? R() : rows.front();
    prepareForAnswer(found);
    return found;
}

// The key argument of a single-entity field, when it was given with its type.
inline std::optional<models::SqlValue> keyArgument(const ResolverParams &params, const char *name)
{
    const auto value = params.arguments.value(name);
    if (const auto integer = value.toInteger())
        return models::SqlValue(*integer);
    if (const auto text = value.toString())
        return models::SqlValue(std::string(*text));
    return std::nullopt;
}

// The single-entity field: null without the key argument, otherwise the row whose key column
// equals it, or the record with every field at its zero value when there is none or the read
// fails.
template<class R>
ResolvedValue recordByKey(const ResolverParams &params, const char *keyName)
{
    UserEnv &userEnv = env(params);
    if (!userEnv.user().canQuery())
        return nullptr;
    const auto key = keyArgument(params, keyName);
    if (!key)
        return nullptr;
    const auto db = userEnv.db();
    if (!db)
        return noDatabaseError();
    R found;
    try {
        found = readRecordByKey<R>(*db, *key);
    } catch (const std::exception &) {
        found = R();
        prepareForAnswer(found);
    }
    return record(std::move(found));
}

// The list field: the rows that satisfy every given filter, ordered by `orderBy` (an ORDER BY
// list of quoted columns; empty for the order in which the database returns them). A failed read
// is the field's error, so an empty list always means that nothing matched.
template<class R>
ResolvedValue recordList(const ResolverParams &params, const std::vector<ListFilter> &filters,
                         const std::string &orderBy, const char *errorText)
{
    return readField(params, [&](models::Database &db) -> ResolvedValue {
        std::string conditions;
        std::vector<models::SqlValue> values;
        for (const ListFilter &filter : filters) {
            const auto argument = params.arguments.value(filter.argument);
            if (filter.kind == ListFilter::Kind::Integer) {
                const auto integer = argument.toInteger();
                if (!integer || (*integer == 0 && !filter.emptyFilters))
                    continue;
                values.emplace_back(*integer);
            } else {
                const auto text = argument.toString();
                if (!text || (text->empty() && !filter.emptyFilters))
                    continue;
                values.emplace_back(std::string(*text));
            }
            conditions += (conditions.empty() ? " where " : " and ")
                          + models::RecordStore<R>::quoted(filter.column) + " = ?";
        }
        std::string sql = std::string("select * from ") + R::TableName() + conditions;
        if (!orderBy.empty())
            sql += " order by " + orderBy;

        std::vector<R> rows;
        try {
            rows = models::readRecords<R>(db.query(sql, values));
        } catch (const std::exception &) {
            return ResolvedValue::error(errorText);
        }
        for (R &row : rows)
            prepareForAnswer(row);
        return records(std::move(rows));
    });
}

// The generic look-up and list fields of a described entity.
template<class R>
ResolvedValue recordByKey(const ResolverParams &params, const EntityDescription<R> &entity)
{
    return recordByKey<R>(params, entity.key().jsonKey);
}

template<class R>
ResolvedValue recordList(const ResolverParams &params, const EntityDescription<R> &entity)
{
    return recordList<R>(params, entity.filters, entity.order, entity.texts.readError);
}

} // namespace tessaro::resolvers
