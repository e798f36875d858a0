#include "mutationhelper.h"

#include "entitytable.h"
#include "mutationresolvers.h"
#include "recordmutations.h"

#include <utility>
#include <vector>

namespace tessaro {

namespace {

namespace mutation = resolvers::mutation;
using resolvers::entityTable;
using resolvers::ResolverParams;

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

    // The create-or-update and remove fields of a described entity: its arguments are the
    // record's stored fields. A create-or-update whose resolver is its own gets it here.
    template<class R>
    void entityFields(const resolvers::EntityDescription<R> &entity,
                      graphql::Resolver ownCreateOrUpdate = {})
    {
        std::vector<Argument> arguments;
        for (const resolvers::EntityArgument &argument : entity.mutationArguments())
            arguments.push_back({argument.name, kindOf(argument.kind)});
        if (!ownCreateOrUpdate) {
            ownCreateOrUpdate = [&entity](const ResolverParams &p) {
                return resolvers::createOrUpdate<R>(p, entity);
            };
        }
        entityFields(
            entity.field, types.*entity.objectType, arguments, std::move(ownCreateOrUpdate),
            [&entity](const ResolverParams &p) { return resolvers::removeRecord(p, entity); },
            entity.texts.createOrUpdate, entity.texts.remove);
    }

    static Kind kindOf(models::FieldKind kind)
    {
        switch (kind) {
        case models::FieldKind::Integer:
        case models::FieldKind::MachineInteger:
            return Kind::Int;
        case models::FieldKind::OptionalFlag:
            return Kind::Boolean;
        default:
            return Kind::String;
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
    b.entityFields(entityTable().group);
}

void initGroupMotifMutations(Builder &b)
{
    b.entityFields(entityTable().groupMotif);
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
    b.entityFields(entityTable().preference);
}

void initQuestionAnswerMutations(Builder &b)
{
    b.entityFields(entityTable().questionAnswer);
}

void initQuestionMutations(Builder &b)
{
    b.entityFields(entityTable().question);
}

void initMotifMutations(Builder &b)
{
    b.entityFields(entityTable().motif);
}

void initMotifShortcutKeyMutations(Builder &b)
{
    b.entityFields(entityTable().motifShortcutKey);
}

void initSourceMetadataKeyMutations(Builder &b)
{
    b.entityFields(entityTable().sourceMetadataKey);
}

void initSourceMetadataMutations(Builder &b)
{
    b.entityFields(entityTable().sourceMetadata);
}

void initSourceMetadataValueMutations(Builder &b)
{
    b.entityFields(entityTable().sourceMetadataValue);
}

void initSourceMutations(Builder &b)
{
    b.entityFields(entityTable().source);
}

void initChatMutations(Builder &b)
{
    b.entityFields(entityTable().chatMessage, mutation::chatMessageCreateOrUpdate);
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
