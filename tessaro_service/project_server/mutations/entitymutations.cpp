#include "mutationresolvers.h"
#include "recordmutations.h"

#include "entitytable.h"
#include "transaction.h"

namespace tessaro::resolvers::mutation {

namespace {

// The insert of a chat message sent with id 0, answering the id the table assigned. PostgreSQL's
// sequence does not see the ids that were inserted explicitly, so there the new id is also kept
// above the largest one stored (SQLite's automatic key does that by itself).
const std::string &chatInsertWithoutIdSql(bool postgres)
{
    static const std::string sqlite
        = "insert into tbl_chat (\"author\", \"message\", \"timestamp\") values (?, ?, ?) "
          "returning \"id\"";
    static const std::string postgresSql
        = "insert into tbl_chat (\"id\", \"author\", \"message\", \"timestamp\") values ("
          "greatest(nextval(pg_get_serial_sequence('tbl_chat', 'id')), "
          "(select coalesce(max(\"id\"), 0) + 1 from tbl_chat)), ?, ?, ?) returning \"id\"";
    return postgres ? postgresSql : sqlite;
}

// A chat message is only ever inserted. Id 0 leaves the id to the table's automatic key; any
// other id must not be stored yet. Either way the chat counter never hands the stored id out.
ResolvedValue createChatMessage(UserEnv &userEnv, models::ChatMessage message)
{
    const auto db = userEnv.db();
    const auto counters = userEnv.idManager();
    if (!db || !counters)
        return noDatabaseError();
    message.Timestamp = storedNow();
    try {
        ProjectLockGuard lock(userEnv);
        if (message.ID == 0) {
            // The table's automatic key must not pass the largest Int id either.
            models::Transaction transaction(*db);
            const auto result = db->query(chatInsertWithoutIdSql(db->isPostgres()),
                                          {message.Author, message.Message, message.Timestamp});
            if (result.empty())
                return ResolvedValue::error(entityTable().chatMessage.saveError());
            message.ID = result.value(0, 0).toInt();
            if (message.ID > largestId)
                return ResolvedValue::error(IDManager::noIdLeft(IDCounter::ChatMessageID));
            transaction.commit();
        } else {
            if (!db->query(KeySql<models::ChatMessage>::select(), {message.ID}).empty()) {
                return ResolvedValue::error("Unable to save chat message: id "
                                            + std::to_string(message.ID) + " is already taken.");
            }
            models::RecordStore<models::ChatMessage>::insert(*db, message);
        }
    } catch (const std::exception &) {
        return ResolvedValue::error(entityTable().chatMessage.saveError());
    }
    counters->raise(IDCounter::ChatMessageID, message.ID);
    return record(std::move(message));
}

} // namespace

ResolvedValue chatMessageCreateOrUpdate(const ResolverParams &params)
{
    UserEnv &userEnv = env(params);
    if (const auto refusal = userEnv.user().canMutate())
        return ResolvedValue::error(*refusal);
    return createChatMessage(userEnv, recordFromArguments<models::ChatMessage>(params.arguments));
}

} // namespace tessaro::resolvers::mutation
