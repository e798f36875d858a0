#include "mutationhelper.h"

#include "entitytable.h"
#include "mutationresolvers.h"
#include "recordmutations.h"

#include <utility>

namespace tessaro {

namespace {

namespace mutation = resolvers::mutation;
using resolvers::EntityArgument;
using resolvers::EntityDescription;
using resolvers::ResolverParams;

struct Builder : resolvers::RootBuilder
{
    // The argument type of a stored field.
    const graphql::Type *typeOf(models::FieldKind kind) const
    {
        switch (kind) {
        case models::FieldKind::Integer:
        case models::FieldKind::MachineInteger:
            return schema.intType();
        case models::FieldKind::OptionalFlag:
            return schema.booleanType();
        default:
            return schema.stringType();
        }
    }

    void batchField(const char *name, const char *listArgument, const graphql::Type *input,
                    graphql::Resolver resolver, const char *text)
    {
        root.addField(name, types.toReload, std::move(resolver), text)
            .argument(listArgument, schema.list(input));
    }
};

// The batch fields that follow the codings' and memos' own.
template<class R>
void addFieldsAfter(Builder &, const EntityDescription<R> &)
{
}

void addFieldsAfter(Builder &b, const EntityDescription<models::Highlight> &)
{
    b.batchField("highlightBatchCreateOrUpdate", "highlights", b.types.highlightInput,
                 mutation::highlightBatchCreateOrUpdate, "Batch create or update highlights.");
    b.batchField("highlightBatchRemove", "highlights", b.types.highlightInput,
                 mutation::highlightBatchRemove, "Batch remove highlights.");
}

void addFieldsAfter(Builder &b, const EntityDescription<models::Memo> &)
{
    b.batchField("memoBatchCreateOrUpdate", "memos", b.types.memoInput,
                 mutation::memoBatchCreateOrUpdate, "Batch create or update memos.");
    b.batchField("memoBatchRemove", "memos", b.types.memoInput, mutation::memoBatchRemove,
                 "Batch remove memos.");
}

// An entity's create-or-update field, which takes every stored field as a required argument,
// and its remove field, which requires only the key (the first argument) and accepts the
// others; then the fields that follow them.
template<class R>
void addEntityFields(Builder &b, const EntityDescription<R> &entity)
{
    const graphql::Type *object = b.types.*entity.objectType;
    const std::string field = entity.field;
    const std::vector<EntityArgument> arguments = entity.mutationArguments();

    auto saveField = b.root.addField(field + "CreateOrUpdate", object,
                                     b.own.resolver(field + "CreateOrUpdate",
                                                    [&entity](const ResolverParams &p) {
                                                        return resolvers::createOrUpdate<R>(p,
                                                                                            entity);
                                                    }),
                                     entity.texts.createOrUpdate);
    for (const EntityArgument &argument : arguments)
        saveField.argument(argument.name, b.schema.nonNull(b.typeOf(argument.kind)));

    auto removeField = b.root.addField(field + "Remove", object,
                                       b.own.resolver(field + "Remove",
                                                      [&entity](const ResolverParams &p) {
                                                          return resolvers::removeRecord(p, entity);
                                                      }),
                                       entity.texts.remove);
    for (const EntityArgument &argument : arguments) {
        const graphql::Type *type = b.typeOf(argument.kind);
        removeField.argument(argument.name,
                             &argument == &arguments.front() ? b.schema.nonNull(type) : type);
    }
    addFieldsAfter(b, entity);
}

} // namespace

void initMutations(graphql::Schema &schema, graphql::Type &mutation, const ObjectTypes &types)
{
    // The entity fields whose resolvers are their own; the others read the description.
    Builder builder{
        {schema,
         mutation,
         types,
         {{"highlightCreateOrUpdate", resolvers::mutation::highlightCreateOrUpdate},
          {"highlightRemove", resolvers::mutation::highlightRemove},
          {"memoCreateOrUpdate", resolvers::mutation::memoCreateOrUpdate},
          {"memoRemove", resolvers::mutation::memoRemove},
          {"chatMessageCreateOrUpdate", resolvers::mutation::chatMessageCreateOrUpdate}}}};
    mutation.addField("dbOpen", types.dbWrapper, resolvers::mutation::dbOpen, "Open DB")
        .argument("name", schema.stringType())
        .argument("uuid", schema.stringType());
    mutation.addField("dbClose", types.dbWrapper, resolvers::mutation::dbClose,
                      "Close the current DB");
    resolvers::entityTable().forEach(
        [&builder](const auto &entity) { addEntityFields(builder, entity); });
    builder.own.checkAllUsed();
}

} // namespace tessaro
