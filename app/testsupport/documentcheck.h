/*
 * Checks loaded projects and collects each failure as a readable text instead of stopping at the
 * first, so an empty list means that the check passed. documentInvariantBreaches looks at one
 * project by its ids: it first gathers id sets and answer lengths, then tests the rows against
 * them. lostInMerge compares a merge result with one input, so each input needs its own call. Ids
 * in the two projects need not agree, so it turns them into titles and texts through two Named
 * objects and compares those. Both only read the projects and hand back a list that the caller can
 * join or print.
 */
#pragma once

// The document invariant: what every project document that the merge or an import writes must
// hold, checked on the document as the service delivers it again, loaded as a Project.

#include "project.h"

#include <QHash>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>

namespace DocumentCheck {

// Walks the rows once and remembers the ids met so far, so the first row with an id passes and
// each later one is reported: ids 4, 4, 4 give two breaches. An empty list gives none.
template<typename T>
QStringList duplicateIds(const QString &table, const QList<T> &rows)
{
    QStringList breaches;
    // The set takes its element type from what getId() returns, so the template is not tied to int
    // ids. decltype does not evaluate first(), so an empty list is no problem here.
    QSet<decltype(rows.first().getId())> seen;
    for (const T &row : rows) {
        if (seen.contains(row.getId()))
            breaches.append(QStringLiteral("%1: id %2 twice").arg(table).arg(row.getId()));
        seen.insert(row.getId());
    }
    return breaches;
}

// The ids as a set for quick membership tests when references are resolved. Duplicates collapse
// here without notice, which is why duplicateIds looks at the lists themselves.
template<typename T>
QSet<int> idsOf(const QList<T> &rows)
{
    QSet<int> ids;
    for (const T &row : rows)
        ids.insert(row.getId());
    return ids;
}

// Where a coding or memo does not lie inside the plain text of its answer.
template<typename T>
QStringList outsideTheirText(const QString &table, const QList<T> &rows,
                             const QHash<QPair<int, int>, int> &lengths)
{
    QStringList breaches;
    for (const T &row : rows) {
        // An answer is identified by its source and question together, so the pair is the key. The
        // iterator tells a missing answer apart from an answer whose text has length 0, which a
        // plain value() lookup would not.
        const auto length = lengths.constFind(qMakePair(row.sourceId(), row.questionId()));
        // The missing answer must be handled first, because the next branch reads the length
        // through the iterator. Ranges are half-open: in a text of 10, a row from 8 to 10 passes
        // and one from 8 to 11 is reported. An empty range is a breach too.
        if (length == lengths.constEnd())
            breaches.append(QStringLiteral("%1 %2: no answer of source %3 to question %4")
                                .arg(table)
                                .arg(row.getId())
                                .arg(row.sourceId())
                                .arg(row.questionId()));
        else if (row.start() < 0 || row.length() <= 0 || row.end() > *length)
            breaches.append(QStringLiteral("%1 %2: [%3, %4) outside its text of %5")
                                .arg(table)
                                .arg(row.getId())
                                .arg(row.start())
                                .arg(row.end())
                                .arg(*length));
    }
    return breaches;
}

// Appends the text when the condition fails. The text is an ordinary argument, so it is built even
// when the condition holds; whatever a caller puts into it must be valid in both cases.
inline void expect(QStringList &breaches, bool holds, const QString &breach)
{
    if (!holds)
        breaches.append(breach);
}

} // namespace DocumentCheck

