#include "executor.h"

#include "arguments.h"
#include "jsonwriter.h"
#include "resolvedvalue.h"
#include "validationnotes.h"

#include <charconv>
#include <cmath>
#include <optional>
#include <unordered_map>
#include <unordered_set>

namespace tessaro::graphql {

namespace {

struct FieldGroup
{
    std::string_view responseName;
    std::vector<const Selection *> fields; // the first one decides definition and arguments
    std::string key;                       // "responseName": as written before the value
    const FieldDefinition *definition;     // of the first field, from the validation notes
};

using FieldGroups = std::vector<FieldGroup>;

enum class Outcome : uint8_t { Value, Null, Failed };

// The object whose fields are resolved, with its type's tag.
struct Source
{
    const void *pointer;
    TypeTag tag;
};

// A response name, or a list index when the name is null.
struct PathEntry
{
    const char *name;
    size_t nameLength;
    int64_t index;
};

// Numbers are formatted straight into the response.
void appendInteger(JsonWriter &out, int64_t value)
{
    char *room = out.room(24);
    auto result = std::to_chars(room, room + 24, value);
    out.advance(size_t(result.ptr - room));
}

void appendDouble(JsonWriter &out, double value)
{
    char *room = out.room(32);
    auto result = std::to_chars(room, room + 32, value);
    out.advance(size_t(result.ptr - room));
}

std::string printedValue(const Value &value)
{
    std::string out;
    printValue(out, value);
    return out;
}

// Variable values: checks a given value against the variable's type and copies it, turning
// strings into enum values where an enum is expected.
bool coerceInput(const Value &in, const Type *type, Value &out)
{
    if (type->isNonNull()) {
        if (in.kind == Value::Kind::Null)
            return false;
        return coerceInput(in, type->ofType, out);
    }
    if (in.kind == Value::Kind::Null) {
        out = Value();
        out.location = in.location;
        return true;
    }
    switch (type->kind) {
    case TypeKind::List:
        out = Value();
        out.kind = Value::Kind::List;
        if (in.kind == Value::Kind::List) {
            out.list.resize(in.list.size());
            for (size_t i = 0; i < in.list.size(); ++i) {
                if (!coerceInput(in.list[i], type->ofType, out.list[i]))
                    return false;
            }
        } else {
            out.list.resize(1);
            return coerceInput(in, type->ofType, out.list[0]);
        }
        return true;
    case TypeKind::InputObject:
        if (in.kind != Value::Kind::Object)
            return false;
        out = Value();
        out.kind = Value::Kind::Object;
        for (const ObjectField &field : in.fields) {
            const InputValueDefinition *definition = type->inputField(field.name);
            if (!definition)
                return false;
            out.fields.push_back({field.name, field.location, Value()});
            if (!coerceInput(field.value, definition->type, out.fields.back().value))
                return false;
        }
        for (const InputValueDefinition &definition : type->inputFields) {
            if (definition.type->isNonNull() && !definition.defaultValue
                && !in.field(definition.name))
                return false;
        }
        return true;
    case TypeKind::Enum:
        if ((in.kind != Value::Kind::String && in.kind != Value::Kind::Enum)
            || !type->enumValue(in.text))
            return false;
        out = in;
        out.kind = Value::Kind::Enum;
        return true;
    case TypeKind::Scalar:
        out = in;
        switch (type->scalar) {
        case ScalarKind::Int:
            if (in.kind == Value::Kind::Float && std::floor(in.number) == in.number
                && in.number >= INT32_MIN && in.number <= INT32_MAX) {
                out.kind = Value::Kind::Int;
                out.integer = int64_t(in.number);
                return true;
            }
            return in.kind == Value::Kind::Int && !in.intOverflow && in.integer >= INT32_MIN
                   && in.integer <= INT32_MAX;
        case ScalarKind::Float:
            return in.kind == Value::Kind::Int || in.kind == Value::Kind::Float;
        case ScalarKind::String:
            return in.kind == Value::Kind::String;
        case ScalarKind::Boolean:
            return in.kind == Value::Kind::Boolean;
        case ScalarKind::Id:
            return in.kind == Value::Kind::String || in.kind == Value::Kind::Int;
        case ScalarKind::Custom:
            return !type->inputCheck || type->inputCheck(in);
        }
        return false;
    default:
        return false;
    }
}

class ExecutorImpl
{
public:
    ExecutorImpl(const ExecutionRequest &request, std::string &out)
        : m_request(request)
        , m_schema(*request.schema)
        , m_notes(request.document->notes.get())
        , m_response(out)
        , m_out(out)
    {
    }

