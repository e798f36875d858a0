#include "entitytable.h"

namespace tessaro::resolvers {

namespace {

template<class R>
EntityDescription<R> describe(const char *field, const char *name, std::optional<IDCounter> counter,
                              const graphql::Type *ObjectTypes::*objectType)
{
    EntityDescription<R> d;
    d.field = field;
    d.name = name;
    d.counter = counter;
    d.objectType = objectType;
    return d;
}

EntityTable makeTable()
{
    EntityTable t;

    t.group = describe<models::Group>("group", "group", IDCounter::GroupID, &ObjectTypes::group);
    t.group.order = "\"level\"";
    t.group.texts = {"Get max or next groupID",  "Get group by id",
                     "Get a list of all groups", "Unable to read groups.",
                     "Create or update group",   "Remove a group"};

    t.groupMotif = describe<models::GroupMotif>("groupMotif", "group motif",
                                                IDCounter::GroupMotifID, &ObjectTypes::groupMotif);
    t.groupMotif.order = "\"id\"";
    t.groupMotif.texts = {"Get max or next groupMotifID",   "Get groupMotif by id",
                          "Get a list of all group motifs", "Unable to read group motifs.",
                          "Create or update group motif",   "Remove a group motif"};

    // Codings and memos are read through resolvers of their own; the description gives their
    // fields' arguments, and the names that their lists filter on.
    auto &highlight = t.highlight;
    highlight = describe<models::Highlight>("highlight", "highlight", IDCounter::HighlightID,
                                            &ObjectTypes::highlight);
    highlight.filters = highlight.filtersOn(
        {"author", "questionId", "motifId", "sourceId", "start", "length"});
    highlight.texts = {"Get max or next highlightID",  "Get highlight by id",
                       "Get a list of all highlights", "",
                       "Create or update a highlight", "Remove a highlight"};

    auto &memo = t.memo;
    memo = describe<models::Memo>("memo", "memo", IDCounter::MemoID, &ObjectTypes::memo);
    memo.filters = memo.filtersOn({"author", "questionId", "sourceId", "start", "length"});
    memo.texts = {"Get max or next memoID",  "Get memo by id", "Get a list of all memos", "",
                  "Create or update a memo", "Remove a memo"};

    t.preference = describe<models::Preference>("preference", "preference", std::nullopt,
                                                &ObjectTypes::preference);
    t.preference.texts = {"",
                          "Get preference by id",
                          "Get a list of all preferences",
                          "Unable to read preferences.",
                          "Create oe update preference",
                          "Remove a preference"};

    auto &answer = t.questionAnswer;
    answer = describe<models::QuestionAnswer>("questionAnswer", "question answer",
                                              IDCounter::QuestionAnswerID,
                                              &ObjectTypes::questionAnswer);
    answer.timestamped = true;
    answer.filters = answer.filtersOn({"id", "sourceId", "questionId", "answer", "author"});
    answer.order = "\"answerId\"";
    answer.texts = {"Get max or next questionAnswerID",  "Get questionAnswer by id",
                    "Get a list of all questionAnswers", "Unable to read question answers.",
                    "Create or update a questionAnswer", "Remove a questionAnswer"};

    t.question = describe<models::Question>("question", "question", IDCounter::QuestionID,
                                            &ObjectTypes::question);
    t.question.order = "\"questionOrder\", \"questionId\"";
    t.question.texts = {"Get max or next questionID",  "Get question by id",
                        "Get a list of all questions", "Unable to read questions.",
                        "Create or update a question", "Remove a question"};

    // Description and title also filter with the empty text, which then matches the motifs
    // whose description or title is the empty text (not those without one).
    auto &motif = t.motif;
    motif = describe<models::Motif>("motif", "motif", IDCounter::MotifID, &ObjectTypes::motif);
    motif.timestamped = true;
    motif.printsFailures = true;
    motif.filters = motif.filtersOn({"author", "color", "description", "parentMotifId", "title",
                                     "x", "y"},
                                    {"description", "title"});
    motif.order = "\"motifId\"";
    motif.texts = {"Get max or next motifID",  "Get motif by id",
                   "Get a list of all motifs", "Unable to read motifs.",
                   "Create or update a motif", "Remove a motif"};

    t.motifShortcutKey = describe<models::MotifShortcutKey>("motifShortcutKey",
                                                            "motif shortcut key", std::nullopt,
                                                            &ObjectTypes::motifShortcutKey);
    t.motifShortcutKey.texts = {"",
                                "Get motifShortcutKey by id",
                                "Get a list of all motifShortcutKeys",
                                "Unable to read motif shortcut keys.",
                                "Create or update a motifShortcutKey",
                                "Remove a motifShortcutKey"};

    t.sourceMetadataKey = describe<models::SourceMetadataKey>("sourceMetadataKey",
                                                              "source metadata key",
                                                              IDCounter::SourceMetadataKeyID,
                                                              &ObjectTypes::sourceMetadataKey);
    t.sourceMetadataKey.printsFailures = true;
    t.sourceMetadataKey.order = "\"keyId\"";
    t.sourceMetadataKey.texts
        = {"Get max or next sourceMetadataKeyID",  "Get sourceMetadataKey by id",
           "Get a list of all sourceMetadataKeys", "Unable to read source metadata keys.",
           "Create or update a sourceMetadataKey", "Remove a sourceMetadataKey"};

    t.sourceMetadata = describe<models::SourceMetadata>("sourceMetadata", "source metadata",
                                                        IDCounter::SourceMetadataID,
                                                        &ObjectTypes::sourceMetadata);
    t.sourceMetadata.timestamped = true;
    t.sourceMetadata.order = "\"metadataId\"";
    t.sourceMetadata.texts
        = {"Get max or next sourceMetadataID",  "Get sourceMetadata by id",
           "Get a list of all sourceMetadatas", "Unable to read source metadata.",
           "Create or update a sourceMetadata", "Remove a sourceMetadata"};

    auto &value = t.sourceMetadataValue;
    value = describe<models::SourceMetadataValue>("sourceMetadataValue", "source metadata value",
                                                  IDCounter::SourceMetadataValueID,
                                                  &ObjectTypes::sourceMetadataValue);
    value.filters = value.filtersOn({"id", "keyId", "value"});
    value.order = "\"valueId\"";
    value.texts
        = {"Get max or next sourceMetadataValueID",  "Get sourceMetadataValue by id",
           "Get a list of all sourceMetadataValues", "Unable to read source metadata values.",
           "Create or update a sourceMetadataValue", "Remove a sourceMetadataValue"};

    t.source = describe<models::Source>("source", "source", IDCounter::SourceID,
                                        &ObjectTypes::source);
    t.source.timestamped = true;
    t.source.order = "\"sourceId\"";
    t.source.texts = {"Get max or next sourceID",  "Get source by id",
                      "Get a list of all sources", "Unable to read sources.",
                      "Create or update a source", "Remove a source"};

    t.chatMessage = describe<models::ChatMessage>("chatMessage", "chat message",
                                                  IDCounter::ChatMessageID,
                                                  &ObjectTypes::chatMessage);
    t.chatMessage.timestamped = true;
    t.chatMessage.texts
        = {"Get max or next chatMessageID",
           "Get chat message by id",
           "Get a list of all chat messages",
           "Unable to read chat messages.",
           "Create a chat message. This never updates, named is only used for client convention.",
           "Remove a chatMessage"};
    return t;
}

} // namespace

const EntityTable &entityTable()
{
    static const EntityTable table = makeTable();
    return table;
}

} // namespace tessaro::resolvers
