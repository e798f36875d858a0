/*
 * Builds a type system and checks it before use. The constructor adds the built-in scalars and
 * directives, the add functions append named types, and list() and nonNull() hand out shared
 * wrapper types. Types refer to each other by address, so identity is compared by pointer
 * throughout. finish() comes after all types are added: it fills the name index that type() reads
 * and returns the problems it found as texts.
 */
#include "schema.h"

#include "introspection.h"
#include "resolvedvalue.h"

#include <set>

namespace tessaro::graphql {

namespace {

// Accepts ASCII letters, digits and underscores, with no digit in front: "_a1" passes, "1a" and
// the empty name do not. A leading "__" passes here too; finish() tests field names for that
// separately.
bool isValidName(std::string_view name)
{
    if (name.empty())
        return false;
    for (size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
        const bool digit = c >= '0' && c <= '9';
        if (!letter && !(digit && i > 0))
            return false;
    }
    return true;
}

} // namespace

// The scalars come first because the directive arguments below need their types. They go through
// addNamed() like any other type, so a later type called "Int" is reported by finish() as a
// duplicate.
Schema::Schema()
{
    // Returns the address of an element of m_types, which the members below keep while more types
    // are added. The container must therefore never relocate its elements.
    auto scalar = [this](const char *name, ScalarKind kind, const char *description) {
        Type &t = addNamed(TypeKind::Scalar, name, description);
        t.scalar = kind;
        return &t;
    };
    m_int = scalar("Int", ScalarKind::Int,
                   "The `Int` scalar type represents non-fractional signed whole numeric values. "
                   "Int can represent values between -(2^31) and 2^31 - 1.");
    m_float = scalar("Float", ScalarKind::Float,
                     "The `Float` scalar type represents signed double-precision fractional values "
                     "as specified by "
                     "[IEEE 754](https://en.wikipedia.org/wiki/IEEE_floating_point).");
    m_string = scalar("String", ScalarKind::String,
                      "The `String` scalar type represents textual data, represented as UTF-8 "
                      "character sequences. The String type is most often used by GraphQL to "
                      "represent free-form human-readable text.");
    m_boolean = scalar("Boolean", ScalarKind::Boolean,
                       "The `Boolean` scalar type represents `true` or `false`.");
    m_id = scalar("ID", ScalarKind::Id,
                  "The `ID` scalar type represents a unique identifier, often used to refetch an "
                  "object or as key for a cache. The ID type appears in a JSON response as a "
                  "String; however, it is not intended to be human-readable. When expected as an "
                  "input type, any string (such as `\"4\"`) or integer (such as `4`) input value "
                  "will be accepted as an ID.");

    // This is Int, the first type added above. Reading front() before any scalar exists would be
    // undefined.
    Type &directiveArguments = m_types.front(); // owner for parsing default literals
    auto argument = [&](const char *name, const Type *type, const char *description,
                        const char *defaultLiteral = "") {
        return directiveArguments.makeInputValue(name, type, description, defaultLiteral);
    };
    const Type *requiredBoolean = nonNull(m_boolean);
    m_directives.push_back({"include",
                            "Directs the executor to include this field or fragment only when the "
                            "`if` argument is true.",
                            {"FIELD", "FRAGMENT_SPREAD", "INLINE_FRAGMENT"},
                            {argument("if", requiredBoolean, "Included when true.")},
                            false});
    m_directives.push_back({"skip",
                            "Directs the executor to skip this field or fragment when the `if` "
                            "argument is true.",
                            {"FIELD", "FRAGMENT_SPREAD", "INLINE_FRAGMENT"},
                            {argument("if", requiredBoolean, "Skipped when true.")},
                            false});
    // The default for reason is given as GraphQL literal text, which is why the C++ string carries
    // its own escaped quotes. Without them it would be three bare words and not a string value.
    m_directives.push_back(
        {"deprecated",
         "Marks an element of a GraphQL schema as no longer supported.",
         {"FIELD_DEFINITION", "ARGUMENT_DEFINITION", "INPUT_FIELD_DEFINITION", "ENUM_VALUE"},
         {argument("reason", m_string,
                   "Explains why this element was deprecated, usually also including a "
                   "suggestion for how to access supported similar data. Formatted using the "
                   "Markdown syntax, as specified by [CommonMark](https://commonmark.org/).",
                   "\"No longer supported\"")},
         false});
    m_directives.push_back({"specifiedBy",
                            "Exposes a URL that specifies the behavior of this scalar.",
                            {"SCALAR"},
                            {argument("url", nonNull(m_string),
                                      "The URL that specifies the behavior of this scalar.")},
                            false});
}

// Does not look for an existing type of the same name; duplicates surface in finish(). Each type
// stores the address of this schema, so the schema has to stay in place while its types are in
// use.
Type &Schema::addNamed(TypeKind kind, std::string name, std::string description)
{
    m_types.emplace_back();
    Type &t = m_types.back();
    t.kind = kind;
    t.name = std::move(name);
    t.description = std::move(description);
    t.m_schema = this;
    return t;
}

// Custom marks the scalar as none of the built-in kinds, and inputCheck is stored with the type
// for checking its input values.
Type &Schema::addScalar(std::string name, std::string description, ScalarInputCheck inputCheck)
{
    Type &t = addNamed(TypeKind::Scalar, std::move(name), std::move(description));
    t.scalar = ScalarKind::Custom;
    t.inputCheck = std::move(inputCheck);
    return t;
}

Type &Schema::addEnum(std::string name, std::string description)
{
    return addNamed(TypeKind::Enum, std::move(name), std::move(description));
}

Type &Schema::addObject(std::string name, std::string description)
{
    return addNamed(TypeKind::Object, std::move(name), std::move(description));
}

Type &Schema::addInputObject(std::string name, std::string description)
{
    return addNamed(TypeKind::InputObject, std::move(name), std::move(description));
}

// One wrapper exists per wrapped type, so asking twice for a list of Int gives the same pointer
// and types can be compared by address. The map key is the address of ofType, not its name.
const Type *Schema::list(const Type *ofType)
{
    auto it = m_lists.find(ofType);
    if (it != m_lists.end())
        return it->second;
    m_wrappers.emplace_back();
    Type &t = m_wrappers.back();
    t.kind = TypeKind::List;
    t.ofType = ofType;
    t.m_schema = this;
    m_lists.emplace(ofType, &t);
    return &t;
}

// Wrapping is idempotent: a type that is already non-null comes back unchanged, so a non-null of a
// non-null never arises. ofType is dereferenced at once and must not be null, unlike in list(),
// which only stores it.
const Type *Schema::nonNull(const Type *ofType)
{
    if (ofType->kind == TypeKind::NonNull)
        return ofType;
    auto it = m_nonNulls.find(ofType);
    if (it != m_nonNulls.end())
        return it->second;
    m_wrappers.emplace_back();
    Type &t = m_wrappers.back();
    t.kind = TypeKind::NonNull;
    t.ofType = ofType;
    t.m_schema = this;
    m_nonNulls.emplace(ofType, &t);
    return &t;
}

// The index is filled by finish(), so a type added since then is not found here. Wrapper types are
// not in it, as they live in m_wrappers and get no name.
const Type *Schema::type(std::string_view name) const
{
    auto it = m_typeIndex.find(name);
    return it == m_typeIndex.end() ? nullptr : it->second;
}

const DirectiveDefinition *Schema::directive(std::string_view name) const
{
    for (const DirectiveDefinition &d : m_directives) {
        if (d.name == name)
            return &d;
    }
    return nullptr;
}

// __typename is answered for every parent, while __schema and __type are answered only on the
// query root. Any other name, including those two on another type, falls through to the parent's
// own fields.
const FieldDefinition *Schema::fieldOf(const Type *parent, std::string_view name) const
{
    if (name.size() > 2 && name[0] == '_' && name[1] == '_') {
        if (name == "__typename")
            return &m_typenameField;
        if (parent == m_query) {
            if (name == "__schema")
                return &m_schemaField;
            if (name == "__type")
                return &m_typeField;
        }
    }
    return parent->field(name);
}

// Gathers all problems instead of stopping at the first. After a run without problems, further
// calls return an empty list and do nothing; after a run with problems, the next call checks
// everything again.
std::vector<std::string> Schema::finish()
{
    std::vector<std::string> problems;
    if (m_finished)
        return problems;
    // Runs before the index is built, so that any types it adds are indexed and checked with the
    // rest.
    Introspection::install(*this);

    // Without this, a second run after a failed one would find each type's name already taken by
    // its own earlier entry and report it as a duplicate.
    m_typeIndex.clear();
    // This loop must finish before the checks below, since they look types up by name and a field
    // may refer to a type added later. On a duplicate name the index keeps the first type, so
    // fields that use the second are also reported as having a type outside the schema.
    for (Type &t : m_types) {
        if (!isValidName(t.name))
            problems.push_back("Type name \"" + t.name + "\" is not a valid name.");
        if (!m_typeIndex.emplace(t.name, &t).second)
            problems.push_back("Schema must contain uniquely named types but contains multiple "
                               "types named \""
                               + t.name + "\".");
        problems.insert(problems.end(), t.m_buildErrors.begin(), t.m_buildErrors.end());
        t.buildIndex();
    }
    if (!m_query || m_query->kind != TypeKind::Object)
        problems.push_back("Query root type must be provided.");
    // A mutation root is optional, so null passes here, whereas the query root above is required.
    if (m_mutation && m_mutation->kind != TypeKind::Object)
        problems.push_back("Mutation root type must be an object type.");

    // Shared by field arguments and input object fields; owner only prefixes the messages, as in
    // "Query.user(id:)". The views in seen point into the definitions, which stay unchanged during
    // the check.
    auto checkInputValues = [&](const std::string &owner,
                                const std::vector<InputValueDefinition> &values) {
        std::set<std::string_view> seen;
        for (const InputValueDefinition &v : values) {
            if (!isValidName(v.name))
                problems.push_back(owner + ": \"" + v.name + "\" is not a valid name.");
            if (!seen.insert(v.name).second)
                problems.push_back(owner + ": \"" + v.name + "\" is defined more than once.");
            // The null test comes first because the branch after it dereferences the type. That
            // branch compares addresses, not names: a String taken from another Schema object has
            // a familiar name but a different address, and is reported.
            if (!v.type || !v.type->isInputType())
                problems.push_back(owner + "(" + v.name + ":) must have an input type.");
            else if (type(v.type->namedType()->name) != v.type->namedType())
                problems.push_back(owner + "(" + v.name + ":) has a type outside the schema.");
        }
    };
    for (const Type &t : m_types) {
        // Searching backwards from position 0 can only match at the start, so this is a prefix
        // test. Types with that prefix may have fields that begin with "__"; on other types, such
        // as a field User.__id, it is an error.
        const bool meta = t.name.rfind("__", 0) == 0;
        if (t.kind == TypeKind::Object) {
            if (t.fields.empty())
                problems.push_back("Type " + t.name + " must define one or more fields.");
            std::set<std::string_view> seen;
            for (const auto &f : t.fields) {
                const std::string owner = t.name + "." + f->name;
                if (!isValidName(f->name) || (!meta && f->name.rfind("__", 0) == 0))
                    problems.push_back(owner + " is not a valid field name.");
                if (!seen.insert(f->name).second)
                    problems.push_back(owner + " is defined more than once.");
                if (!f->type || !f->type->isOutputType())
                    problems.push_back(owner + " must have an output type.");
                else if (type(f->type->namedType()->name) != f->type->namedType())
                    problems.push_back(owner + " has a type outside the schema.");
                // There is no fallback for a field without a resolver, so each one must be set
                // before finish().
                if (!f->resolver)
                    problems.push_back(owner + " has no resolver.");
                checkInputValues(owner, f->arguments);
            }
        } else if (t.kind == TypeKind::InputObject) {
            if (t.inputFields.empty())
                problems.push_back("Input Object type " + t.name
                                   + " must define one or more fields.");
            checkInputValues(t.name, t.inputFields);
        } else if (t.kind == TypeKind::Enum) {
            if (t.enumValues.empty())
                problems.push_back("Enum type " + t.name + " must define one or more values.");
            std::set<std::string_view> seen;
            for (const EnumValueDefinition &v : t.enumValues) {
                // These three words are refused because in a GraphQL literal they already read as
                // booleans and null, which would make such an enum value impossible to write.
                if (!isValidName(v.name) || v.name == "true" || v.name == "false"
                    || v.name == "null")
                    problems.push_back("Enum value " + t.name + "." + v.name + " is not valid.");
                if (!seen.insert(v.name).second)
                    problems.push_back("Enum value " + t.name + "." + v.name
                                       + " is defined more than once.");
            }
        }
    }
    // Stays false while anything is wrong, which is what lets a corrected schema be checked again.
    m_finished = problems.empty();
    return problems;
}

} // namespace tessaro::graphql
