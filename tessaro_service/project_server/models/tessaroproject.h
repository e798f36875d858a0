#pragma once

#include "chatmessage.h"
#include "database.h"
#include "group.h"
#include "groupmotif.h"
#include "highlight.h"
#include "memo.h"
#include "motif.h"
#include "motifshortcutkey.h"
#include "preference.h"
#include "question.h"
#include "questionanswer.h"
#include "source.h"
#include "sourcemetadata.h"
#include "sourcemetadatakey.h"
#include "sourcemetadatavalue.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessaro::models {

// A whole project as one document: one list per record type.
class TessaroProject
{
public:
    std::vector<Highlight> highlights;
    std::vector<GroupMotif> groupMotifs;
    std::vector<Group> groups;
    std::vector<Memo> memos;
    std::vector<Preference> preferences;
    std::vector<QuestionAnswer> questionAnswers;
    std::vector<Question> questions;
    std::vector<MotifShortcutKey> motifShortcutKeys;
    std::vector<Motif> motifs;
    std::vector<Source> sources;
    std::vector<SourceMetadata> sourceMetadatas;
    std::vector<SourceMetadataKey> sourceMetadataKeys;
    std::vector<SourceMetadataValue> sourceMetadataValues;
    std::vector<ChatMessage> chatMessages;

    // Calls f(jsonKey, list) for the fourteen lists in document order.
    template<class F>
    void forEachList(F &&f)
    {
        f("highlights", highlights);
        f("group_motifs", groupMotifs);
        f("groups", groups);
        f("memos", memos);
        f("preferences", preferences);
        f("question_answers", questionAnswers);
        f("questions", questions);
        f("motif_shortcut_keys", motifShortcutKeys);
        f("motifs", motifs);
        f("sources", sources);
        f("source_metadatas", sourceMetadatas);
        f("source_metadata_keys", sourceMetadataKeys);
        f("source_metadata_values", sourceMetadataValues);
        f("chat_messages", chatMessages);
    }
    template<class F>
    void forEachList(F &&f) const
    {
        const_cast<TessaroProject *>(this)->forEachList(
            [&f](const char *key, const auto &list) { f(key, list); });
    }

    // Reads every list from an open project: codings from v_highlight (with their motif's
    // colour), the others from their tables, rows in the order the database returns them. A
    // list whose reading fails stays empty.
    void Load(Database &db);

    // Stores every record in one transaction, lists in document order: a row with the
    // record's key is overwritten in every stored column, otherwise the record is inserted
    // with its key; a key of 0 in a table with an automatic key lets the database assign one.
    // Any failure rolls the whole transaction back and is returned. A document that gives one
    // key to two records of a table is refused before anything is written.
    Error Persist(Database &db) const;

    // The document as JSON text: keys in document order, every field written (null for
    // absent optional values, RFC 3339 time stamps, motif "highlights" null).
    std::string toJson() const;
    void appendJson(std::string &out) const;

    // Reads a document from JSON text (see ProjectJsonReader for the rules); nullopt when the
    // text is not a readable document.
    static std::optional<TessaroProject> fromJson(std::string_view text);
};

} // namespace tessaro::models