    // Writes the response; answers whether it holds errors.
    bool run();
    std::vector<GraphqlError> takeErrors();

private:
    bool coerceVariables(const OperationDefinition &operation);
    bool isIncluded(const std::vector<Directive> &directives) const;
    struct Collector
    {
        FieldGroups &groups;
        std::unordered_map<std::string_view, size_t> index;
        std::unordered_set<std::string_view> visitedFragments;
    };
    void collectFields(const SelectionSet &set, Collector &collector) const;
    void collectSubfields(const std::vector<const Selection *> &fields, FieldGroups &groups) const;

    Outcome executeFields(const FieldGroups &groups, const Type *type, Source source);
    ResolvedValue resolve(const FieldDefinition &definition, const Selection &field, Source source)
    {
        // A failure inside a resolver is an error of that field alone.
        try {
            Arguments arguments(&definition.arguments, &field.arguments, &m_variables);
            // A nullable variable may stand for a non-null argument that has a default; given
            // as null at run time, it fails the field.
            for (const InputValueDefinition &argument : definition.arguments) {
                if (argument.type->isNonNull() && arguments.value(argument.name).isNull())
                    return ResolvedValue::error(
                        "Argument \"" + argument.name + "\" of non-null type \""
                        + argument.type->toString() + "\" must not be null.");
            }
            return definition.resolver(
                ResolverParams{source.pointer, source.tag, arguments, m_request.context});
        } catch (const std::exception &e) {
            return ResolvedValue::error(e.what());
        } catch (...) {
            return ResolvedValue::error("Internal error while resolving the field.");
        }
    }
    Outcome complete(const Type *type, const FieldGroup &group, const ResolvedValue &value,
                     const FieldGroups *subfields);
    Outcome completeInner(const Type *type, const FieldGroup &group, const ResolvedValue &value,
                          const FieldGroups *subfields);
    Outcome serializeLeaf(const Type *type, const FieldGroup &group, const ResolvedValue &value);

    void addError(std::string message, const Selection *at)
    {
        GraphqlError error;
        error.message = std::move(message);
        if (at)
            error.locations.push_back(at->location);
        error.hasPath = true;
        error.path.reserve(m_pathDepth);
        for (size_t i = 0; i < m_pathDepth; ++i) {
            const PathEntry &entry = m_path[i];
            if (!entry.name)
                error.path.emplace_back(entry.index);
            else
                error.path.emplace_back(std::string(entry.name, entry.nameLength));
        }
        m_errors.push_back(std::move(error));
    }
    void addRequestError(std::string message, std::vector<Location> locations = {})
    {
        m_errors.push_back({std::move(message), std::move(locations), {}, false});
    }
    // Whether a bound of the request is passed; the clock is read every few fields, or at once
    // when asked (after a failed resolver, which may have been stopped by the time bound).
    bool pastBound(bool readClock)
    {
        if (m_pastBound)
            return true;
        if (m_out.size() > m_request.limits.maxResponseSize) {
            m_pastBound = m_request.limits.responseSizeMessage;
        } else if ((readClock || (++m_fieldsSinceClock & 63) == 0)
                   && std::chrono::steady_clock::now() > m_request.limits.deadline) {
            m_pastBound = m_request.limits.deadlineMessage;
        }
        return m_pastBound.has_value();
    }

    const ExecutionRequest &m_request;
    const Schema &m_schema;
    const ValidationNotes *m_notes; // present whenever the document is validated
    std::string &m_response;
    JsonWriter m_out;
    std::vector<GraphqlError> m_errors;
    // The path of the field being resolved; entries are written in place (no temporaries) on
    // this hot path.
    void pushPath(const char *name, size_t length)
    {
        if (m_pathDepth == m_path.size())
            m_path.resize(m_path.size() * 2 + 16);
        PathEntry &entry = m_path[m_pathDepth++];
        entry.name = name;
        entry.nameLength = length;
        entry.index = 0;
    }

