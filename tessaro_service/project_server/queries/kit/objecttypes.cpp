/*
 * Registers the object, input and scalar types of the schema and returns pointers to them. Most
 * object types come from a record's field table: addRecordType walks the table, typeOf picks the
 * schema type from the field's kind, and fieldValue later reads the member when a request asks for
 * it. Types without a table, or with members the table does not carry, get resolvers written out
 * by hand. The order of registration matters in one place: the list of highlights can be made only
 * after the Highlight type and is needed by Motif.
 */
#include "objecttypes.h"

#include "chatmessage.h"
#include "group.h"
#include "groupmotif.h"
#include "highlight.h"
#include "memo.h"
#include "motif.h"
#include "motifshortcutkey.h"
#include "preference.h"
#include "question.h"
#include "questionanswer.h"
#include "resolvedvalue.h"
#include "resultrecords.h"
#include "source.h"
#include "sourcemetadata.h"
#include "sourcemetadatakey.h"
#include "sourcemetadatavalue.h"
#include "value.h"

#include <algorithm>
#include <type_traits>

namespace tessaro {

namespace {

using graphql::ResolvedValue;
using graphql::ResolverParams;
using models::FieldKind;

// A field's value as its object type shows it.
template<class R>
ResolvedValue fieldValue(const R &record, const models::Field<R> &field)
{
    // field.member is a variant of pointers to members, so the branch is chosen by the member's
    // C++ type and not by field.kind; the two have to agree in the table.
    return std::visit(
        [&record](auto member) -> ResolvedValue {
            // Bound by reference, so that the highlight pointers made below lead into the record
            // itself and not into a local copy. The record must therefore outlive the returned
            // value.
            const auto &value = record.*member;
            using Member = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<Member, std::int64_t> || std::is_same_v<Member, int>) {
                return value;
            } else if constexpr (std::is_same_v<Member, std::string>) {
                return ResolvedValue::stringView(value);
            } else if constexpr (std::is_same_v<Member, std::optional<std::string>>) {
                // An absent text and an empty one stay distinct: only the absent one gives the
                // default value.
                return value ? ResolvedValue::stringView(*value) : ResolvedValue();
            } else if constexpr (std::is_same_v<Member, std::optional<bool>>) {
                return value ? ResolvedValue(*value) : ResolvedValue();
            } else if constexpr (std::is_same_v<Member, models::Timestamp>) {
                return value.toRfc3339();
            } else {
                // Takes the one member type left, the optional list of highlights. An absent list
                // gives the default value, while a present list with no elements gives an empty
                // list. A further member type would need a branch of its own before this one.
                if (!value)
                    return ResolvedValue();
                std::vector<ResolvedValue> items;
                items.reserve(value->size());
                for (const auto &highlight : *value)
                    items.push_back(ResolvedValue::object(&highlight));
                return ResolvedValue::list(std::move(items));
            }
        },
        field.member);
}

struct Scalars
{
    const graphql::Type *integer;
    const graphql::Type *text;
    const graphql::Type *flag;
    const graphql::Type *dateTime;
    // Null until the Highlight type exists; a record with a field of this kind has to be
    // registered after it is set.
    const graphql::Type *highlightList;
};

// Both integer kinds share one schema type, and so do plain and optional text: whether a value may
// be absent is not told by the type.
const graphql::Type *typeOf(FieldKind kind, const Scalars &scalars)
{
    switch (kind) {
    case FieldKind::Integer:
    case FieldKind::MachineInteger:
        return scalars.integer;
    case FieldKind::Text:
    case FieldKind::OptionalText:
        return scalars.text;
    case FieldKind::OptionalFlag:
        return scalars.flag;
    case FieldKind::Time:
        return scalars.dateTime;
    case FieldKind::HighlightList:
        return scalars.highlightList;
    }
    // Reached only by a kind that has no case above, which is then shown as text.
    return scalars.text;
}

// An object type whose fields hand on the record's fields of the same JSON key.
template<class R>
graphql::Type &addRecordType(graphql::Schema &schema, std::string name, const Scalars &scalars)
{
    graphql::Type &type = schema.addObject(std::move(name));
    for (const models::Field<R> &field : R::fields()) {
        // The resolver keeps a reference to the field, not a copy, so R::fields() has to return a
        // table that outlives the schema, as the function-local static tables of the result
        // records do.
        type.addField(field.jsonKey, typeOf(field.kind, scalars),
                      [&field](const ResolverParams &params) {
                          return fieldValue(params.sourceAs<R>(), field);
                      });
    }
    return type;
}

// Decides whether a value may stand for a DateTime. The kind is tested first, so an integer is
// refused without a parse, and a string passes only if Timestamp::parse can read it.
bool isRfc3339(const graphql::Value &value)
{
    return value.kind == graphql::Value::Kind::String
           && models::Timestamp::parse(std::string(value.text)).has_value();
}

} // namespace

