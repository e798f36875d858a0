#include "introspection.h"

#include "arguments.h"
#include "resolvedvalue.h"
#include "schema.h"

namespace tessaro::graphql {

namespace {

const char *kindName(TypeKind kind)
{
    switch (kind) {
    case TypeKind::Scalar:
        return "SCALAR";
    case TypeKind::Object:
        return "OBJECT";
    case TypeKind::Interface:
        return "INTERFACE";
    case TypeKind::Union:
        return "UNION";
    case TypeKind::Enum:
        return "ENUM";
    case TypeKind::InputObject:
        return "INPUT_OBJECT";
    case TypeKind::List:
        return "LIST";
    case TypeKind::NonNull:
        return "NON_NULL";
    }
    return "SCALAR";
}

ResolvedValue optionalText(const std::string &text)
{
    return text.empty() ? ResolvedValue() : ResolvedValue::stringView(text);
}

template<typename Container>
ResolvedValue pointerList(const Container &items)
{
    std::vector<ResolvedValue> out;
    out.reserve(items.size());
    for (const auto &item : items)
        out.push_back(ResolvedValue::object(&item));
    return ResolvedValue::list(std::move(out));
}

bool includeDeprecated(const ResolverParams &p)
{
    return p.arguments.boolean("includeDeprecated").value_or(false);
}

} // namespace

// The introspection types, all added before any of them gets its fields so that they can refer
// to each other, and the wrappers their fields share.
struct Introspection::MetaTypes
{
    Type &typeKind;
    Type &location;
    Type &schema;
    Type &type;
    Type &field;
    Type &inputValue;
    Type &enumValue;
    Type &directive;
    const Type *string;
    const Type *boolean;
    const Type *nonNullString;
    const Type *nonNullBoolean;
    const Type *nonNullType;
    const Type *typeList;
    const Type *inputValueList;
};

void Introspection::install(Schema &schema)
{
    Type &typeKind = schema.addEnum("__TypeKind",
                                    "An enum describing what kind of type a given `__Type` is.");
    typeKind.addEnumValue("SCALAR", "Indicates this type is a scalar.")
        .addEnumValue("OBJECT", "Indicates this type is an object. `fields` and `interfaces` are "
                                "valid fields.")
        .addEnumValue("INTERFACE", "Indicates this type is an interface. `fields`, `interfaces`, "
                                   "and `possibleTypes` are valid fields.")
        .addEnumValue("UNION", "Indicates this type is a union. `possibleTypes` is a valid field.")
        .addEnumValue("ENUM", "Indicates this type is an enum. `enumValues` is a valid field.")
        .addEnumValue("INPUT_OBJECT", "Indicates this type is an input object. `inputFields` is "
                                      "a valid field.")
        .addEnumValue("LIST", "Indicates this type is a list. `ofType` is a valid field.")
        .addEnumValue("NON_NULL", "Indicates this type is a non-null. `ofType` is a valid field.");

    Type &location
        = schema.addEnum("__DirectiveLocation",
                         "A Directive can be adjacent to many parts of the GraphQL language, a "
                         "__DirectiveLocation describes one such possible adjacencies.");
    for (const char *name :
         {"QUERY", "MUTATION", "SUBSCRIPTION", "FIELD", "FRAGMENT_DEFINITION", "FRAGMENT_SPREAD",
          "INLINE_FRAGMENT", "VARIABLE_DEFINITION", "SCHEMA", "SCALAR", "OBJECT",
          "FIELD_DEFINITION", "ARGUMENT_DEFINITION", "INTERFACE", "UNION", "ENUM", "ENUM_VALUE",
          "INPUT_OBJECT", "INPUT_FIELD_DEFINITION"})
        location.addEnumValue(name, std::string("Location adjacent to ") + name + ".");

    Type &schemaType = schema.addObject(
        "__Schema",
        "A GraphQL Schema defines the capabilities of a GraphQL server. It exposes all available "
        "types and directives on the server, as well as the entry points for query, mutation, "
        "and subscription operations.");
    Type &type = schema.addObject(
        "__Type",
        "The fundamental unit of any GraphQL Schema is the type. There are many kinds of types "
        "in GraphQL as represented by the `__TypeKind` enum.\n\nDepending on the kind of a type, "
        "certain fields describe information about that type. Scalar types provide no "
        "information beyond a name, description and optional `specifiedByURL`, while Enum types "
        "provide their values. Object and Interface types provide the fields they describe. "
        "Abstract types, Union and Interface, provide the Object types possible at runtime. List "
        "and NonNull types compose other types.");
    Type &field = schema.addObject(
        "__Field",
        "Object and Interface types are described by a list of Fields, each of which has a name, "
        "potentially a list of arguments, and a return type.");
    Type &inputValue = schema.addObject(
        "__InputValue",
        "Arguments provided to Fields or Directives and the input fields of an InputObject are "
        "represented as Input Values which describe their type and optionally a default value.");
    Type &enumValue = schema.addObject(
        "__EnumValue",
        "One possible value for a given Enum. Enum values are unique values, not a placeholder "
        "for a string or numeric value. However an Enum value is returned in a JSON response as "
        "a string.");
    Type &directive = schema.addObject(
        "__Directive",
        "A Directive provides a way to describe alternate runtime execution and type validation "
        "behavior in a GraphQL document.\n\nIn some cases, you need to provide options to alter "
        "GraphQL's execution behavior in ways field arguments will not suffice, such as "
        "conditionally including or skipping a field. Directives provide this by describing how "
        "they should be used by the executor.");

    const MetaTypes m{typeKind,
                      location,
                      schemaType,
                      type,
                      field,
                      inputValue,
                      enumValue,
                      directive,
                      schema.stringType(),
                      schema.booleanType(),
                      schema.nonNull(schema.stringType()),
                      schema.nonNull(schema.booleanType()),
                      schema.nonNull(&type),
                      schema.nonNull(schema.list(schema.nonNull(&type))),
                      schema.list(schema.nonNull(&inputValue))};
    addSchemaFields(schema, m);
    addTypeFields(schema, m);
    addFieldFields(schema, m);
    addInputValueFields(m);
    addEnumValueFields(m);
    addDirectiveFields(schema, m);
    addMetaFields(schema, m);
}

// The fields of __Schema.
void Introspection::addSchemaFields(Schema &schema, const MetaTypes &m)
{
    m.schema.addField("description", m.string, [](const ResolverParams &p) {
        return optionalText(p.sourceAs<Schema>().description());
    });
    m.schema.addField(
        "types", m.typeList,
        [](const ResolverParams &p) { return pointerList(p.sourceAs<Schema>().types()); },
        "A list of all types supported by this server.");
    m.schema.addField(
        "queryType", m.nonNullType,
        [](const ResolverParams &p) {
            return ResolvedValue::object(p.sourceAs<Schema>().queryType());
        },
        "The type that query operations will be rooted at.");
    m.schema.addField(
        "mutationType", &m.type,
        [](const ResolverParams &p) {
            return ResolvedValue::object(p.sourceAs<Schema>().mutationType());
        },
        "If this server supports mutation, the type that mutation operations will be rooted at.");
    m.schema.addField(
        "subscriptionType", &m.type, [](const ResolverParams &) { return ResolvedValue(); },
        "If this server support subscription, the type that subscription operations will be "
        "rooted at.");
    m.schema.addField(
        "directives", schema.nonNull(schema.list(schema.nonNull(&m.directive))),
        [](const ResolverParams &p) { return pointerList(p.sourceAs<Schema>().directives()); },
        "A list of all directives supported by this server.");
}

// The fields of __Type.
void Introspection::addTypeFields(Schema &schema, const MetaTypes &m)
{
    m.type.addField("kind", schema.nonNull(&m.typeKind), [](const ResolverParams &p) {
        return ResolvedValue::stringView(kindName(p.sourceAs<Type>().kind));
    });
    m.type.addField("name", m.string,
                    [](const ResolverParams &p) { return optionalText(p.sourceAs<Type>().name); });
    m.type.addField("description", m.string, [](const ResolverParams &p) {
        const Type &t = p.sourceAs<Type>();
        return t.name.empty() ? ResolvedValue() : optionalText(t.description);
    });
    m.type.addField("specifiedByURL", m.string,
                    [](const ResolverParams &) { return ResolvedValue(); });
    m.type
        .addField("fields", schema.list(schema.nonNull(&m.field)),
                  [](const ResolverParams &p) {
                      const Type &t = p.sourceAs<Type>();
                      if (t.kind != TypeKind::Object && t.kind != TypeKind::Interface)
                          return ResolvedValue();
                      const bool all = includeDeprecated(p);
                      std::vector<ResolvedValue> out;
                      out.reserve(t.fields.size());
                      for (const auto &f : t.fields) {
                          if (all || !f->deprecated)
                              out.push_back(ResolvedValue::object(f.get()));
                      }
                      return ResolvedValue::list(std::move(out));
                  })
        .argument("includeDeprecated", m.boolean, "", "false");
    m.type.addField("interfaces", schema.list(m.nonNullType), [](const ResolverParams &p) {
        const Type &t = p.sourceAs<Type>();
        if (t.kind != TypeKind::Object && t.kind != TypeKind::Interface)
            return ResolvedValue();
        return ResolvedValue::list({});
    });
    m.type.addField("possibleTypes", schema.list(m.nonNullType),
                    [](const ResolverParams &) { return ResolvedValue(); });
    m.type
        .addField("enumValues", schema.list(schema.nonNull(&m.enumValue)),
                  [](const ResolverParams &p) {
                      const Type &t = p.sourceAs<Type>();
                      if (t.kind != TypeKind::Enum)
                          return ResolvedValue();
                      const bool all = includeDeprecated(p);
                      std::vector<ResolvedValue> out;
                      for (const EnumValueDefinition &v : t.enumValues) {
                          if (all || !v.deprecated)
                              out.push_back(ResolvedValue::object(&v));
                      }
                      return ResolvedValue::list(std::move(out));
                  })
        .argument("includeDeprecated", m.boolean, "", "false");
    m.type
        .addField("inputFields", m.inputValueList,
                  [](const ResolverParams &p) {
                      const Type &t = p.sourceAs<Type>();
                      if (t.kind != TypeKind::InputObject)
                          return ResolvedValue();
                      return pointerList(t.inputFields);
                  })
        .argument("includeDeprecated", m.boolean, "", "false");
    m.type.addField("ofType", &m.type, [](const ResolverParams &p) {
        return ResolvedValue::object(p.sourceAs<Type>().ofType);
    });
}

// The fields of __Field.
void Introspection::addFieldFields(Schema &schema, const MetaTypes &m)
{
    m.field.addField("name", m.nonNullString, [](const ResolverParams &p) {
        return ResolvedValue::stringView(p.sourceAs<FieldDefinition>().name);
    });
    m.field.addField("description", m.string, [](const ResolverParams &p) {
        return optionalText(p.sourceAs<FieldDefinition>().description);
    });
    m.field
        .addField("args", schema.nonNull(m.inputValueList),
                  [](const ResolverParams &p) {
                      return pointerList(p.sourceAs<FieldDefinition>().arguments);
                  })
        .argument("includeDeprecated", m.boolean, "", "false");
    m.field.addField("type", m.nonNullType, [](const ResolverParams &p) {
        return ResolvedValue::object(p.sourceAs<FieldDefinition>().type);
    });
    m.field.addField("isDeprecated", m.nonNullBoolean, [](const ResolverParams &p) {
        return ResolvedValue(p.sourceAs<FieldDefinition>().deprecated);
    });
    m.field.addField("deprecationReason", m.string, [](const ResolverParams &p) {
        const FieldDefinition &f = p.sourceAs<FieldDefinition>();
        return f.deprecated ? ResolvedValue::stringView(f.deprecationReason) : ResolvedValue();
    });
}

// The fields of __InputValue.
void Introspection::addInputValueFields(const MetaTypes &m)
{
    m.inputValue.addField("name", m.nonNullString, [](const ResolverParams &p) {
        return ResolvedValue::stringView(p.sourceAs<InputValueDefinition>().name);
    });
    m.inputValue.addField("description", m.string, [](const ResolverParams &p) {
        return optionalText(p.sourceAs<InputValueDefinition>().description);
    });
    m.inputValue.addField("type", m.nonNullType, [](const ResolverParams &p) {
        return ResolvedValue::object(p.sourceAs<InputValueDefinition>().type);
    });
    m.inputValue.addField(
        "defaultValue", m.string,
        [](const ResolverParams &p) {
            const InputValueDefinition &v = p.sourceAs<InputValueDefinition>();
            return v.defaultValue ? ResolvedValue::stringView(v.defaultText) : ResolvedValue();
        },
        "A GraphQL-formatted string representing the default value for this input value.");
    m.inputValue.addField("isDeprecated", m.nonNullBoolean,
                          [](const ResolverParams &) { return ResolvedValue(false); });
    m.inputValue.addField("deprecationReason", m.string,
                          [](const ResolverParams &) { return ResolvedValue(); });
}

// The fields of __EnumValue.
void Introspection::addEnumValueFields(const MetaTypes &m)
{
    m.enumValue.addField("name", m.nonNullString, [](const ResolverParams &p) {
        return ResolvedValue::stringView(p.sourceAs<EnumValueDefinition>().name);
    });
    m.enumValue.addField("description", m.string, [](const ResolverParams &p) {
        return optionalText(p.sourceAs<EnumValueDefinition>().description);
    });
    m.enumValue.addField("isDeprecated", m.nonNullBoolean, [](const ResolverParams &p) {
        return ResolvedValue(p.sourceAs<EnumValueDefinition>().deprecated);
    });
    m.enumValue.addField("deprecationReason", m.string, [](const ResolverParams &p) {
        const EnumValueDefinition &v = p.sourceAs<EnumValueDefinition>();
        return v.deprecated ? ResolvedValue::stringView(v.deprecationReason) : ResolvedValue();
    });
}

// The fields of __Directive.
void Introspection::addDirectiveFields(Schema &schema, const MetaTypes &m)
{
    m.directive.addField("name", m.nonNullString, [](const ResolverParams &p) {
        return ResolvedValue::stringView(p.sourceAs<DirectiveDefinition>().name);
    });
    m.directive.addField("description", m.string, [](const ResolverParams &p) {
        return optionalText(p.sourceAs<DirectiveDefinition>().description);
    });
    m.directive.addField("isRepeatable", m.nonNullBoolean, [](const ResolverParams &p) {
        return ResolvedValue(p.sourceAs<DirectiveDefinition>().repeatable);
    });
    m.directive.addField("locations", schema.nonNull(schema.list(schema.nonNull(&m.location))),
                         [](const ResolverParams &p) {
                             std::vector<ResolvedValue> out;
                             for (const std::string &l : p.sourceAs<DirectiveDefinition>().locations)
                                 out.push_back(ResolvedValue::stringView(l));
                             return ResolvedValue::list(std::move(out));
                         });
    m.directive
        .addField("args", schema.nonNull(m.inputValueList),
                  [](const ResolverParams &p) {
                      return pointerList(p.sourceAs<DirectiveDefinition>().arguments);
                  })
        .argument("includeDeprecated", m.boolean, "", "false");
}

// __typename, __schema and __type, the fields every schema has.
void Introspection::addMetaFields(Schema &schema, const MetaTypes &m)
{
    // __typename is answered by the executor, which knows the object's type.
    schema.m_typenameField.name = "__typename";
    schema.m_typenameField.description = "The name of the current Object type at runtime.";
    schema.m_typenameField.type = m.nonNullString;
    schema.m_typenameField.resolver = [](const ResolverParams &) { return ResolvedValue(); };

    schema.m_schemaField.name = "__schema";
    schema.m_schemaField.description = "Access the current type schema of this server.";
    schema.m_schemaField.type = schema.nonNull(&m.schema);
    const Schema *self = &schema;
    schema.m_schemaField.resolver = [self](const ResolverParams &) {
        return ResolvedValue::object(self);
    };

    schema.m_typeField.name = "__type";
    schema.m_typeField.description = "Request the type information of a single type.";
    schema.m_typeField.type = &m.type;
    InputValueDefinition nameArgument;
    nameArgument.name = "name";
    nameArgument.type = m.nonNullString;
    schema.m_typeField.arguments.push_back(std::move(nameArgument));
    schema.m_typeField.resolver = [self](const ResolverParams &p) {
        return ResolvedValue::object(self->type(p.arguments.string("name").value_or("")));
    };
}

} // namespace tessaro::graphql
