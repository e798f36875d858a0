/*
 * Builds the query root from the entity table. For each entity in turn, addEntityFields adds the
 * counter, look-up and list fields from its description, and then calls addFieldsAfter, whose
 * overloads add the fields peculiar to that entity. A field's resolver is either the entity's own,
 * found by field name, or a general one that reads the description. The general resolvers keep
 * references into the entity table, so the table has to outlive the schema. The order of the table
 * and of the calls here sets the order of the fields in the root.
 */
#include "queryhelper.h"

#include "counterfield.h"
#include "entitytable.h"
#include "queryresolvers.h"
#include "recordqueries.h"

namespace tessaro {

namespace {

namespace query = resolvers::query;
using resolvers::EntityDescription;
using resolvers::ListFilter;
using resolvers::ResolverParams;

// Adds only helper functions. It has no constructor, which lets initQueries fill the base members
// directly with nested braces.
struct Builder : resolvers::RootBuilder
{
    const graphql::Type *integer() const { return schema.intType(); }
    const graphql::Type *text() const { return schema.stringType(); }
    const graphql::Type *required(const graphql::Type *type) { return schema.nonNull(type); }
    const graphql::Type *listOf(const graphql::Type *type) { return schema.list(type); }

    // A list of the codings or memos of one answer text inside a window of it.
    void windowField(const char *name, const graphql::Type *list, graphql::Resolver resolver,
                     const char *text)
    {
        // The four arguments are all required, so a request that leaves out any part of the window
        // does not fit the schema.
        root.addField(name, list, std::move(resolver), text)
            .argument("questionId", required(integer()))
            .argument("sourceId", required(integer()))
            .argument("sourceOffset", required(integer()))
            .argument("sourceLength", required(integer()));
    }
};

// The fields that follow an entity's own: windows, criteria, statistics and reports.
template<class R>
void addFieldsAfter(Builder &, const EntityDescription<R> &)
{
}

// For a highlight description this plain function wins over the template above, which does
// nothing. An entity without such an overload, for instance Group, ends with its list field.
void addFieldsAfter(Builder &b, const EntityDescription<models::Highlight> &)
{
    const auto *highlights = b.listOf(b.types.highlight);
    const auto *coverage = b.listOf(b.types.highlightCoverage);
    b.windowField("highlightQueryListWithOffset", highlights, query::highlightQueryListWithOffset,
                  "Get a list of all highlights with offset");
    // The motif ids come as one text here, unlike sourceMetadataOverviewForKeyAndMotifsId below,
    // which takes a list of integers.
    b.root
        .addField("highlightQueryListBySourceQuestionAndMotifs", highlights,
                  query::highlightQueryListBySourceQuestionAndMotifs, "Get highlight by criteria")
        .argument("sourceId", b.required(b.integer()))
        .argument("questionId", b.required(b.integer()))
        .argument("motifIds", b.required(b.text()));
    // Only the motif is required; the parts of the criterion may be left out.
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
    // The id may be missing as far as the schema goes, so the resolver has to deal with its
    // absence.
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
    // Its items are the generic KeyValue records, not a type made for this query.
    b.root.addField("quoteCountsInMotifsQueryList", b.listOf(b.types.keyValue),
                    query::quoteCountsInMotifsQueryList, "Get quote counts for motifs");
}

void addFieldsAfter(Builder &b, const EntityDescription<models::Memo> &)
{
    // Has the same window arguments as the highlight field, since both go through windowField.
    b.windowField("memoQueryListWithOffset", b.listOf(b.types.memo), query::memoQueryListWithOffset,
                  "Get a list of all memos with offset");
}

void addFieldsAfter(Builder &b, const EntityDescription<models::QuestionAnswer> &)
{
    // All three ids are optional, so any combination of them reaches the resolver, including none.
    b.root
        .addField("questionAnswerWithQuestionQueryList", b.listOf(b.types.questionAnswer),
                  query::questionAnswerWithQuestionQueryList,
                  "Get a list of questionAnswers with question")
        .argument("sourceId", b.integer())
        .argument("questionId", b.integer())
        .argument("answerId", b.integer());
}

void addFieldsAfter(Builder &b, const EntityDescription<models::Motif> &)
{
    // Declared as an integer because the resolver answers the number of children, despite the
    // yes-or-no name.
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
    // The schema lets each argument be given alone, but the resolver answers null when fieldName
    // comes without both operator and value.
    b.root
        .addField("motifQueryListWithHighlightsAndCriteria", b.listOf(b.types.motif),
                  query::motifQueryListWithHighlightsAndCriteria, "Get a list of all motifs")
        .argument("fieldName", b.text())
        .argument("operator", b.text())
        .argument("value", b.text())
        .argument("keyId", b.integer());
}

void addFieldsAfter(Builder &b, const EntityDescription<models::SourceMetadata> &)
{
    // One list type serves the three report fields, so they offer the same columns to a client.
    const auto *extended = b.listOf(b.types.sourceMetadataExtended);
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

void addFieldsAfter(Builder &b, const EntityDescription<models::Source> &)
{
    // answerLengths is a list of integer lists, a shape such as [[1, 2], [3, 4]]; the schema does
    // not fix the length of the inner lists.
    b.root
        .addField("sourceCodedLengthById", b.listOf(b.types.sourceCodedLength),
                  query::sourceCodedLengthById, "Get coded length per source")
        .argument("id", b.integer())
        .argument("answerLengths", b.listOf(b.listOf(b.integer())));
}

// An entity's counter (when it has one), look-up and list fields with the list's filter
// arguments, then the fields that follow them.
template<class R>
void addEntityFields(Builder &b, const EntityDescription<R> &entity)
{
    // objectType is a pointer to a member, so the description itself holds no type of a particular
    // schema; the actual type is taken from b.types here.
    const graphql::Type *object = b.types.*entity.objectType;
    // The stem of the names below: "highlight" gives "highlightQueryById" and
    // "highlightQueryList". The list of own resolvers in initQueries must spell the same names.
    const std::string field = entity.field;
    if (entity.counter) {
        // Copied out of the optional, so that the resolver holds its own value; the look-up and
        // list resolvers refer to the entity instead.
        const IDCounter counter = *entity.counter;
        b.root
            .addField(
                field + "MaxId", b.integer(),
                [counter](const ResolverParams &p) { return resolvers::maxId(p, counter); },
                entity.texts.maxId)
            .argument("next", b.required(b.schema.booleanType()));
    }
    // Asks for the entity's own resolver under this name and passes the general one along for
    // entities that have none. The key argument takes the record's JSON key as its name and is
    // text or integer to suit the key.
    b.root
        .addField(field + "QueryById", object,
                  b.own.resolver(field + "QueryById",
                                 [&entity](const ResolverParams &p) {
                                     return resolvers::recordByKey(p, entity);
                                 }),
                  entity.texts.byKey)
        .argument(entity.key().jsonKey, entity.hasTextKey() ? b.text() : b.integer());
    // Kept in a variable because the number of arguments depends on the entity's filters.
    auto listField = b.root.addField(field + "QueryList", b.listOf(object),
                                     b.own.resolver(field + "QueryList",
                                                    [&entity](const ResolverParams &p) {
                                                        return resolvers::recordList(p, entity);
                                                    }),
                                     entity.texts.list);
    // The filter arguments are never wrapped in required, so a list can be asked for without any
    // of them.
    for (const ListFilter &filter : entity.filters)
        listField.argument(filter.argument,
                           filter.kind == ListFilter::Kind::Integer ? b.integer() : b.text());
    // The overload is picked at compile time from the record type R.
    addFieldsAfter(b, entity);
}

} // namespace

// Expects types to be filled already by addObjectTypes for the same schema, as the pointers are
// read while the fields are added.
void initQueries(graphql::Schema &schema, graphql::Type &query, const ObjectTypes &types)
{
    // The entity fields whose resolvers are their own; the others read the description.
    Builder builder{{schema,
                     query,
                     types,
                     {{"highlightQueryById", query::highlightQueryById},
                      {"highlightQueryList", query::highlightQueryList},
                      {"memoQueryById", query::memoQueryById},
                      {"memoQueryList", query::memoQueryList},
                      {"sourceQueryById", query::sourceQueryById},
                      {"chatMessageQueryList", query::chatMessageQueryList}}}};
    // The generic lambda receives each description with its exact type, which addEntityFields
    // needs to deduce R.
    resolvers::entityTable().forEach(
        [&builder](const auto &entity) { addEntityFields(builder, entity); });
    // Has to follow the loop: the names of the own resolvers are asked for only while the fields
    // are added, so an earlier check would find none of them used.
    builder.own.checkAllUsed();
}

} // namespace tessaro
