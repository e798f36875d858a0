#include "queryresolvers.h"
#include "recordqueries.h"

#include "entitytable.h"

namespace tessaro::resolvers::query {

// Unlike the other single-entity fields, a missing id and a failed read are errors.
ResolvedValue sourceQueryById(const ResolverParams &params)
{
    if (!env(params).user().canQuery())
        return nullptr;
    const auto id = params.arguments.integer("id");
    if (!id)
        return ResolvedValue::error("Id not provided");
    return readField(params, [&id](models::Database &db) -> ResolvedValue {
        try {
            return record(readRecordByKey<models::Source>(db, *id));
        } catch (const std::exception &) {
            return ResolvedValue::error("Unable to read source.");
        }
    });
}

// Oldest first. SQLite files hold time stamps as text with a zone offset, which sorts by the
// clock reading rather than the instant; julianday() compares the instants.
ResolvedValue chatMessageQueryList(const ResolverParams &params)
{
    UserEnv &userEnv = env(params);
    const auto db = userEnv.db();
    const bool postgres = db && db->isPostgres();
    static const std::string sqliteOrder = "julianday(\"timestamp\"), \"timestamp\", \"id\"";
    static const std::string postgresOrder = "\"timestamp\", \"id\"";
    const auto &chat = entityTable().chatMessage;
    return recordList<models::ChatMessage>(params, chat.filters,
                                           postgres ? postgresOrder : sqliteOrder,
                                           chat.texts.readError);
}

} // namespace tessaro::resolvers::query
