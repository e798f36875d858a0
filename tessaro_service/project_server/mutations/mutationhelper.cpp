#include "mutationhelper.h"

#include "mutationresolvers.h"

#include <utility>
#include <vector>

namespace tessaro {

namespace {

namespace mutation = resolvers::mutation;

enum class Kind { Int, String, Boolean };

struct Argument
{
    const char *name;
    Kind kind;
};

struct Builder
{
    graphql::Schema &schema;
    graphql::Type &root;
    const ObjectTypes &types;

    const graphql::Type *typeOf(Kind kind) const
    {
        switch (kind) {
        case Kind::Int:
            return schema.intType();
        case Kind::Boolean:
            return schema.booleanType();
        case Kind::String:
            break;
        }
        return schema.stringType();
    }

    // The create-or-update field takes every argument as required; the remove field requires
    // only the key (the first argument) and accepts the others.
    void entityFields(const char *entity, const graphql::Type *object,
                      const std::vector<Argument> &arguments, graphql::Resolver createOrUpdate,
                      graphql::Resolver remove, const char *createOrUpdateText,
                      const char *removeText)
    {
        auto save = root.addField(std::string(entity) + "CreateOrUpdate", object,
                                  std::move(createOrUpdate), createOrUpdateText);
        for (const Argument &argument : arguments)
            save.argument(argument.name, schema.nonNull(typeOf(argument.kind)));
        auto drop = root.addField(std::string(entity) + "Remove", object, std::move(remove),
                                  removeText);
        for (const Argument &argument : arguments) {
            const graphql::Type *type = typeOf(argument.kind);
            drop.argument(argument.name,
                          &argument == &arguments.front() ? schema.nonNull(type) : type);
        }
    }

