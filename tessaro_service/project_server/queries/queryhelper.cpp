#include "queryhelper.h"

#include "queryresolvers.h"

namespace tessaro {

namespace {

namespace query = resolvers::query;

struct Builder
{
    graphql::Schema &schema;
    graphql::Type &root;
    const ObjectTypes &types;

    const graphql::Type *integer() const { return schema.intType(); }
    const graphql::Type *text() const { return schema.stringType(); }
    const graphql::Type *required(const graphql::Type *type) { return schema.nonNull(type); }
    const graphql::Type *listOf(const graphql::Type *type) { return schema.list(type); }

    // The counter, look-up and list fields every entity with an integer id has; answers the
    // list field so that its filter arguments can follow.
    graphql::Type::FieldBuilder entityFields(const char *entity, const graphql::Type *object,
                                             graphql::Resolver maxId, graphql::Resolver byId,
                                             graphql::Resolver list, const char *maxIdText,
                                             const char *byIdText, const char *listText)
    {
        root.addField(std::string(entity) + "MaxId", integer(), std::move(maxId), maxIdText)
            .argument("next", required(schema.booleanType()));
        return lookUpFields(entity, object, "id", integer(), std::move(byId), std::move(list),
                            byIdText, listText);
    }

    // The look-up field (by the key argument) and the list field of an entity; answers the list
    // field.
    graphql::Type::FieldBuilder lookUpFields(const char *entity, const graphql::Type *object,
                                             const char *keyName, const graphql::Type *keyType,
                                             graphql::Resolver byKey, graphql::Resolver list,
                                             const char *byKeyText, const char *listText)
    {
        root.addField(std::string(entity) + "QueryById", object, std::move(byKey), byKeyText)
            .argument(keyName, keyType);
        return root.addField(std::string(entity) + "QueryList", listOf(object), std::move(list),
                             listText);
    }

