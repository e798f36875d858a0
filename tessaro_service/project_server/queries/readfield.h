#pragma once

#include "database.h"
#include "databaseerror.h"
#include "recordmapping.h"
#include "resolverkit.h"

#include <string>
#include <utility>
#include <vector>

namespace tessaro::resolvers {

// Runs the body of a read field: a connection that may not read gets null without an error, one
// whose project database is not usable gets the error; otherwise `body` runs on the database.
template<class Body>
ResolvedValue readField(const ResolverParams &params, Body &&body)
{
    UserEnv &userEnv = env(params);
    if (!userEnv.user().canQuery())
        return nullptr;
    const auto db = userEnv.db();
    if (!db)
        return noDatabaseError();
    return std::forward<Body>(body)(*db);
}

// The records that a statement reads; a failed read gives none.
template<class R>
std::vector<R> readList(models::Database &db, const std::string &sql,
                        const std::vector<models::SqlValue> &params = {})
{
    try {
        return models::readRecords<R>(db.query(sql, params));
    } catch (const models::DatabaseError &) {
        return {};
    }
}

// The integer in the first column of the first row; 0 when there is none or the read fails.
inline std::int64_t readCount(models::Database &db, const std::string &sql,
                              const std::vector<models::SqlValue> &params = {})
{
    try {
        const models::SqlResult result = db.query(sql, params);
        return result.empty() ? 0 : result.value(0, 0).toInt();
    } catch (const models::DatabaseError &) {
        return 0;
    }
}

} // namespace tessaro::resolvers