// The returned pointers are the addresses of types that the schema handed out, so they are of use
// only together with this schema.
ObjectTypes addObjectTypes(graphql::Schema &schema)
{
    ObjectTypes types;
    types.dateTime = &schema.addScalar(
        "DateTime",
        "The `DateTime` scalar type represents a DateTime. The DateTime is serialized as an RFC 3339 quoted string",
        isRfc3339);

    // The last member waits for the Highlight type; no record registered before that point may
    // have a highlight list.
    Scalars scalars{schema.intType(), schema.stringType(), schema.booleanType(), types.dateTime,
                    nullptr};

    types.chatMessage = &addRecordType<models::ChatMessage>(schema, "ChatMessage", scalars);

    // DBWrapperState has no field table, so each of its four fields is tied to its member by hand.
    graphql::Type &dbWrapper = schema.addObject("DBWrapper");
    dbWrapper.addField("name", schema.stringType(), [](const ResolverParams &params) {
        return ResolvedValue::stringView(params.sourceAs<DBWrapperState>().Name);
    });
    dbWrapper.addField("uuid", schema.stringType(), [](const ResolverParams &params) {
        return ResolvedValue::stringView(params.sourceAs<DBWrapperState>().UUID);
    });
    dbWrapper.addField("status", schema.stringType(), [](const ResolverParams &params) {
        return ResolvedValue::stringView(params.sourceAs<DBWrapperState>().Status);
    });
    dbWrapper.addField("access", schema.stringType(), [](const ResolverParams &params) {
        return ResolvedValue::stringView(params.sourceAs<DBWrapperState>().Access);
    });
    types.dbWrapper = &dbWrapper;

    types.group = &addRecordType<models::Group>(schema, "Group", scalars);
    types.groupMotif = &addRecordType<models::GroupMotif>(schema, "GroupMotif", scalars);
    types.highlight = &addRecordType<models::Highlight>(schema, "Highlight", scalars);

    graphql::Type &highlightInput = schema.addInputObject("HighlightInput");
    // The input takes a chosen set of the highlight's fields, in this order, so a field added to
    // the record does not appear here by itself. MemoInput below differs: it follows the whole
    // memo table.
    for (const char *name : {"id", "author", "questionId", "motifId", "sourceId", "start", "length",
                             "timestamp", "color"}) {
        // Each name in the list must be a JSON key of the Highlight table, because the iterator is
        // dereferenced as found. The string_view makes this a comparison of characters and not of
        // pointers.
        const auto &field = *std::find_if(models::Highlight::fields().begin(),
                                          models::Highlight::fields().end(), [name](const auto &f) {
                                              return std::string_view(f.jsonKey) == name;
                                          });
        highlightInput.addInputField(name, typeOf(field.kind, scalars));
    }
    types.highlightInput = &highlightInput;

    types.highlightCoverage = &addRecordType<HighlightCoverage>(schema, "HighlightCoverage",
                                                                scalars);
    types.highlightOverview = &addRecordType<HighlightOverview>(schema, "HighlightOverview",
                                                                scalars);
    types.keyValue = &addRecordType<KeyValue>(schema, "KeyValue", scalars);

    graphql::Type &memoInput = schema.addInputObject("MemoInput");
    for (const auto &field : models::Memo::fields())
        memoInput.addInputField(field.jsonKey, typeOf(field.kind, scalars));
    types.memoInput = &memoInput;

    types.memo = &addRecordType<models::Memo>(schema, "Memo", scalars);
    types.preference = &addRecordType<models::Preference>(schema, "Preference", scalars);
    types.question = &addRecordType<models::Question>(schema, "Question", scalars);
    types.questionAnswer = &addRecordType<models::QuestionAnswer>(schema, "QuestionAnswer", scalars);

    // From here on typeOf can answer for highlight lists, which the Motif type on the next line
    // relies on.
    scalars.highlightList = schema.list(types.highlight);
    types.motif = &addRecordType<models::Motif>(schema, "Motif", scalars);
    types.motifShortcutKey = &addRecordType<models::MotifShortcutKey>(schema, "MotifShortcutKey",
                                                                      scalars);
    types.source = &addRecordType<models::Source>(schema, "Source", scalars);
    types.sourceCodedLength = &addRecordType<SourceCodedLength>(schema, "SourceCodedLength",
                                                                scalars);
    types.sourceMetadata = &addRecordType<models::SourceMetadata>(schema, "SourceMetadata", scalars);

    graphql::Type &extended
        = addRecordType<SourceMetadataExtended>(schema, "SourceMetadataExtended", scalars);
    // The two factors are added after the table's fields, so they come last in the type even
    // though SourcesCount follows them in the struct.
    extended.addField("valueFactor", schema.floatType(), [](const ResolverParams &params) {
        return ResolvedValue(params.sourceAs<SourceMetadataExtended>().ValueFactor);
    });
    extended.addField("keyFactor", schema.floatType(), [](const ResolverParams &params) {
        return ResolvedValue(params.sourceAs<SourceMetadataExtended>().KeyFactor);
    });
    types.sourceMetadataExtended = &extended;

    types.sourceMetadataKey = &addRecordType<models::SourceMetadataKey>(schema, "SourceMetadataKey",
                                                                        scalars);
    types.sourceMetadataValue
        = &addRecordType<models::SourceMetadataValue>(schema, "SourceMetadataValue", scalars);

    graphql::Type &toReload = schema.addObject("ToReload");
    const graphql::Type *intList = schema.list(schema.intType());
    toReload.addField("sourceIds", intList, [](const ResolverParams &params) {
        // With no ids the answer is an empty list, not null.
        std::vector<ResolvedValue> ids;
        for (const auto id : params.sourceAs<ToReload>().SourceIDs)
            ids.emplace_back(id);
        return ResolvedValue::list(std::move(ids));
    });
    toReload.addField("questionIds", intList, [](const ResolverParams &params) {
        std::vector<ResolvedValue> ids;
        for (const auto id : params.sourceAs<ToReload>().QuestionIDs)
            ids.emplace_back(id);
        return ResolvedValue::list(std::move(ids));
    });
    types.toReload = &toReload;
    return types;
}

} // namespace tessaro