    void batchField(const char *name, const char *listArgument, const graphql::Type *input,
                    graphql::Resolver resolver, const char *text)
    {
        root.addField(name, types.toReload, std::move(resolver), text)
            .argument(listArgument, schema.list(input));
    }
};

void initDBMutations(Builder &b)
{
    b.root.addField("dbOpen", b.types.dbWrapper, mutation::dbOpen, "Open DB")
        .argument("name", b.schema.stringType())
        .argument("uuid", b.schema.stringType());
    b.root.addField("dbClose", b.types.dbWrapper, mutation::dbClose, "Close the current DB");
}

void initGroupMutations(Builder &b)
{
    b.entityFields("group", b.types.group, {{"id", Kind::Int}, {"description", Kind::String}},
                   mutation::groupCreateOrUpdate, mutation::groupRemove, "Create or update group",
                   "Remove a group");
}

void initGroupMotifMutations(Builder &b)
{
    b.entityFields("groupMotif", b.types.groupMotif,
                   {{"id", Kind::Int}, {"groupId", Kind::Int}, {"motifId", Kind::Int}},
                   mutation::groupMotifCreateOrUpdate, mutation::groupMotifRemove,
                   "Create or update group motif", "Remove a group motif");
}

void initHighlightMutations(Builder &b)
{
    b.entityFields("highlight", b.types.highlight,
                   {{"id", Kind::Int},
                    {"author", Kind::String},
                    {"questionId", Kind::Int},
                    {"motifId", Kind::Int},
                    {"sourceId", Kind::Int},
                    {"start", Kind::Int},
                    {"length", Kind::Int}},
                   mutation::highlightCreateOrUpdate, mutation::highlightRemove,
                   "Create or update a highlight", "Remove a highlight");
    b.batchField("highlightBatchCreateOrUpdate", "highlights", b.types.highlightInput,
                 mutation::highlightBatchCreateOrUpdate, "Batch create or update highlights.");
    b.batchField("highlightBatchRemove", "highlights", b.types.highlightInput,
                 mutation::highlightBatchRemove, "Batch remove highlights.");
}

void initMemoMutations(Builder &b)
{
    b.entityFields("memo", b.types.memo,
                   {{"id", Kind::Int},
                    {"author", Kind::String},
                    {"content", Kind::String},
                    {"questionId", Kind::Int},
                    {"sourceId", Kind::Int},
                    {"start", Kind::Int},
                    {"length", Kind::Int}},
                   mutation::memoCreateOrUpdate, mutation::memoRemove, "Create or update a memo",
                   "Remove a memo");
    b.batchField("memoBatchCreateOrUpdate", "memos", b.types.memoInput,
                 mutation::memoBatchCreateOrUpdate, "Batch create or update memos.");
    b.batchField("memoBatchRemove", "memos", b.types.memoInput, mutation::memoBatchRemove,
                 "Batch remove memos.");
}

void initPreferenceMutations(Builder &b)
{
    b.entityFields("preference", b.types.preference,
                   {{"key", Kind::String}, {"value", Kind::String}},
                   mutation::preferenceCreateOrUpdate, mutation::preferenceRemove,
                   "Create oe update preference", "Remove a preference");
}

void initQuestionAnswerMutations(Builder &b)
{
    b.entityFields("questionAnswer", b.types.questionAnswer,
                   {{"id", Kind::Int},
                    {"answer", Kind::String},
                    {"author", Kind::String},
                    {"questionId", Kind::Int},
                    {"sourceId", Kind::Int}},
                   mutation::questionAnswerCreateOrUpdate, mutation::questionAnswerRemove,
                   "Create or update a questionAnswer", "Remove a questionAnswer");
}

void initQuestionMutations(Builder &b)
{
    b.entityFields("question", b.types.question,
                   {{"id", Kind::Int}, {"question", Kind::String}, {"questionOrder", Kind::Int}},
                   mutation::questionCreateOrUpdate, mutation::questionRemove,
                   "Create or update a question", "Remove a question");
}

void initMotifMutations(Builder &b)
{
    b.entityFields("motif", b.types.motif,
                   {{"id", Kind::Int},
                    {"author", Kind::String},
                    {"color", Kind::String},
                    {"description", Kind::String},
                    {"parentMotifId", Kind::Int},
                    {"title", Kind::String},
                    {"x", Kind::Int},
                    {"y", Kind::Int}},
                   mutation::motifCreateOrUpdate, mutation::motifRemove, "Create or update a motif",
                   "Remove a motif");
}

void initMotifShortcutKeyMutations(Builder &b)
{
    b.entityFields("motifShortcutKey", b.types.motifShortcutKey,
                   {{"shortcutKey", Kind::String}, {"motifId", Kind::Int}},
                   mutation::motifShortcutKeyCreateOrUpdate, mutation::motifShortcutKeyRemove,
                   "Create or update a motifShortcutKey", "Remove a motifShortcutKey");
}

void initSourceMetadataKeyMutations(Builder &b)
{
    b.entityFields("sourceMetadataKey", b.types.sourceMetadataKey,
                   {{"id", Kind::Int},
                    {"key", Kind::String},
                    {"multipleChoice", Kind::Boolean},
                    {"sortValuesAlphabetically", Kind::Boolean}},
                   mutation::sourceMetadataKeyCreateOrUpdate, mutation::sourceMetadataKeyRemove,
                   "Create or update a sourceMetadataKey", "Remove a sourceMetadataKey");
}

void initSourceMetadataMutations(Builder &b)
{
    b.entityFields("sourceMetadata", b.types.sourceMetadata,
                   {{"id", Kind::Int},
                    {"author", Kind::String},
                    {"keyId", Kind::Int},
                    {"sourceId", Kind::Int},
                    {"valueId", Kind::Int}},
                   mutation::sourceMetadataCreateOrUpdate, mutation::sourceMetadataRemove,
                   "Create or update a sourceMetadata", "Remove a sourceMetadata");
}

void initSourceMetadataValueMutations(Builder &b)
{
    b.entityFields("sourceMetadataValue", b.types.sourceMetadataValue,
                   {{"id", Kind::Int}, {"keyId", Kind::Int}, {"value", Kind::String}},
                   mutation::sourceMetadataValueCreateOrUpdate, mutation::sourceMetadataValueRemove,
                   "Create or update a sourceMetadataValue", "Remove a sourceMetadataValue");
}

void initSourceMutations(Builder &b)
{
    b.entityFields("source", b.types.source,
                   {{"id", Kind::Int},
                    {"author", Kind::String},
                    {"icon", Kind::String},
                    {"title", Kind::String}},
                   mutation::sourceCreateOrUpdate, mutation::sourceRemove,
                   "Create or update a source", "Remove a source");
}

void initChatMutations(Builder &b)
{
    b.entityFields(
        "chatMessage", b.types.chatMessage,
        {{"id", Kind::Int}, {"author", Kind::String}, {"message", Kind::String}},
        mutation::chatMessageCreateOrUpdate, mutation::chatMessageRemove,
        "Create a chat message. This never updates, named is only used for client convention.",
        "Remove a chatMessage");
}

} // namespace

void initMutations(graphql::Schema &schema, graphql::Type &mutation, const ObjectTypes &types)
{
    Builder builder{schema, mutation, types};
    initDBMutations(builder);
    initGroupMutations(builder);
    initGroupMotifMutations(builder);
    initHighlightMutations(builder);
    initMemoMutations(builder);
    initPreferenceMutations(builder);
    initQuestionAnswerMutations(builder);
    initQuestionMutations(builder);
    initMotifMutations(builder);
    initMotifShortcutKeyMutations(builder);
    initSourceMetadataKeyMutations(builder);
    initSourceMetadataMutations(builder);
    initSourceMetadataValueMutations(builder);
    initSourceMutations(builder);
    initChatMutations(builder);
}

} // namespace tessaro