// The breaches of the document invariant, none when it holds: ids unique in each table, every
// coding and memo inside its answer's plain text, every reference resolving (a link's value
// belonging to the link's key), and one answer per source and question.
inline QStringList documentInvariantBreaches(const Project &project)
{
    using namespace DocumentCheck;
    // The breaches come in a fixed order: duplicates by table, then references and ranges, then
    // the answer count of each pair.
    QStringList breaches;
    breaches += duplicateIds(QStringLiteral("sources"), project.sourceList);
    breaches += duplicateIds(QStringLiteral("links"), project.sourceMetadataList);
    breaches += duplicateIds(QStringLiteral("keys"), project.sourceMetadataKeyList);
    breaches += duplicateIds(QStringLiteral("values"), project.sourceMetadataValueList);
    breaches += duplicateIds(QStringLiteral("questions"), project.questionList);
    breaches += duplicateIds(QStringLiteral("answers"), project.answerList);
    breaches += duplicateIds(QStringLiteral("codings"), project.highlightList);
    breaches += duplicateIds(QStringLiteral("memos"), project.memoList);
    breaches += duplicateIds(QStringLiteral("motifs"), project.motifList);
    breaches += duplicateIds(QStringLiteral("motif groups"), project.motifGroupList);
    breaches += duplicateIds(QStringLiteral("groups"), project.groupList);
    breaches += duplicateIds(QStringLiteral("shortcut keys"), project.motifShortcutKeyList);
    breaches += duplicateIds(QStringLiteral("chat"), project.chatMessageList);

    // These sets are built once, so each reference below is a hash lookup and not a scan of the
    // table.
    const QSet<int> sources = idsOf(project.sourceList);
    const QSet<int> questions = idsOf(project.questionList);
    const QSet<int> motifs = idsOf(project.motifList);
    const QSet<int> keys = idsOf(project.sourceMetadataKeyList);
    const QSet<int> groups = idsOf(project.groupList);
    // Remembers which key each value belongs to, for the test of the links further down. It has to
    // be filled before that loop runs.
    QHash<int, int> keyOfValue;
    for (const SourceMetadataValue &value : project.sourceMetadataValueList) {
        keyOfValue.insert(value.getId(), value.keyId());
        expect(breaches, keys.contains(value.keyId()),
               QStringLiteral("value %1: no key %2").arg(value.getId()).arg(value.keyId()));
    }
    // Both maps are filled in one pass over the answers. With two answers for one pair, lengths
    // keeps the later one, while answerCounts reaches 2 and so brings the duplicate to light at
    // the end.
    QHash<QPair<int, int>, int> lengths;
    QHash<QPair<int, int>, int> answerCounts;
    for (const QuestionAnswer &answer : project.answerList) {
        const QPair<int, int> pair(answer.sourceId(), answer.questionId());
        lengths.insert(pair, answer.length());
        ++answerCounts[pair];
        expect(breaches,
               sources.contains(answer.sourceId()) && questions.contains(answer.questionId()),
               QStringLiteral("answer %1: no source %2 or question %3")
                   .arg(answer.getId())
                   .arg(answer.sourceId())
                   .arg(answer.questionId()));
    }
    // Needs the complete lengths map, so it must stay after the loop over the answers.
    breaches += outsideTheirText(QStringLiteral("coding"), project.highlightList, lengths);
    breaches += outsideTheirText(QStringLiteral("memo"), project.memoList, lengths);
    for (const Highlight &coding : project.highlightList)
        expect(breaches, motifs.contains(coding.motifId()),
               QStringLiteral("coding %1: no motif %2").arg(coding.getId()).arg(coding.motifId()));
    // It is not enough that key and value both exist. If value 7 belongs to key 3, a link with key
    // 4 and value 7 is a breach. The default of -2 stands for an unknown value and keeps it from
    // matching an ordinary key id.
    for (const SourceMetadata &link : project.sourceMetadataList)
        expect(breaches,
               sources.contains(link.sourceId()) && keys.contains(link.keyId())
                   && keyOfValue.value(link.valueId(), -2) == link.keyId(),
               QStringLiteral("link %1: source %2, key %3, value %4 do not resolve")
                   .arg(link.getId())
                   .arg(link.sourceId())
                   .arg(link.keyId())
                   .arg(link.valueId()));
    // A parent id of -1 means that the motif has no parent, so it is let through without a lookup.
    for (const Motif &motif : project.motifList)
        expect(breaches, motif.parentMotifId() == -1 || motifs.contains(motif.parentMotifId()),
               QStringLiteral("motif %1: no parent %2")
                   .arg(motif.getId())
                   .arg(motif.parentMotifId()));
    for (const MotifGroup &link : project.motifGroupList)
        expect(breaches, groups.contains(link.groupId()) && motifs.contains(link.motifId()),
               QStringLiteral("motif group %1 does not resolve").arg(link.getId()));
    for (const MotifShortcutKey &key : project.motifShortcutKeyList)
        expect(breaches, motifs.contains(key.motifId()),
               QStringLiteral("shortcut key %1: no motif %2").arg(key.getId()).arg(key.motifId()));
    // Goes through every combination of source and question, so 2 sources and 3 questions call for
    // 6 answers. A pair without an answer is absent from the map and value() gives 0 for it, so
    // missing and surplus answers fail the same test.
    for (const Source &source : project.sourceList) {
        for (const Question &question : project.questionList) {
            const int count = answerCounts.value(qMakePair(source.getId(), question.getId()));
            expect(breaches, count == 1,
                   QStringLiteral("source %1 has %2 answers to question %3")
                       .arg(source.getId())
                       .arg(count)
                       .arg(question.getId()));
        }
    }
    return breaches;
}

