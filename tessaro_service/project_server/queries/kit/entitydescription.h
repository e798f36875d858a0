#pragma once

#include "field.h"
#include "idmanager.h"
#include "objecttypes.h"
#include "recordstore.h"
#include "schema.h"
#include "type.h"

#include <initializer_list>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

// One description per entity of the service: from it the schema's root fields and their
// arguments are registered (queryhelper.cpp, mutationhelper.cpp) and the generic resolvers are
// driven, so that an argument cannot be declared in one place and forgotten in another. The
// columns and kinds come from the record type's field table.
namespace tessaro::resolvers {

// One condition of a filtered list: the argument of that name, compared for equality with a
// column. Integers and texts that are zero or empty count as absent unless `emptyFilters` is
// set, in which case every given text filters (also the empty one).
struct ListFilter
{
    enum class Kind { Integer, Text };
    const char *argument;
    const char *column;
    Kind kind;
    bool emptyFilters = false;
};

// What the generic save and remove need to know of an entity.
struct EntityMutation
{
    // Names the entity in error texts ("Unable to save motif.").
    const char *name = "";
    // The counter that supplies the id of a record sent with id 0, and the "<field>MaxId" field;
    // none for entities keyed by a text (preferences, shortcut keys).
    std::optional<IDCounter> counter;
    // The record carries the time of its last save.
    bool timestamped = false;
    // A failed save also writes the database's text as one line on standard output.
    bool printsFailures = false;

    std::string saveError() const { return std::string("Unable to save ") + name + "."; }
    std::string removeError() const { return std::string("Unable to remove ") + name + "."; }
};

// The descriptions of the root fields and the error of a failed list read.
struct EntityTexts
{
    const char *maxId = "";
    const char *byKey = "";
    const char *list = "";
    const char *readError = "";
    const char *createOrUpdate = "";
    const char *remove = "";
};

// An argument of the create-or-update and remove fields: a stored field of the record.
struct EntityArgument
{
    const char *name;
    models::FieldKind kind;
};

// The resolvers of a root's entity fields whose behaviour is their own, by field name. Every
// one must be taken while the root is built, so that a misspelt name cannot quietly leave the
// generic resolver in place.
class OwnResolvers
{
public:
    OwnResolvers(std::initializer_list<std::pair<const std::string, graphql::Resolver>> resolvers)
        : m_resolvers(resolvers)
    {
    }

    // The field's own resolver, or `generic` when it has none.
    graphql::Resolver resolver(const std::string &field, graphql::Resolver generic)
    {
        const auto own = m_resolvers.find(field);
        if (own == m_resolvers.end())
            return generic;
        graphql::Resolver found = std::move(own->second);
        m_resolvers.erase(own);
        return found;
    }
    void checkAllUsed() const
    {
        if (!m_resolvers.empty())
            throw std::logic_error("no entity field " + m_resolvers.begin()->first);
    }

private:
    std::map<std::string, graphql::Resolver> m_resolvers;
};

// What the fields of one root are added with.
struct RootBuilder
{
    graphql::Schema &schema;
    graphql::Type &root;
    const ObjectTypes &types;
    OwnResolvers own;
};

template<class R>
struct EntityDescription : EntityMutation
{
    using Record = R;

    // The prefix of the root fields: "questionAnswer" names questionAnswerQueryList and the rest.
    const char *field = "";
    // The object type both roots answer with.
    const graphql::Type *ObjectTypes::*objectType = nullptr;
    // The list field's arguments, in order.
    std::vector<ListFilter> filters;
    // The list's ORDER BY (quoted columns); empty for the order the database returns.
    std::string order;
    EntityTexts texts;

    // The look-up and remove key: the first field of the record's table.
    static const models::Field<R> &key() { return models::RecordStore<R>::keyField(); }
    static bool hasTextKey() { return key().kind != models::FieldKind::Integer; }

    // The list filters on the named fields, with their columns and kinds from the field table.
    static std::vector<ListFilter> filtersOn(std::initializer_list<const char *> jsonKeys,
                                             std::initializer_list<const char *> matchEmpty = {})
    {
        std::vector<ListFilter> out;
        for (const char *jsonKey : jsonKeys) {
            const models::Field<R> &field = fieldOf(jsonKey);
            bool emptyFilters = false;
            for (const char *name : matchEmpty)
                emptyFilters = emptyFilters || std::string(name) == jsonKey;
            out.push_back({field.jsonKey, field.column,
                           isText(field.kind) ? ListFilter::Kind::Text : ListFilter::Kind::Integer,
                           emptyFilters});
        }
        return out;
    }

    // The arguments of create-or-update and remove: every stored field but the time stamps, in
    // the table's order (the key first).
    static std::vector<EntityArgument> mutationArguments()
    {
        std::vector<EntityArgument> out;
        for (const auto &field : R::fields()) {
            if (field.stored && field.kind != models::FieldKind::Time)
                out.push_back({field.jsonKey, field.kind});
        }
        return out;
    }

private:
    static bool isText(models::FieldKind kind)
    {
        return kind == models::FieldKind::Text || kind == models::FieldKind::OptionalText;
    }
    static const models::Field<R> &fieldOf(const char *jsonKey)
    {
        for (const auto &field : R::fields()) {
            if (std::string(field.jsonKey) == jsonKey)
                return field;
        }
        throw std::logic_error(std::string("no field ") + jsonKey + " in " + R::TableName());
    }
};

} // namespace tessaro::resolvers
