#include "mutationresolvers.h"
#include "recordmutations.h"

#include "chatmessage.h"
#include "group.h"
#include "groupmotif.h"
#include "motif.h"
#include "motifshortcutkey.h"
#include "preference.h"
#include "question.h"
#include "questionanswer.h"
#include "source.h"
#include "sourcemetadata.h"
#include "sourcemetadatakey.h"
#include "sourcemetadatavalue.h"
#include "transaction.h"

namespace tessaro::resolvers::mutation {

namespace {

const EntityMutation groupEntity{"group", IDCounter::GroupID, false, false};
const EntityMutation groupMotifEntity{"group motif", IDCounter::GroupMotifID, false, false};
const EntityMutation preferenceEntity{"preference", std::nullopt, false, false};
const EntityMutation questionAnswerEntity{"question answer", IDCounter::QuestionAnswerID, true,
                                          false};
const EntityMutation questionEntity{"question", IDCounter::QuestionID, false, false};
const EntityMutation motifEntity{"motif", IDCounter::MotifID, true, true};
const EntityMutation shortcutKeyEntity{"motif shortcut key", std::nullopt, false, false};
const EntityMutation metadataKeyEntity{"source metadata key", IDCounter::SourceMetadataKeyID, false,
                                       true};
const EntityMutation metadataEntity{"source metadata", IDCounter::SourceMetadataID, true, false};
const EntityMutation metadataValueEntity{"source metadata value", IDCounter::SourceMetadataValueID,
                                         false, false};
const EntityMutation sourceEntity{"source", IDCounter::SourceID, true, false};
const EntityMutation chatEntity{"chat message", IDCounter::ChatMessageID, true, false};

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
                return ResolvedValue::error(chatEntity.saveError());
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
        return ResolvedValue::error(chatEntity.saveError());
    }
    counters->raise(IDCounter::ChatMessageID, message.ID);
    return record(std::move(message));
}

} // namespace

ResolvedValue groupCreateOrUpdate(const ResolverParams &params)
{
    return createOrUpdate<models::Group>(params, groupEntity);
}

ResolvedValue groupRemove(const ResolverParams &params)
{
    return removeById<models::Group>(params, groupEntity);
}

ResolvedValue groupMotifCreateOrUpdate(const ResolverParams &params)
{
    return createOrUpdate<models::GroupMotif>(params, groupMotifEntity);
}

ResolvedValue groupMotifRemove(const ResolverParams &params)
{
    return removeById<models::GroupMotif>(params, groupMotifEntity);
}

ResolvedValue preferenceCreateOrUpdate(const ResolverParams &params)
{
    return createOrUpdate<models::Preference>(params, preferenceEntity);
}

ResolvedValue preferenceRemove(const ResolverParams &params)
{
    return removeByKey<models::Preference>(params, preferenceEntity, "key");
}

ResolvedValue questionAnswerCreateOrUpdate(const ResolverParams &params)
{
    return createOrUpdate<models::QuestionAnswer>(params, questionAnswerEntity);
}

ResolvedValue questionAnswerRemove(const ResolverParams &params)
{
    return removeById<models::QuestionAnswer>(params, questionAnswerEntity);
}

ResolvedValue questionCreateOrUpdate(const ResolverParams &params)
{
    return createOrUpdate<models::Question>(params, questionEntity);
}

ResolvedValue questionRemove(const ResolverParams &params)
{
    return removeById<models::Question>(params, questionEntity);
}

ResolvedValue motifCreateOrUpdate(const ResolverParams &params)
{
    return createOrUpdate<models::Motif>(params, motifEntity);
}

ResolvedValue motifRemove(const ResolverParams &params)
{
    return removeById<models::Motif>(params, motifEntity);
}

ResolvedValue motifShortcutKeyCreateOrUpdate(const ResolverParams &params)
{
    return createOrUpdate<models::MotifShortcutKey>(params, shortcutKeyEntity);
}

ResolvedValue motifShortcutKeyRemove(const ResolverParams &params)
{
    return removeByKey<models::MotifShortcutKey>(params, shortcutKeyEntity, "shortcutKey");
}

ResolvedValue sourceMetadataKeyCreateOrUpdate(const ResolverParams &params)
{
    return createOrUpdate<models::SourceMetadataKey>(params, metadataKeyEntity);
}

ResolvedValue sourceMetadataKeyRemove(const ResolverParams &params)
{
    return removeById<models::SourceMetadataKey>(params, metadataKeyEntity);
}

ResolvedValue sourceMetadataCreateOrUpdate(const ResolverParams &params)
{
    return createOrUpdate<models::SourceMetadata>(params, metadataEntity);
}

ResolvedValue sourceMetadataRemove(const ResolverParams &params)
{
    return removeById<models::SourceMetadata>(params, metadataEntity);
}

ResolvedValue sourceMetadataValueCreateOrUpdate(const ResolverParams &params)
{
    return createOrUpdate<models::SourceMetadataValue>(params, metadataValueEntity);
}

ResolvedValue sourceMetadataValueRemove(const ResolverParams &params)
{
    return removeById<models::SourceMetadataValue>(params, metadataValueEntity);
}

ResolvedValue sourceCreateOrUpdate(const ResolverParams &params)
{
    return createOrUpdate<models::Source>(params, sourceEntity);
}

ResolvedValue sourceRemove(const ResolverParams &params)
{
    return removeById<models::Source>(params, sourceEntity);
}

ResolvedValue chatMessageCreateOrUpdate(const ResolverParams &params)
{
    UserEnv &userEnv = env(params);
    if (const auto refusal = userEnv.user().canMutate())
        return ResolvedValue::error(*refusal);
    return createChatMessage(userEnv, recordFromArguments<models::ChatMessage>(params.arguments));
}

ResolvedValue chatMessageRemove(const ResolverParams &params)
{
    return removeById<models::ChatMessage>(params, chatEntity);
}

} // namespace tessaro::resolvers::mutation
