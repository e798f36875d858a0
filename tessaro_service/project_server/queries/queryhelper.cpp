#include "queryhelper.h"

#include "counterfield.h"
#include "entitytable.h"
#include "queryresolvers.h"
#include "recordqueries.h"

namespace tessaro {

namespace {

namespace query = resolvers::query;
using resolvers::entityTable;
using resolvers::ListFilter;
using resolvers::ResolvedValue;
using resolvers::ResolverParams;

struct Builder
{
    graphql::Schema &schema;
    graphql::Type &root;
    const ObjectTypes &types;

    const graphql::Type *integer() const { return schema.intType(); }
    const graphql::Type *text() const { return schema.stringType(); }
    const graphql::Type *required(const graphql::Type *type) { return schema.nonNull(type); }
    const graphql::Type *listOf(const graphql::Type *type) { return schema.list(type); }

    // The counter (for entities with an id counter), look-up and list fields of a described
    // entity, with the list's filter arguments. A field whose resolver is its own gets it here.
    template<class R>
    void entityFields(const resolvers::EntityDescription<R> &entity,
                      graphql::Resolver ownByKey = {}, graphql::Resolver ownList = {})
    {
        const graphql::Type *object = types.*entity.objectType;
        const std::string field = entity.field;
        if (entity.counter) {
            const IDCounter counter = *entity.counter;
            root.addField(
                    field + "MaxId", integer(),
                    [counter](const ResolverParams &p) { return resolvers::maxId(p, counter); },
                    entity.texts.maxId)
                .argument("next", required(schema.booleanType()));
        }
        if (!ownByKey) {
            ownByKey = [&entity](const ResolverParams &p) {
                return resolvers::recordByKey(p, entity);
            };
        }
        if (!ownList) {
            ownList = [&entity](const ResolverParams &p) {
                return resolvers::recordList(p, entity);
            };
        }
        root.addField(field + "QueryById", object, std::move(ownByKey), entity.texts.byKey)
            .argument(entity.key().jsonKey, entity.hasTextKey() ? text() : integer());
        auto list = root.addField(field + "QueryList", listOf(object), std::move(ownList),
                                  entity.texts.list);
        for (const ListFilter &filter : entity.filters)
            list.argument(filter.argument,
                          filter.kind == ListFilter::Kind::Integer ? integer() : text());
    }

    // The counter, look-up and list fields of codings and memos, whose resolvers are their own;
    // answers the list field so that its filter arguments can follow.
    graphql::Type::FieldBuilder codingFields(const char *entity, const graphql::Type *object,
                                             graphql::Resolver maxId, graphql::Resolver byId,
                                             graphql::Resolver list, const char *maxIdText,
                                             const char *byIdText, const char *listText)
    {
        root.addField(std::string(entity) + "MaxId", integer(), std::move(maxId), maxIdText)
            .argument("next", required(schema.booleanType()));
        root.addField(std::string(entity) + "QueryById", object, std::move(byId), byIdText)
            .argument("id", integer());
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
    b.entityFields(entityTable().group);
}

void initGroupMotifQueries(Builder &b)
{
    b.entityFields(entityTable().groupMotif);
}

void initHighlightQueries(Builder &b)
{
    const auto *highlights = b.listOf(b.types.highlight);
    const auto *coverage = b.listOf(b.types.highlightCoverage);
    b.codingFields("highlight", b.types.highlight, query::highlightMaxId, query::highlightQueryById,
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
    b.codingFields("memo", b.types.memo, query::memoMaxId, query::memoQueryById,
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
    b.entityFields(entityTable().preference);
}

void initQuestionAnswerQueries(Builder &b)
{
    b.entityFields(entityTable().questionAnswer);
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
    b.entityFields(entityTable().question);
}

void initMotifQueries(Builder &b)
{
    const auto *motifs = b.listOf(b.types.motif);
    b.entityFields(entityTable().motif);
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
    b.entityFields(entityTable().motifShortcutKey);
}

void initSourceMetadataKeyQueries(Builder &b)
{
    b.entityFields(entityTable().sourceMetadataKey);
}

void initSourceMetadataQueries(Builder &b)
{
    const auto *extended = b.listOf(b.types.sourceMetadataExtended);
    b.entityFields(entityTable().sourceMetadata);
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
    b.entityFields(entityTable().sourceMetadataValue);
}

void initSourceQueries(Builder &b)
{
    b.entityFields(entityTable().source, query::sourceQueryById);
    b.root
        .addField("sourceCodedLengthById", b.listOf(b.types.sourceCodedLength),
                  query::sourceCodedLengthById, "Get coded length per source")
        .argument("id", b.integer());
}

void initChatQueries(Builder &b)
{
    b.entityFields(entityTable().chatMessage, {}, query::chatMessageQueryList);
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
