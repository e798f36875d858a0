/*
 * Describes, for one kind of entity at a time, what a renumbering has to touch: the list that
 * holds the entities, the setter of their id, the step by which an entity in the way moves aside,
 * and the lists whose rows refer to them. The builders work on the lists of the project passed in
 * and renumber nothing themselves. The remaining helpers settle duplicates: codingsMeet and
 * sameMemo compare two entities, and widenCoding changes the existing coding in place.
 */
#pragma once

#include "project.h"
#include "renumbering.h"

// The renumbering of each kind of entity of a project, with the references that follow it and
// the line that each change writes.
namespace ProjectIds {

inline Renumbering::Ids<Source> sources(Project &p)
{
    Renumbering::Ids<Source> ids(p.sourceList, &Source::setSourceId, 1000,
                                 "source id changed from ");
    // Four lists carry a source id. A list left out here would keep the old id after a
    // renumbering, and its rows would point to a missing source or to another one.
    ids.references(p.answerList, &QuestionAnswer::sourceId, &QuestionAnswer::setSourceId)
        .references(p.highlightList, &Highlight::sourceId, &Highlight::setSourceId)
        .references(p.memoList, &Memo::sourceId, &Memo::setSourceId)
        .references(p.sourceMetadataList, &SourceMetadata::sourceId, &SourceMetadata::setSourceId);
    return ids;
}

inline Renumbering::Ids<SourceMetadata> sourceMetadatas(Project &p)
{
    // No references are registered, so a change touches the link's own id and leaves its source,
    // key and value ids alone.
    return Renumbering::Ids<SourceMetadata>(p.sourceMetadataList, &SourceMetadata::setMetadataId,
                                            1000, "sourceMetadata id changed from ");
}

inline Renumbering::Ids<SourceMetadataKey> sourceMetadataKeys(Project &p)
{
    Renumbering::Ids<SourceMetadataKey> ids(p.sourceMetadataKeyList, &SourceMetadataKey::setKeyId,
                                            1000, "sourceMetadataKey id changed from ");
    // A key is named twice, by the links and by the values that belong to it; both must follow, or
    // a link and its value would disagree about the key.
    ids.references(p.sourceMetadataList, &SourceMetadata::keyId, &SourceMetadata::setKeyId)
        .references(p.sourceMetadataValueList, &SourceMetadataValue::keyId,
                    &SourceMetadataValue::setKeyId);
    return ids;
}

inline Renumbering::Ids<SourceMetadataValue> sourceMetadataValues(Project &p)
{
    Renumbering::Ids<SourceMetadataValue> ids(p.sourceMetadataValueList,
                                              &SourceMetadataValue::setValueId, 1000,
                                              "sourceMetadataValue id changed from ");
    ids.references(p.sourceMetadataList, &SourceMetadata::valueId, &SourceMetadata::setValueId);
    return ids;
}

inline Renumbering::Ids<Question> questions(Project &p)
{
    Renumbering::Ids<Question> ids(p.questionList, &Question::setQuestionId, 1000,
                                   "question id changed from ");
    // The question's id is held by answers, codings and memos alike, so all three lists follow.
    ids.references(p.answerList, &QuestionAnswer::questionId, &QuestionAnswer::setQuestionId)
        .references(p.highlightList, &Highlight::questionId, &Highlight::setQuestionId)
        .references(p.memoList, &Memo::questionId, &Memo::setQuestionId);
    return ids;
}

inline Renumbering::Ids<QuestionAnswer> answers(Project &p)
{
    return Renumbering::Ids<QuestionAnswer>(p.answerList, &QuestionAnswer::setAnswerId, 1000,
                                            "answer id changed from ");
}

inline Renumbering::Ids<Highlight> highlights(Project &p)
{
    // The null text stands where the other builders pass the start of their progress line; memos
    // and chat messages do the same.
    return Renumbering::Ids<Highlight>(p.highlightList, &Highlight::setHighlightId, 1000, nullptr);
}

inline Renumbering::Ids<Memo> memos(Project &p)
{
    return Renumbering::Ids<Memo>(p.memoList, &Memo::setMemoId, 1000, nullptr);
}

inline Renumbering::Ids<Motif> motifs(Project &p)
{
    Renumbering::Ids<Motif> ids(p.motifList, &Motif::setMotifId, 1000, "motif id changed from ");
    // The motif list is registered as a list of references to itself, so children follow their
    // parent: when motif 5 becomes 9, a motif with parent id 5 gets parent id 9.
    ids.references(p.highlightList, &Highlight::motifId, &Highlight::setMotifId, true)
        .references(p.motifList, &Motif::parentMotifId, &Motif::setParentMotifId)
        .references(p.motifGroupList, &MotifGroup::motifId, &MotifGroup::setMotifId)
        .references(p.motifShortcutKeyList, &MotifShortcutKey::motifId,
                    &MotifShortcutKey::setMotifId);
    return ids;
}

inline Renumbering::Ids<MotifGroup> motifGroups(Project &p)
{
    return Renumbering::Ids<MotifGroup>(p.motifGroupList, &MotifGroup::setId, 1,
                                        "groupmotif id changed from ");
}

inline Renumbering::Ids<Group> groups(Project &p)
{
    Renumbering::Ids<Group> ids(p.groupList, &Group::setGroupId, 1, "group id changed from ");
    ids.references(p.motifGroupList, &MotifGroup::groupId, &MotifGroup::setGroupId);
    return ids;
}

inline Renumbering::Ids<ChatMessage> chatMessages(Project &p)
{
    return Renumbering::Ids<ChatMessage>(p.chatMessageList, &ChatMessage::setChatMessageId, 1000,
                                         nullptr);
}

// Whether two codings of the same source, question, author and motif meet: their ranges, taken
// as closed intervals, overlap or touch.
inline bool codingsMeet(const Highlight &existing, const Highlight &added)
{
    // Whichever range starts later must start inside the other, hence the two mirrored tests. With
    // the ends included, 0 to 10 meets 10 to 15 but not 11 to 15.
    return existing.sourceId() == added.sourceId() && existing.questionId() == added.questionId()
           && existing.author() == added.author() && existing.motifId() == added.motifId()
           && ((existing.start() <= added.start() && added.start() <= existing.end())
               || (added.start() <= existing.start() && existing.start() <= added.end()));
}

// Widens the existing coding to cover the added one, saying so with the motif's title.
inline void widenCoding(Highlight &existing, const Highlight &added, const QString &motifTitle)
{
    // One arg() with every value: a title that holds a place marker stays as it is.
    ProgressLog::line(QStringLiteral("merging overlapping highlights %1 %2 %3 %4 %5 %6 %7")
                          .arg(motifTitle, QString::number(existing.start()),
                               QString::number(existing.length()), QString::number(existing.end()),
                               QString::number(added.start()), QString::number(added.length()),
                               QString::number(added.end())));
    // Both bounds are taken before either setter runs, so neither is read from a half-changed
    // coding.
    const int start = std::min(existing.start(), added.start());
    const int end = std::max(existing.end(), added.end());
    existing.setStart(start);
    // The length follows from the new bounds: 10 to 20 widened by 15 to 30 gives start 10 and
    // length 20. Ranges that don't meet would have the gap between them covered too, so check with
    // codingsMeet first.
    existing.setLength(end - start);
}

// Whether two memos are equal in all but their ids.
inline bool sameMemo(const Memo &a, const Memo &b)
{
    // The timestamp counts as well, so the same text at the same place but with another time is a
    // different memo.
    return a.sourceId() == b.sourceId() && a.questionId() == b.questionId()
           && a.content() == b.content() && a.start() == b.start() && a.length() == b.length()
           && a.author() == b.author() && a.timestamp() == b.timestamp();
}

} // namespace ProjectIds