    // A list of the codings or memos of one answer text inside a window of it.
    void windowField(const char *name, const graphql::Type *list, graphql::Resolver resolver,
                     const char *text)
    {
        root.addField(name, list, std::move(resolver), text)
            .argument("questionId", required(integer()))
            .argument("sourceId", required(integer()))
            .argument("sourceOffset", required(integer()))
            .argument("sourceLength", required(integer()));
    }
};

void initGroupQueries(Builder &b)
{
    b.entityFields("group", b.types.group, query::groupMaxId, query::groupQueryById,
                   query::groupQueryList, "Get max or next groupID", "Get group by id",
                   "Get a list of all groups");
}

void initGroupMotifQueries(Builder &b)
{
    b.entityFields("groupMotif", b.types.groupMotif, query::groupMotifMaxId,
                   query::groupMotifQueryById, query::groupMotifQueryList,
                   "Get max or next groupMotifID", "Get groupMotif by id",
                   "Get a list of all group motifs");
}

void initHighlightQueries(Builder &b)
{
    const auto *highlights = b.listOf(b.types.highlight);
    const auto *coverage = b.listOf(b.types.highlightCoverage);
    b.entityFields("highlight", b.types.highlight, query::highlightMaxId, query::highlightQueryById,
                   query::highlightQueryList, "Get max or next highlightID", "Get highlight by id",
                   "Get a list of all highlights")
        .argument("author", b.text())
        .argument("questionId", b.integer())
        .argument("motifId", b.integer())
        .argument("sourceId", b.integer())
        .argument("start", b.integer())
        .argument("length", b.integer());
    b.windowField("highlightQueryListWithOffset", highlights, query::highlightQueryListWithOffset,
                  "Get a list of all highlights with offset");
    b.root
        .addField("highlightQueryListBySourceQuestionAndMotifs", highlights,
                  query::highlightQueryListBySourceQuestionAndMotifs, "Get highlight by criteria")
        .argument("sourceId", b.required(b.integer()))
        .argument("questionId", b.required(b.integer()))
        .argument("motifIds", b.required(b.text()));
    b.root
        .addField("highlightQueryListWithCriteria", highlights,
                  query::highlightQueryListWithCriteria, "Get highlight by criteria")
        .argument("motifId", b.required(b.integer()))
        .argument("fieldName", b.text())
        .argument("operator", b.text())
        .argument("value", b.text())
        .argument("keyId", b.integer());
    b.root
        .addField("highlightOverlapCount", b.integer(), query::highlightOverlapCount,
                  "Get highlight overlaps for motifs")
        .argument("motifId1", b.required(b.integer()))
        .argument("motifId2", b.required(b.integer()));
    b.root.addField("maxHighlightsCount", b.integer(), query::maxHighlightsCount,
                    "Get the maximum number of coherent highlights");
    b.root
        .addField("highlightsOverviewPerSourceForMotif", b.listOf(b.types.highlightOverview),
                  query::highlightsOverviewPerSourceForMotif,
                  "Get highlight overview per source for motif")
        .argument("id", b.integer());
    b.root.addField("highlightsCoverageByAuthor", coverage, query::highlightsCoverageByAuthor,
                    "Get highlight coverage by author");
    b.root.addField("highlightsCoverageByMotif", coverage, query::highlightsCoverageByMotif,
                    "Get highlight coverage by motif");
    b.root.addField("highlightsCoverageByMotifAndAuthor", coverage,
                    query::highlightsCoverageByMotifAndAuthor,
                    "Get highlight coverage by motif and author");
}

void initKeyValueQueries(Builder &b)
{
    b.root.addField("quoteCountsInMotifsQueryList", b.listOf(b.types.keyValue),
                    query::quoteCountsInMotifsQueryList, "Get quote counts for motifs");
}

void initMemoQueries(Builder &b)
{
    b.entityFields("memo", b.types.memo, query::memoMaxId, query::memoQueryById,
                   query::memoQueryList, "Get max or next memoID", "Get memo by id",
                   "Get a list of all memos")
        .argument("author", b.text())
        .argument("questionId", b.integer())
        .argument("sourceId", b.integer())
        .argument("start", b.integer())
        .argument("length", b.integer());
    b.windowField("memoQueryListWithOffset", b.listOf(b.types.memo), query::memoQueryListWithOffset,
                  "Get a list of all memos with offset");
}

void initPreferenceQueries(Builder &b)
{
    b.lookUpFields("preference", b.types.preference, "key", b.text(), query::preferenceQueryById,
                   query::preferenceQueryList, "Get preference by id",
                   "Get a list of all preferences");
}

void initQuestionAnswerQueries(Builder &b)
{
    b.entityFields("questionAnswer", b.types.questionAnswer, query::questionAnswerMaxId,
                   query::questionAnswerQueryById, query::questionAnswerQueryList,
                   "Get max or next questionAnswerID", "Get questionAnswer by id",
                   "Get a list of all questionAnswers")
        .argument("id", b.integer())
        .argument("sourceId", b.integer())
        .argument("questionId", b.integer())
        .argument("answer", b.text())
        .argument("author", b.text());
    b.root
        .addField("questionAnswerWithQuestionQueryList", b.listOf(b.types.questionAnswer),
                  query::questionAnswerWithQuestionQueryList,
                  "Get a list of questionAnswers with question")
        .argument("sourceId", b.integer())
        .argument("questionId", b.integer())
        .argument("answerId", b.integer());
}

void initQuestionQueries(Builder &b)
{
    b.entityFields("question", b.types.question, query::questionMaxId, query::questionQueryById,
                   query::questionQueryList, "Get max or next questionID", "Get question by id",
                   "Get a list of all questions");
}

void initMotifQueries(Builder &b)
{
    const auto *motifs = b.listOf(b.types.motif);
    b.entityFields("motif", b.types.motif, query::motifMaxId, query::motifQueryById,
                   query::motifQueryList, "Get max or next motifID", "Get motif by id",
                   "Get a list of all motifs")
        .argument("author", b.text())
        .argument("color", b.text())
        .argument("description", b.text())
        .argument("parentMotifId", b.integer())
        .argument("title", b.text())
        .argument("x", b.integer())
        .argument("y", b.integer());
    b.root
        .addField("motifHasChildren", b.integer(), query::motifHasChildren,
                  "Get the number of children for a parent")
        .argument("parentMotifId", b.required(b.integer()));
    b.root
        .addField("motifOverlapCount", b.integer(), query::motifOverlapCount,
                  "Get the number of overlaps with a motif")
        .argument("id", b.required(b.integer()));
    b.root.addField("motifIdsForMotifsWithOverlap", b.listOf(b.integer()),
                    query::motifIdsForMotifsWithOverlap,
                    "Get the ids of the motifs which are overlapping with another");
    b.root
        .addField("motifQueryListWithHighlightsAndCriteria", motifs,
                  query::motifQueryListWithHighlightsAndCriteria, "Get a list of all motifs")
        .argument("fieldName", b.text())
        .argument("operator", b.text())
        .argument("value", b.text())
        .argument("keyId", b.integer());
}

void initMotifShortcutKeyQueries(Builder &b)
{
    b.lookUpFields("motifShortcutKey", b.types.motifShortcutKey, "shortcutKey", b.text(),
                   query::motifShortcutKeyQueryById, query::motifShortcutKeyQueryList,
                   "Get motifShortcutKey by id", "Get a list of all motifShortcutKeys");
}

void initSourceMetadataKeyQueries(Builder &b)
{
    b.entityFields("sourceMetadataKey", b.types.sourceMetadataKey, query::sourceMetadataKeyMaxId,
                   query::sourceMetadataKeyQueryById, query::sourceMetadataKeyQueryList,
                   "Get max or next sourceMetadataKeyID", "Get sourceMetadataKey by id",
                   "Get a list of all sourceMetadataKeys");
}

void initSourceMetadataQueries(Builder &b)
{
    const auto *extended = b.listOf(b.types.sourceMetadataExtended);
    b.entityFields("sourceMetadata", b.types.sourceMetadata, query::sourceMetadataMaxId,
                   query::sourceMetadataQueryById, query::sourceMetadataQueryList,
                   "Get max or next sourceMetadataID", "Get sourceMetadata by id",
                   "Get a list of all sourceMetadatas");
    b.root
        .addField("sourceMetadataListForReport", extended, query::sourceMetadataListForReport,
                  "Get sourceMetadata list for report by sourceId")
        .argument("sourceId", b.integer());
    b.root
        .addField("sourceMetadataOverviewForKeyId", extended, query::sourceMetadataOverviewForKeyId,
                  "Get sourceMetadata overview list for keyId")
        .argument("keyId", b.integer());
    b.root
        .addField("sourceMetadataOverviewForKeyAndMotifsId", extended,
                  query::sourceMetadataOverviewForKeyAndMotifsId,
                  "Get sourceMetadata overview list for motifs and keyId")
        .argument("keyId", b.integer())
        .argument("motifIds", b.listOf(b.integer()));
}

void initSourceMetadataValueQueries(Builder &b)
{
    b.entityFields("sourceMetadataValue", b.types.sourceMetadataValue,
                   query::sourceMetadataValueMaxId, query::sourceMetadataValueQueryById,
                   query::sourceMetadataValueQueryList, "Get max or next sourceMetadataValueID",
                   "Get sourceMetadataValue by id", "Get a list of all sourceMetadataValues")
        .argument("id", b.integer())
        .argument("keyId", b.integer())
        .argument("value", b.text());
}

void initSourceQueries(Builder &b)
{
    b.entityFields("source", b.types.source, query::sourceMaxId, query::sourceQueryById,
                   query::sourceQueryList, "Get max or next sourceID", "Get source by id",
                   "Get a list of all sources");
    b.root
        .addField("sourceCodedLengthById", b.listOf(b.types.sourceCodedLength),
                  query::sourceCodedLengthById, "Get coded length per source")
        .argument("id", b.integer());
}

void initChatQueries(Builder &b)
{
    b.entityFields("chatMessage", b.types.chatMessage, query::chatMessageMaxId,
                   query::chatMessageQueryById, query::chatMessageQueryList,
                   "Get max or next chatMessageID", "Get chat message by id",
                   "Get a list of all chat messages");
}

} // namespace

void initQueries(graphql::Schema &schema, graphql::Type &query, const ObjectTypes &types)
{
    Builder builder{schema, query, types};
    initGroupQueries(builder);
    initGroupMotifQueries(builder);
    initHighlightQueries(builder);
    initKeyValueQueries(builder);
    initMemoQueries(builder);
    initPreferenceQueries(builder);
    initQuestionAnswerQueries(builder);
    initQuestionQueries(builder);
    initMotifQueries(builder);
    initMotifShortcutKeyQueries(builder);
    initSourceMetadataKeyQueries(builder);
    initSourceMetadataQueries(builder);
    initSourceMetadataValueQueries(builder);
    initSourceQueries(builder);
    initChatQueries(builder);
}

} // namespace tessaro