namespace DocumentCheck {

// A project's material named by titles and texts instead of ids.
struct Named
{
    // Keeps only a reference, so the project must outlive this object.
    explicit Named(const Project &p)
        : project(p)
    {
    }
    QString source(int id) const
    {
        // The lookup gives a null pointer for an unknown id. The placeholder keeps the comparison
        // and the breach text going where a dereference would crash; the other lookups below do
        // the same.
        const Source *found = project.source(id);
        return found ? found->title() : QStringLiteral("?");
    }
    QString question(int id) const
    {
        // In a free-flow project the one question carries every text, whatever its own text.
        if (project.isSingleQuestion() == 1)
            return QString();
        const Question *found = project.question(id);
        return found ? found->question() : QStringLiteral("?");
    }
    QString motif(int id) const
    {
        const Motif *found = project.motif(id);
        return found ? found->title() : QStringLiteral("?");
    }
    QString key(int id) const
    {
        const SourceMetadataKey *found = project.sourceMetadataKey(id);
        return found ? found->key() : QStringLiteral("?");
    }
    QString value(int id) const
    {
        const SourceMetadataValue *found = project.sourceMetadataValue(id);
        return found ? found->value().toString() : QStringLiteral("?");
    }
    // Held by reference to avoid a copy; it also means that the lookups see the project as it is
    // at the time of the call.
    const Project &project;
};

// The title and the titles that a merge may give it: "Title (n)".
inline bool sameFamily(const QString &title, const QString &candidate)
{
    if (candidate == title)
        return true;
    // Once both tests pass, the candidate is at least three characters longer than the title, for
    // " (" and ")", so the length computed below cannot be negative.
    if (!candidate.startsWith(title + QStringLiteral(" (")) || !candidate.endsWith(QLatin1Char(')')))
        return false;
    bool number = false;
    // Cuts out what stands between the brackets. For "Ada" and "Ada (2)" that is mid(5, 1), which
    // gives "2" and is accepted; "Ada (b)" fails because toInt finds no number. "Ada (2) (3)"
    // leaves "2) (3", so it is of the family of "Ada (2)" but not of "Ada".
    candidate.mid(title.size() + 2, candidate.size() - title.size() - 3).toInt(&number);
    return number;
}

} // namespace DocumentCheck

