#include "counterfield.h"
#include "queryresolvers.h"
#include "recordqueries.h"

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

namespace tessaro::resolvers::query {

namespace {

using Kind = ListFilter::Kind;

} // namespace

ResolvedValue groupMaxId(const ResolverParams &params)
{
    return maxId(params, IDCounter::GroupID);
}

ResolvedValue groupQueryById(const ResolverParams &params)
{
    return recordByKey<models::Group>(params, "id");
}

ResolvedValue groupQueryList(const ResolverParams &params)
{
    return recordList<models::Group>(params, {}, "\"level\"", "Unable to read groups.");
}

ResolvedValue groupMotifMaxId(const ResolverParams &params)
{
    return maxId(params, IDCounter::GroupMotifID);
}

ResolvedValue groupMotifQueryById(const ResolverParams &params)
{
    return recordByKey<models::GroupMotif>(params, "id");
}

ResolvedValue groupMotifQueryList(const ResolverParams &params)
{
    return recordList<models::GroupMotif>(params, {}, "\"id\"", "Unable to read group motifs.");
}

ResolvedValue preferenceQueryById(const ResolverParams &params)
{
    return recordByKey<models::Preference>(params, "key");
}

ResolvedValue preferenceQueryList(const ResolverParams &params)
{
    return recordList<models::Preference>(params, {}, {}, "Unable to read preferences.");
}

ResolvedValue questionAnswerMaxId(const ResolverParams &params)
{
    return maxId(params, IDCounter::QuestionAnswerID);
}

ResolvedValue questionAnswerQueryById(const ResolverParams &params)
{
    return recordByKey<models::QuestionAnswer>(params, "id");
}

ResolvedValue questionAnswerQueryList(const ResolverParams &params)
{
    static const std::vector<ListFilter> filters = {
        {"id", "answerId", Kind::Integer},
        {"sourceId", "sourceId", Kind::Integer},
        {"questionId", "questionId", Kind::Integer},
        {"answer", "answer", Kind::Text},
        {"author", "author", Kind::Text},
    };
    return recordList<models::QuestionAnswer>(params, filters, "\"answerId\"",
                                              "Unable to read question answers.");
}

ResolvedValue questionMaxId(const ResolverParams &params)
{
    return maxId(params, IDCounter::QuestionID);
}

ResolvedValue questionQueryById(const ResolverParams &params)
{
    return recordByKey<models::Question>(params, "id");
}

ResolvedValue questionQueryList(const ResolverParams &params)
{
    return recordList<models::Question>(params, {}, "\"questionOrder\", \"questionId\"",
                                        "Unable to read questions.");
}

ResolvedValue motifMaxId(const ResolverParams &params)
{
    return maxId(params, IDCounter::MotifID);
}

ResolvedValue motifQueryById(const ResolverParams &params)
{
    return recordByKey<models::Motif>(params, "id");
}

ResolvedValue motifQueryList(const ResolverParams &params)
{
    // Description and title also filter with the empty text, which then matches the motifs
    // whose description or title is the empty text (not those without one).
    static const std::vector<ListFilter> filters = {
        {"author", "author", Kind::Text},
        {"color", "color", Kind::Text},
        {"description", "description", Kind::Text, true},
        {"parentMotifId", "parentMotifId", Kind::Integer},
        {"title", "title", Kind::Text, true},
        {"x", "x", Kind::Integer},
        {"y", "y", Kind::Integer},
    };
    return recordList<models::Motif>(params, filters, "\"motifId\"", "Unable to read motifs.");
}

ResolvedValue motifShortcutKeyQueryById(const ResolverParams &params)
{
    return recordByKey<models::MotifShortcutKey>(params, "shortcutKey");
}

ResolvedValue motifShortcutKeyQueryList(const ResolverParams &params)
{
    return recordList<models::MotifShortcutKey>(params, {}, {},
                                                "Unable to read motif shortcut keys.");
}

ResolvedValue sourceMetadataKeyMaxId(const ResolverParams &params)
{
    return maxId(params, IDCounter::SourceMetadataKeyID);
}

ResolvedValue sourceMetadataKeyQueryById(const ResolverParams &params)
{
    return recordByKey<models::SourceMetadataKey>(params, "id");
}

ResolvedValue sourceMetadataKeyQueryList(const ResolverParams &params)
{
    return recordList<models::SourceMetadataKey>(params, {}, "\"keyId\"",
                                                 "Unable to read source metadata keys.");
}

ResolvedValue sourceMetadataMaxId(const ResolverParams &params)
{
    return maxId(params, IDCounter::SourceMetadataID);
}

ResolvedValue sourceMetadataQueryById(const ResolverParams &params)
{
    return recordByKey<models::SourceMetadata>(params, "id");
}

ResolvedValue sourceMetadataQueryList(const ResolverParams &params)
{
    return recordList<models::SourceMetadata>(params, {}, "\"metadataId\"",
                                              "Unable to read source metadata.");
}

ResolvedValue sourceMetadataValueMaxId(const ResolverParams &params)
{
    return maxId(params, IDCounter::SourceMetadataValueID);
}

ResolvedValue sourceMetadataValueQueryById(const ResolverParams &params)
{
    return recordByKey<models::SourceMetadataValue>(params, "id");
}

ResolvedValue sourceMetadataValueQueryList(const ResolverParams &params)
{
    static const std::vector<ListFilter> filters = {
        {"id", "valueId", Kind::Integer},
        {"keyId", "keyId", Kind::Integer},
        {"value", "value", Kind::Text},
    };
    return recordList<models::SourceMetadataValue>(params, filters, "\"valueId\"",
                                                   "Unable to read source metadata values.");
}

ResolvedValue sourceMaxId(const ResolverParams &params)
{
    return maxId(params, IDCounter::SourceID);
}

// Unlike the other single-entity fields, a missing id and a failed read are errors.
ResolvedValue sourceQueryById(const ResolverParams &params)
{
    UserEnv &userEnv = env(params);
    if (!userEnv.user().canQuery())
        return nullptr;
    const auto id = params.arguments.integer("id");
    if (!id)
        return ResolvedValue::error("Id not provided");
    const auto db = userEnv.db();
    if (!db)
        return noDatabaseError();
    try {
        return record(readRecordByKey<models::Source>(*db, *id));
    } catch (const std::exception &) {
        return ResolvedValue::error("Unable to read source.");
    }
}

ResolvedValue sourceQueryList(const ResolverParams &params)
{
    return recordList<models::Source>(params, {}, "\"sourceId\"", "Unable to read sources.");
}

ResolvedValue chatMessageMaxId(const ResolverParams &params)
{
    return maxId(params, IDCounter::ChatMessageID);
}

ResolvedValue chatMessageQueryById(const ResolverParams &params)
{
    return recordByKey<models::ChatMessage>(params, "id");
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
    return recordList<models::ChatMessage>(params, {}, postgres ? postgresOrder : sqliteOrder,
                                           "Unable to read chat messages.");
}

} // namespace tessaro::resolvers::query