    std::vector<PathEntry> m_path;
    size_t m_pathDepth = 0;
    VariableValues m_variables;
    std::optional<std::string_view> m_pastBound;
    unsigned m_fieldsSinceClock = 0;
};

bool ExecutorImpl::run()
{
    const size_t begin = m_out.size();
    m_out.literal("{\"data\":");
    const Document &document = *m_request.document;
    const OperationDefinition *operation = nullptr;
    if (!document.isValidatedFor(m_schema)) {
        addRequestError("The document has not been validated against this schema.");
    } else if (m_request.operationName.empty()) {
        if (document.operations.size() == 1)
            operation = &document.operations.front();
        else
            addRequestError("Must provide operation name if query contains multiple operations.");
    } else {
        for (const OperationDefinition &candidate : document.operations) {
            if (candidate.name == m_request.operationName)
                operation = &candidate;
        }
        if (!operation)
            addRequestError("Unknown operation named \"" + std::string(m_request.operationName)
                            + "\".");
    }
    const Type *root = nullptr;
    if (operation) {
        root = operation->operation == OperationType::Mutation ? m_schema.mutationType()
                                                               : m_schema.queryType();
        if (operation->operation == OperationType::Subscription)
            root = nullptr;
    }
    if (!operation || !root || !coerceVariables(*operation)) {
        m_out.literal("null");
    } else {
        FieldGroups groups;
        Collector collector{groups, {}, {}};
        collectFields(operation->selectionSet, collector);
        const size_t start = m_out.size();
        if (executeFields(groups, root, {m_request.rootValue, m_request.rootTag})
            == Outcome::Failed) {
            m_out.truncate(start);
            m_out.literal("null");
        }
        if (m_pastBound) {
            m_out.truncate(begin);
            m_out.literal("{\"data\":null");
            m_errors.clear();
            addRequestError(std::string(*m_pastBound));
        }
    }
    m_out.finish();
    if (!m_errors.empty()) {
        m_response += ",\"errors\":";
        appendErrorsJson(m_response, m_errors);
    }
    m_response += '}';
    return !m_errors.empty();
}

std::vector<GraphqlError> ExecutorImpl::takeErrors()
{
    return std::move(m_errors);
}

bool ExecutorImpl::coerceVariables(const OperationDefinition &operation)
{
    bool ok = true;
    for (const VariableDefinition &definition : operation.variables) {
        const Type *type = m_notes->variableType(definition);
        const Value *given = m_request.variables && m_request.variables->kind == Value::Kind::Object
                                 ? m_request.variables->field(definition.name)
                                 : nullptr;
        const std::string name = "Variable \"$" + std::string(definition.name) + "\"";
        if (!given) {
            if (definition.hasDefault) {
                m_variables.values.emplace_back(definition.name, definition.defaultValue);
            } else if (type->isNonNull()) {
                addRequestError(name + " of required type \"" + type->toString()
                                    + "\" was not provided.",
                                {definition.location});
                ok = false;
            }
            continue;
        }
        if (given->kind == Value::Kind::Null && type->isNonNull()) {
            addRequestError(name + " of non-null type \"" + type->toString()
                                + "\" must not be null.",
                            {definition.location});
            ok = false;
            continue;
        }
        Value coerced;
        if (!coerceInput(*given, type, coerced)) {
            addRequestError(name + " got invalid value " + printedValue(*given)
                                + "; Expected type \"" + type->toString() + "\".",
                            {definition.location});
            ok = false;
            continue;
        }
        m_variables.values.emplace_back(definition.name, std::move(coerced));
    }
    return ok;
}

bool ExecutorImpl::isIncluded(const std::vector<Directive> &directives) const
{
    for (const Directive &directive : directives) {
        const bool skip = directive.name == "skip";
        if (!skip && directive.name != "include")
            continue;
        for (const Argument &argument : directive.arguments) {
            if (argument.name != "if")
                continue;
            InputValue value(&argument.value, m_schema.booleanType(), &m_variables);
            const bool condition = value.toBoolean().value_or(false);
            if (skip == condition)
                return false;
        }
    }
    return true;
}

void ExecutorImpl::collectFields(const SelectionSet &set, Collector &collector) const
{
    for (const Selection &selection : set.selections) {
        if (!selection.directives.empty() && !isIncluded(selection.directives))
            continue;
        switch (selection.kind) {
        case Selection::Kind::Field: {
            const std::string_view name = selection.responseName();
            FieldGroups &groups = collector.groups;
            size_t found = groups.size();
            if (collector.index.empty()) {
                for (size_t i = 0; i < groups.size(); ++i) {
                    if (groups[i].responseName == name) {
                        found = i;
                        break;
                    }
                }
            } else {
                auto it = collector.index.find(name);
                if (it != collector.index.end())
                    found = it->second;
            }
            if (found < groups.size()) {
                groups[found].fields.push_back(&selection);
                break;
            }
            groups.push_back({name,
                              {&selection},
                              "\"" + std::string(name) + "\":",
                              m_notes->definition(selection)});
            // Large selections switch from a scan to a hash index.
            if (!collector.index.empty()) {
                collector.index.emplace(name, groups.size() - 1);
            } else if (groups.size() > 32) {
                for (size_t i = 0; i < groups.size(); ++i)
                    collector.index.emplace(groups[i].responseName, i);
            }
            break;
        }
        case Selection::Kind::InlineFragment:
            collectFields(*selection.selectionSet, collector);
            break;
        case Selection::Kind::FragmentSpread:
            if (!collector.visitedFragments.insert(selection.name).second)
                break;
            if (const FragmentDefinition *fragment = m_request.document->fragment(selection.name))
                collectFields(fragment->selectionSet, collector);
            break;
        }
    }
}

void ExecutorImpl::collectSubfields(const std::vector<const Selection *> &fields,
                                    FieldGroups &groups) const
{
    Collector collector{groups, {}, {}};
    for (const Selection *field : fields) {
        if (field->selectionSet)
            collectFields(*field->selectionSet, collector);
    }
}

Outcome ExecutorImpl::executeFields(const FieldGroups &groups, const Type *type, Source source)
{
    m_out.push('{');
    bool first = true;
    for (const FieldGroup &group : groups) {
        const Selection &field = *group.fields.front();
        if (!first)
            m_out.push(',');
        first = false;
        m_out.append(group.key);
        const FieldDefinition *definition = group.definition;
        if (definition == m_schema.typenameField()) {
            m_out.string(type->name);
            continue;
        }
        if (pastBound(false))
            return Outcome::Failed;
        pushPath(group.responseName.data(), group.responseName.size());
        const ResolvedValue value = resolve(*definition, field, source);
        if (value.kind() == ResolvedValue::Kind::Error && pastBound(true)) {
            --m_pathDepth;
            return Outcome::Failed;
        }
        const Outcome outcome = complete(definition->type, group, value, nullptr);
        --m_pathDepth;
        if (outcome == Outcome::Failed)
            return Outcome::Failed;
    }
    m_out.push('}');
    return Outcome::Value;
}

Outcome ExecutorImpl::complete(const Type *type, const FieldGroup &group,
                               const ResolvedValue &value, const FieldGroups *subfields)
{
    if (type->isNonNull()) {
        const Outcome outcome = completeInner(type->ofType, group, value, subfields);
        if (outcome == Outcome::Null) {
            const Selection &field = *group.fields.front();
            addError("Cannot return null for non-nullable field " + m_notes->parentType(field)->name
                         + "." + std::string(field.name) + ".",
                     &field);
            return Outcome::Failed;
        }
        return outcome;
    }
    const size_t start = m_out.size();
    const Outcome outcome = completeInner(type, group, value, subfields);
    if (outcome == Outcome::Failed && !m_pastBound) {
        m_out.truncate(start);
        m_out.literal("null");
        return Outcome::Null;
    }
    return outcome;
}

Outcome ExecutorImpl::completeInner(const Type *type, const FieldGroup &group,
                                    const ResolvedValue &value, const FieldGroups *subfields)
{
    switch (value.kind()) {
    case ResolvedValue::Kind::Error:
        addError(std::string(value.text()), group.fields.front());
        return Outcome::Failed;
    case ResolvedValue::Kind::Null:
        m_out.literal("null");
        return Outcome::Null;
    default:
        break;
    }
    switch (type->kind) {
    case TypeKind::List: {
        if (value.kind() != ResolvedValue::Kind::List) {
            addError("Expected a list for field \"" + std::string(group.fields.front()->name)
                         + "\".",
                     group.fields.front());
            return Outcome::Failed;
        }
        // Every element shares one object type, so its fields are collected once.
        FieldGroups elementFields;
        const Type *named = type->namedType();
        if (named->kind == TypeKind::Object && !subfields) {
            collectSubfields(group.fields, elementFields);
            subfields = &elementFields;
        }
        m_out.push('[');
        const auto &items = value.items();
        pushPath(nullptr, 0);
        for (size_t i = 0; i < items.size(); ++i) {
            if (i)
                m_out.push(',');
            m_path[m_pathDepth - 1].index = int64_t(i);
            const size_t before = m_out.size();
            if (complete(type->ofType, group, items[i], subfields) == Outcome::Failed) {
                --m_pathDepth;
                return Outcome::Failed;
            }
            // Elements of one list are alike: the first one tells how much room the rest need.
            if (i == 0 && items.size() > 16) {
                const size_t each = m_out.size() - before + 1;
                const size_t room = each * (items.size() - 1) + each * items.size() / 8;
                if (m_out.size() + room <= m_request.limits.maxResponseSize)
                    m_out.reserve(room);
            }
        }
        --m_pathDepth;
        m_out.push(']');
        return Outcome::Value;
    }
    case TypeKind::Object: {
        if (value.kind() != ResolvedValue::Kind::Object) {
            addError("Expected an object of type \"" + type->name + "\".", group.fields.front());
            return Outcome::Failed;
        }
        if (subfields)
            return executeFields(*subfields, type, {value.objectPointer(), value.objectTag()});
        FieldGroups groups;
        collectSubfields(group.fields, groups);
        return executeFields(groups, type, {value.objectPointer(), value.objectTag()});
    }
    case TypeKind::Scalar:
    case TypeKind::Enum:
        return serializeLeaf(type, group, value);
    default:
        addError("Unsupported output type.", group.fields.front());
        return Outcome::Failed;
    }
}

Outcome ExecutorImpl::serializeLeaf(const Type *type, const FieldGroup &group,
                                    const ResolvedValue &value)
{
    using Kind = ResolvedValue::Kind;
    const Kind kind = value.kind();
    auto fail = [&](const char *what) {
        addError(type->name + " cannot represent " + what + ".", group.fields.front());
        return Outcome::Failed;
    };
    if (type->kind == TypeKind::Enum) {
        if (kind != Kind::String || !type->enumValue(value.text()))
            return fail("the value");
        m_out.string(value.text());
        return Outcome::Value;
    }
    switch (type->scalar) {
    case ScalarKind::Int: {
        int64_t number;
        if (kind == Kind::Int) {
            number = value.integer();
        } else if (kind == Kind::Float && std::isfinite(value.number())
                   && std::floor(value.number()) == value.number()
                   && std::fabs(value.number()) < 9.2e18) {
            number = int64_t(value.number());
        } else if (kind == Kind::Boolean) {
            number = value.boolean() ? 1 : 0;
        } else {
            return fail("a non-integer value");
        }
        // Values beyond 32 bits answer null without an error.
        if (number < INT32_MIN || number > INT32_MAX) {
            m_out.literal("null");
            return Outcome::Null;
        }
        appendInteger(m_out, number);
        return Outcome::Value;
    }
    case ScalarKind::Float:
        if (kind == Kind::Int) {
            appendInteger(m_out, value.integer());
        } else if (kind == Kind::Float && std::isfinite(value.number())) {
            appendDouble(m_out, value.number());
        } else if (kind == Kind::Boolean) {
            m_out.push(value.boolean() ? '1' : '0');
        } else {
            return fail("a non numeric value");
        }
        return Outcome::Value;
    case ScalarKind::String:
    case ScalarKind::Id:
    case ScalarKind::Custom:
        switch (kind) {
        case Kind::String:
            m_out.string(value.text());
            return Outcome::Value;
        case Kind::Int:
            if (type->scalar == ScalarKind::Custom) {
                appendInteger(m_out, value.integer());
                return Outcome::Value;
            }
            m_out.push('"');
            appendInteger(m_out, value.integer());
            m_out.push('"');
            return Outcome::Value;
        case Kind::Float:
            if (type->scalar == ScalarKind::Id || !std::isfinite(value.number()))
                return fail("the value");
            m_out.push('"');
            appendDouble(m_out, value.number());
            m_out.push('"');
            return Outcome::Value;
        case Kind::Boolean:
            if (type->scalar == ScalarKind::Id)
                return fail("the value");
            if (value.boolean())
                m_out.literal("\"true\"");
            else
                m_out.literal("\"false\"");
            return Outcome::Value;
        default:
            return fail("the value");
        }
    case ScalarKind::Boolean:
        if (kind == Kind::Boolean) {
            if (value.boolean())
                m_out.literal("true");
            else
                m_out.literal("false");
        } else if (kind == Kind::Int) {
            if (value.integer() != 0)
                m_out.literal("true");
            else
                m_out.literal("false");
        } else {
            return fail("a non boolean value");
        }
        return Outcome::Value;
    }
    return fail("the value");
}

} // namespace

bool Executor::execute(const ExecutionRequest &request, std::string &response,
                       std::vector<GraphqlError> *errors)
{
    if (!request.document || !request.schema) {
        GraphqlError error{"No document to execute.", {}, {}, false};
        response += "{\"data\":null,\"errors\":";
        appendErrorsJson(response, {error});
        response += '}';
        if (errors)
            errors->push_back(std::move(error));
        return true;
    }
    ExecutorImpl executor(request, response);
    const bool failed = executor.run();
    if (errors && failed)
        *errors = executor.takeErrors();
    return failed;
}

} // namespace tessaro::graphql