// What of the input is not in the result under the merge's matching rules: every title, text,
// coding (itself or inside a wider one of the same motif, author and answer), memo, value,
// membership and message. A source may come back under a new title "Title (n)"; a source that
// the result holds under its own title may hold a text of its own that is no shorter, as long as
// the input's codings and memos are there.
inline QStringList lostInMerge(const Project &result, const Project &input)
{
    using namespace DocumentCheck;
    // The same id may mean different rows in the two projects. Ids of the input go through `in`
    // and ids of the result through `out`; mixing them up would compare unrelated rows.
    const Named in(input);
    const Named out(result);
    QStringList breaches;
    const QString from = input.name() + QStringLiteral(": ");

    // The result's sources of each family, and their answers by question.
    const auto sourcesLike = [&](const QString &title) {
        // Can hold several ids, such as those of "Ada" and "Ada (2)". The checks below accept a
        // match in any of them.
        QList<int> ids;
        for (const Source &source : result.sourceList) {
            if (sameFamily(title, source.title()))
                ids.append(source.getId());
        }
        return ids;
    };
    // Keyed by the result's source id and the question's text, so an input answer can be looked up
    // without knowing the result's question id. The pointers lead into result.answerList, which
    // stays unchanged during the call.
    QHash<QPair<int, QString>, const QuestionAnswer *> answers;
    for (const QuestionAnswer &answer : result.answerList)
        answers.insert(qMakePair(answer.sourceId(), out.question(answer.questionId())), &answer);

    for (const QuestionAnswer &answer : input.answerList) {
        const QString title = in.source(answer.sourceId());
        const QString question = in.question(answer.questionId());
        bool found = false;
        for (int id : sourcesLike(title)) {
            const QuestionAnswer *there = answers.value(qMakePair(id, question));
            // An equal text counts under any title of the family. A different text counts only
            // under the unchanged title and only if it is at least as long: for an input "Ada" of
            // 120 characters, a result "Ada" of 150 passes, but "Ada (2)" of 150 with another text
            // does not.
            if (there
                && (there->textAnswer() == answer.textAnswer()
                    || (result.source(id)->title() == title && there->length() >= answer.length())))
                found = true;
        }
        expect(breaches, found,
               from + QStringLiteral("text of \"%1\" to \"%2\" lost").arg(title, question));
    }
    for (const Highlight &coding : input.highlightList) {
        bool found = false;
        for (int id : sourcesLike(in.source(coding.sourceId()))) {
            for (const Highlight *there : result.highlightsBySource(id)) {
                // The result's coding must cover the input's whole range. An input coding from 5
                // to 10 is found in one from 3 to 12, but not in one from 6 to 12.
                if (out.question(there->questionId()) == in.question(coding.questionId())
                    && out.motif(there->motifId()) == in.motif(coding.motifId())
                    && there->author() == coding.author() && there->start() <= coding.start()
                    && there->end() >= coding.end())
                    found = true;
            }
        }
        expect(breaches, found,
               from
                   + QStringLiteral("coding %1 of \"%2\" lost")
                         .arg(coding.getId())
                         .arg(in.motif(coding.motifId())));
    }
    for (const Memo &memo : input.memoList) {
        bool found = false;
        for (int id : sourcesLike(in.source(memo.sourceId()))) {
            for (const Memo *there : result.memosBySource(id)) {
                // Stricter than for codings: a memo must have the same content, start, length and
                // author, and a wider range does not stand in for it.
                if (out.question(there->questionId()) == in.question(memo.questionId())
                    && there->content() == memo.content() && there->start() == memo.start()
                    && there->length() == memo.length() && there->author() == memo.author())
                    found = true;
            }
        }
        expect(breaches, found, from + QStringLiteral("memo \"%1\" lost").arg(memo.content()));
    }
    for (const Motif &motif : input.motifList)
        expect(breaches, result.motif(motif.title()) != nullptr,
               from + QStringLiteral("motif \"%1\" lost").arg(motif.title()));
    for (const Group &group : input.groupList)
        expect(breaches, result.group(group.title()) != nullptr,
               from + QStringLiteral("group \"%1\" lost").arg(group.title()));
    // A free-flow input's question text is not expected in the result, in line with
    // Named::question, which ignores that text.
    if (input.isSingleQuestion() != 1) {
        for (const Question &question : input.questionList)
            expect(breaches, result.question(question.question()) != nullptr,
                   from + QStringLiteral("question \"%1\" lost").arg(question.question()));
    }
    // Values are compared together with the name of their key, so the same text under another key
    // does not count as kept.
    QSet<QPair<QString, QString>> values;
    for (const SourceMetadataValue &value : result.sourceMetadataValueList)
        values.insert(qMakePair(out.key(value.keyId()), value.value().toString()));
    for (const SourceMetadataValue &value : input.sourceMetadataValueList)
        expect(breaches,
               values.contains(qMakePair(in.key(value.keyId()), value.value().toString())),
               from + QStringLiteral("value \"%1\" lost").arg(value.value().toString()));
    for (const SourceMetadata &link : input.sourceMetadataList) {
        const SourceMetadataKey *key = input.sourceMetadataKey(link.keyId());
        // With a multiple-choice key, each value linked in the input must be linked in the result.
        // With any other key, it is enough that the source has some value for it: an input of "28"
        // is satisfied by a result of "30". The key may be null, hence the guard.
        const bool multiple = key && key->multipleChoice();
        bool found = false;
        for (int id : sourcesLike(in.source(link.sourceId()))) {
            for (const SourceMetadata *there : result.sourceMetadatasBySource(id)) {
                if (out.key(there->keyId()) == in.key(link.keyId())
                    && (!multiple || out.value(there->valueId()) == in.value(link.valueId())))
                    found = true;
            }
        }
        expect(breaches, found,
               from
                   + QStringLiteral("property \"%1\" of \"%2\" lost")
                         .arg(in.key(link.keyId()), in.source(link.sourceId())));
    }
    // Pairs of group title and motif title, since the ids of both sides may differ between the
    // projects.
    QSet<QPair<QString, QString>> members;
    for (const MotifGroup &link : result.motifGroupList) {
        const Group *group = result.group(link.groupId());
        members.insert(qMakePair(group ? group->title() : QString(), out.motif(link.motifId())));
    }
    for (const MotifGroup &link : input.motifGroupList) {
        const Group *group = input.group(link.groupId());
        expect(breaches,
               members.contains(
                   qMakePair(group ? group->title() : QString(), in.motif(link.motifId()))),
               from + QStringLiteral("membership of \"%1\" lost").arg(in.motif(link.motifId())));
    }
    // A message is matched by its text and author alone. As this is a set, one message in the
    // result answers for equal ones in the input.
    QSet<QPair<QString, QString>> messages;
    for (const ChatMessage &message : result.chatMessageList)
        messages.insert(qMakePair(message.message(), message.author()));
    for (const ChatMessage &message : input.chatMessageList)
        expect(breaches, messages.contains(qMakePair(message.message(), message.author())),
               from + QStringLiteral("message \"%1\" lost").arg(message.message()));
    return breaches;
}
