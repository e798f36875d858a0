/*
 * Merges one or more added projects into a master project held in memory and writes the result
 * out. A project can first be probed for its password and question mode. It is then loaded as
 * master or appended to the added list, and merge() folds each added project into the master in
 * list order. The work per project lies in Merging, whose steps translate the added project's ids
 * to the master's before later steps compare or copy by those ids. The m_busy flag, tested at the
 * start of the operations that load, change or merge projects, turns away calls that arrive while
 * another is running.
 */
#include "projectmerger.h"

#include "connection.h"
#include "datahelper.h"
#include "progresslog.h"
#include "project.h"
#include "projectdocumentcontext.h"
#include "projectids.h"
#include "projectkey.h"
#include "simplecrypt.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QHash>
#include <QTimer>
#include <QUrl>
#include <QVector>

#include <algorithm>
#include <climits>
#include <tuple>
#include <utility>

namespace {

// Marks the merger as waiting for the service while it lives.
class BusyScope
{
public:
    // The flag is set here and cleared in the destructor, so an early return also clears it.
    // Scopes must not nest: the inner destructor would clear the flag while the outer operation is
    // still running. That is why callers test m_busy and return before they create a scope.
    explicit BusyScope(bool &busy)
        : m_busy(busy)
    {
        m_busy = true;
    }
    ~BusyScope() { m_busy = false; }
    BusyScope(const BusyScope &) = delete;
    BusyScope &operator=(const BusyScope &) = delete;

private:
    bool &m_busy;
};

// Outcome of compareTexts. Added means that the added text is similar but longer, Neither that the
// two differ too much to choose between them.
enum class Kept { Master, Added, Neither };

// Which of two texts of sources titled alike is kept: the master's when they are equal or similar
// (at most 5 % of the positions of the shorter differ) and the master's is no shorter, the
// added one when similar and longer, neither when they differ more.
Kept compareTexts(const QString &master, const QString &added)
{
    if (master == added)
        return Kept::Master;
    // Characters are compared position by position over the shorter length, without aligning the
    // texts. One character inserted near the start therefore shifts what follows and usually makes
    // the texts count as different.
    const int n = std::min(master.size(), added.size());
    int differing = 0;
    // The count rises only at positions that differ, and the loop stops as soon as the share
    // passes 5 %. With n = 100, five differences let the loop go on and the sixth ends it.
    for (int i = 0; i < n; ++i) {
        if (master.at(i) != added.at(i)
            && static_cast<float>(++differing) / static_cast<float>(n) > 0.05f)
            break;
    }
    // The 0.01 keeps the division defined when one text is empty: d is then 0 and the texts count
    // as similar, so the longer one is chosen. With n = 100, five differences give d of about
    // 0.04999 and pass as similar, while six give about 0.06 and do not.
    const double d = differing / (n + 0.01);
    if (1 - d > 0.95) {
        ProgressLog::line(QString::number(d)
                          + QStringLiteral(" quite similar, choose the longer one"));
        return master.size() < added.size() ? Kept::Added : Kept::Master;
    }
    ProgressLog::line(QString::number(d)
                      + QStringLiteral(" huge difference, please rename one of the files"));
    return Kept::Neither;
}

// The title, or the first of the title followed by " (n)" that is not taken, writing each try.
template<typename Taken>
QString newName(const QString &title, int counter, Taken taken)
{
    // A counter of 0 tries the bare title first. With "A" and "A (1)" taken, the tries are "A", "A
    // (1)" and "A (2)", and the last is returned. The loop ends only when taken() answers false.
    for (;;) {
        const QString candidate = counter == 0 ? title
                                               : title + QStringLiteral(" (%1)").arg(counter);
        ProgressLog::line(candidate);
        ProgressLog::line(counter);
        if (!taken(candidate))
            return candidate;
        ++counter;
    }
}

// One more than the highest id in the list, so gaps do no harm. An empty list gives 1, since the
// search starts from 0.
template<typename T>
int nextId(const QList<T> &list)
{
    int highest = 0;
    for (const T &item : list)
        highest = std::max(highest, item.getId());
    return highest + 1;
}

// Gives the entities of the list the ids 1, 2, 3 ... in list order; before and after run around
// each entity with its new id.
template<typename T, typename Before, typename After>
void numberInOrder(QList<T> &list, Renumbering::Ids<T> ids, Before before, After after)
{
    // The id is read from the list again at each position instead of being remembered, because a
    // change made for an earlier position may have altered it. The before callback still sees the
    // old id, the after callback runs once the new one is in place.
    for (int at = 0; at < list.size(); ++at) {
        const int wanted = at + 1;
        before(list.at(at), wanted);
        if (list.at(at).getId() != wanted)
            ids.change(list.at(at).getId(), wanted);
        ids.forget(at);
        after(wanted);
    }
}

// Overload for lists that need no callback around each entity.
template<typename T>
void numberInOrder(QList<T> &list, Renumbering::Ids<T> ids)
{
    numberInOrder(
        list, std::move(ids), [](const T &, int) {}, [](int) {});
}

// Brings the master's lists to ids without gaps before anything is merged: three sources with the
// ids 4, 9 and 2 become 1, 2 and 3 in list order. It runs once per merge, ahead of the first added
// project, so that new ids continue from the end of each list.
void prepareMaster(Project &master)
{
    const auto nothing = [](int) {};
    numberInOrder(
        master.sourceList, ProjectIds::sources(master),
        [](const Source &source, int) { ProgressLog::line(source.title()); }, nothing);
    numberInOrder(master.sourceMetadataKeyList, ProjectIds::sourceMetadataKeys(master));
    numberInOrder(master.sourceMetadataValueList, ProjectIds::sourceMetadataValues(master));
    numberInOrder(master.sourceMetadataList, ProjectIds::sourceMetadatas(master));
    numberInOrder(master.questionList, ProjectIds::questions(master));
    numberInOrder(master.answerList, ProjectIds::answers(master));
    const auto writeNext = [](int id) { ProgressLog::line(id + 1); };
    numberInOrder(
        master.highlightList, ProjectIds::highlights(master),
        [](const Highlight &coding, int wanted) {
            if (coding.getId() != wanted)
                ProgressLog::line(coding.sourceId());
        },
        writeNext);
    numberInOrder(
        master.groupList, ProjectIds::groups(master), [](const Group &, int) {}, writeNext);
    numberInOrder(master.motifGroupList, ProjectIds::motifGroups(master));
    numberInOrder(
        master.motifList, ProjectIds::motifs(master),
        [](const Motif &motif, int) { ProgressLog::line(motif.title()); }, nothing);
    ProgressLog::line(QStringLiteral("master prepared"));
}

// Removes the rows at the marked positions, keeping the order of the rest.
template<typename T>
void removeMarked(QList<T> &list, const QVector<bool> &marked)
{
    QList<T> kept;
    kept.reserve(list.size());
    // A position beyond the end of the marks counts as not marked, because QVector::value then
    // gives false.
    for (int at = 0; at < list.size(); ++at) {
        if (!marked.value(at))
            kept.append(list.at(at));
    }
    list.swap(kept);
}

// What two codings must share before they can be joined: source, question, motif and author. The
// text range is left out on purpose, as mergeHighlights compares ranges only among codings with
// equal keys. The ids must already be the master's.
struct CodingKey
{
    int sourceId;
    int questionId;
    int motifId;
    QString author;
    bool operator==(const CodingKey &other) const
    {
        return sourceId == other.sourceId && questionId == other.questionId
               && motifId == other.motifId && author == other.author;
    }
};

// Uses the same four fields as operator==, so equal keys hash alike; a field added to one must not
// be missing from the other. The global overloads are written with :: because this function hides
// them for plain integers.
uint qHash(const CodingKey &key, uint seed = 0)
{
    return ::qHash(key.author, seed) ^ ::qHash(key.sourceId, seed + 1)
           ^ ::qHash(key.questionId, seed + 2) ^ ::qHash(key.motifId, seed + 3);
}

CodingKey codingKey(const Highlight &coding)
{
    return CodingKey{coding.sourceId(), coding.questionId(), coding.motifId(), coding.author()};
}

// A memo as compared when memos are merged: all but its id.
QString memoKey(const Memo &memo)
{
    // The author's length stands before the name so that the border between author and content is
    // clear. Author "a" with content "b:c" gives "1/a:b:c", and author "a:b" with content "c"
    // gives "3/a:b:c"; without the length both would read the same. An invalid timestamp is
    // written as LLONG_MIN, so two memos without a time can still be equal.
    const QDateTime when = memo.timestamp();
    return QStringLiteral("%1/%2/%3/%4/%5/%6/%7:%8")
        .arg(memo.sourceId())
        .arg(memo.questionId())
        .arg(memo.start())
        .arg(memo.length())
        .arg(when.isValid() ? when.toMSecsSinceEpoch() : LLONG_MIN)
        .arg(memo.author().size())
        .arg(memo.author())
        .arg(memo.content());
}

// One added project merged into the master, step by step. Each step indexes what it looks up.
class Merging
{
public:
    Merging(Project &master, Project &added)
        : m_master(master)
        , m_added(added)
    {
    }

    // The order matters, because later steps compare ids as they stand in the added project.
    // Sources and questions come before answers, codings and memos, keys before values, both
    // before links, and motifs and groups before the links between them. A step moved ahead of one
    // it depends on would compare ids of the added project with unrelated ids of the master.
    void run()
    {
        mergeSources();
        mergeKeys();
        mergeValues();
        mergeLinks();
        mergeQuestions();
        mergeAnswers();
        mergeMotifs();
        mergeHighlights();
        mergeMemos();
        mergeGroups();
        mergeMotifGroups();
        mergeShortcutKeys();
        mergeChatMessages();
    }

private:
    // The master's question of each question of the added project: the one of the same text;
    // in a free-flow project the one question whatever its text.
    QHash<int, int> questionMatches() const
    {
        // When the master holds the same question text twice, the first one in the list is the
        // match.
        QHash<QString, int> byText;
        for (const Question &question : qAsConst(m_master.questionList)) {
            if (!byText.contains(question.question()))
                byText.insert(question.question(), question.getId());
        }
        // Text is still tried first in a free-flow project; the master's first question is only
        // the fallback. Without that fallback, a differently worded question would be added as a
        // second one.
        const bool freeFlow = m_master.isSingleQuestion() == 1 && !m_master.questionList.isEmpty();
        QHash<int, int> matches;
        for (const Question &question : qAsConst(m_added.questionList)) {
            const auto found = byText.constFind(question.question());
            if (found != byText.constEnd())
                matches.insert(question.getId(), *found);
            else if (freeFlow)
                matches.insert(question.getId(), m_master.questionList.first().getId());
        }
        return matches;
    }

    // Decides for each added source whether the master already has it or whether it joins as a new
    // one, renamed if its title is taken. A source that is already present is dropped together
    // with its answers, while its codings and memos stay in the added project for the later steps.
    void mergeSources()
    {
        ProgressLog::line(m_added.name());
        // The added questions still have their own ids at this point, since mergeQuestions runs
        // later, so question ids are translated through this table.
        const QHash<int, int> questions = questionMatches();

        // The master: sources by title, texts and answer lengths by source.
        QHash<QString, int> masterByTitle;
        // Walking backwards lets the first source of a title win, because each insert replaces the
        // entry made for a later position. The other lookup tables filled from the end of a list
        // work the same way.
        for (int at = m_master.sourceList.size() - 1; at >= 0; --at)
            masterByTitle.insert(m_master.sourceList.at(at).title(), at);
        QHash<int, QString> masterTexts;
        QHash<QPair<int, int>, int> masterLengths;
        // A source's text is the texts of its answers joined in list order. For the length check,
        // only the first answer of each source and question counts.
        for (const QuestionAnswer &answer : qAsConst(m_master.answerList)) {
            masterTexts[answer.sourceId()] += answer.textAnswer();
            const QPair<int, int> pair(answer.sourceId(), answer.questionId());
            if (!masterLengths.contains(pair))
                masterLengths.insert(pair, answer.length());
        }

        // The added project, by the position of each source: its answers and the end of its
        // codings and memos per question.
        QHash<int, int> positionOf;
        // These tables are built before any source id changes. They lead to list positions and
        // answer rows, which remain valid while the ids are being changed below.
        for (int at = m_added.sourceList.size() - 1; at >= 0; --at)
            positionOf.insert(m_added.sourceList.at(at).getId(), at);
        QVector<QVector<int>> answersOf(m_added.sourceList.size());
        for (int row = 0; row < m_added.answerList.size(); ++row) {
            const int at = positionOf.value(m_added.answerList.at(row).sourceId(), -1);
            if (at >= 0)
                answersOf[at].append(row);
        }
        QVector<QHash<int, int>> endsOf(m_added.sourceList.size());
        // Keeps the largest end per question: codings ending at 40 and 120 leave 120. Entries
        // whose source is not in the list are passed over.
        const auto noteEnd = [&](int sourceId, int questionId, int end) {
            const int at = positionOf.value(sourceId, -1);
            if (at >= 0)
                endsOf[at][questionId] = std::max(endsOf[at].value(questionId), end);
        };
        for (const Highlight &coding : qAsConst(m_added.highlightList))
            noteEnd(coding.sourceId(), coding.questionId(), coding.end());
        for (const Memo &memo : qAsConst(m_added.memoList))
            noteEnd(memo.sourceId(), memo.questionId(), memo.end());

        // Whether the master's source holds every answer of the added source with its codings
        // and memos.
        const auto holds = [&](int at, int masterSourceId) {
            QHash<int, int> needed = endsOf.at(at);
            for (int row : answersOf.at(at)) {
                const int questionId = m_added.answerList.at(row).questionId();
                // Adds a question that has an answer but no coding or memo with a needed length of
                // 0, and leaves an end already noted as it is.
                needed.insert(questionId, needed.value(questionId));
            }
            // The master's answer must reach at least as far as the furthest coding or memo. If
            // one ends at 120 and the master's answer is 100 long, the source does not count as
            // present, since that range would point past the text. A question without a match or
            // without an answer in the master fails as well.
            for (auto it = needed.constBegin(); it != needed.constEnd(); ++it) {
                const int questionId = questions.value(it.key(), -1);
                const auto length = masterLengths.constFind(qMakePair(masterSourceId, questionId));
                if (questionId < 0 || length == masterLengths.constEnd() || *length < it.value())
                    return false;
            }
            return true;
        };

        auto ids = ProjectIds::sources(m_added);
        int next = nextId(m_master.sourceList);
        // Rows are only marked here and removed after the loop, because removing them at once
        // would shift the row numbers held in answersOf.
        QVector<bool> dropped(m_added.sourceList.size());
        QVector<bool> droppedAnswers(m_added.answerList.size());
        for (int at = 0; at < m_added.sourceList.size(); ++at) {
            const QString title = m_added.sourceList.at(at).title();
            ProgressLog::line(title);
            const auto present = masterByTitle.constFind(title);
            if (present == masterByTitle.constEnd()) {
                ProgressLog::line(QStringLiteral("new source added"));
            } else {
                const int masterId = m_master.sourceList.at(*present).getId();
                QString text;
                for (int row : answersOf.at(at))
                    text += m_added.answerList.at(row).textAnswer();
                // Only a verdict for the master drops the added source. If the added text is
                // longer or too different, the master's text is left untouched and the added
                // source joins beside it under another title.
                if (compareTexts(masterTexts.value(masterId), text) == Kept::Master
                    && holds(at, masterId)) {
                    ProgressLog::line(QStringLiteral("already present, delete"));
                    // Giving the dropped source the master's id lets what refers to it lead to the
                    // source that stays.
                    ids.change(m_added.sourceList.at(at).getId(), masterId);
                    ids.forget(at);
                    dropped[at] = true;
                    for (int row : answersOf.at(at))
                        droppedAnswers[row] = true;
                    continue;
                }
                ProgressLog::line(QStringLiteral("rename and add"));
                // Starts at 0, so the taken title itself is tried and logged first, then "title
                // (1)" and so on. Titles added earlier in this loop count as taken too.
                const QString renamed = newName(title, 0, [&masterByTitle](const QString &name) {
                    return masterByTitle.contains(name);
                });
                ProgressLog::line(title + QLatin1Char(' ') + renamed);
                m_added.sourceList[at].setTitle(renamed);
            }
            // The id is changed before the source is copied, so the master receives it with its
            // final id.
            ids.change(m_added.sourceList.at(at).getId(), next++);
            ids.forget(at);
            m_master.addSource(m_added.sourceList.at(at));
            // Relies on addSource placing the source at the end of the list. Once the title is
            // entered, a later source of the same added project with that title is compared
            // instead of being added under the same name.
            masterByTitle.insert(m_added.sourceList.at(at).title(), m_master.sourceList.size() - 1);
        }
        ProgressLog::line(QStringLiteral("sources merged"));
        removeMarked(m_added.sourceList, dropped);
        removeMarked(m_added.answerList, droppedAnswers);
    }

    // Each entity of the added list goes to the master's entity that matches it (matchOf gives
    // its id, or -1), or is added under the next id; after is called with its new id.
    template<typename T, typename Key, typename KeyOf, typename After>
    void matchOrAdd(QList<T> &addedList, QList<T> &masterList, Renumbering::Ids<T> ids, KeyOf keyOf,
                    After after)
    {
        // Key cannot be deduced from the arguments, so callers name it together with T. If several
        // master entities share a key, the first one is the target.
        QHash<Key, int> masterIds;
        for (int at = masterList.size() - 1; at >= 0; --at)
            masterIds.insert(keyOf(masterList.at(at)), masterList.at(at).getId());
        int next = nextId(masterList);
        for (int at = 0; at < addedList.size(); ++at) {
            const Key key = keyOf(addedList.at(at));
            const auto present = masterIds.constFind(key);
            // With the master's keys A = 1 and B = 2, an added B takes id 2 and is not copied,
            // while an added C takes id 3 and is appended. C is then entered in the table, so a
            // second C in the added list also goes to 3.
            if (present != masterIds.constEnd()) {
                ids.change(addedList.at(at).getId(), *present);
            } else {
                ids.change(addedList.at(at).getId(), next);
                masterList.append(addedList.at(at));
                masterIds.insert(key, next++);
            }
            ids.forget(at);
            after(addedList.at(at).getId());
        }
    }

    void mergeKeys()
    {
        matchOrAdd<SourceMetadataKey, QString>(
            m_added.sourceMetadataKeyList, m_master.sourceMetadataKeyList,
            ProjectIds::sourceMetadataKeys(m_added),
            [](const SourceMetadataKey &key) { return key.key(); },
            [](int id) { ProgressLog::line(id); });
        ProgressLog::line(QStringLiteral("metadatakeys merged"));
    }

    void mergeValues()
    {
        // A value matches only under the same key and with the same text, which needs the key ids
        // already translated by mergeKeys.
        matchOrAdd<SourceMetadataValue, QPair<int, QString>>(
            m_added.sourceMetadataValueList, m_master.sourceMetadataValueList,
            ProjectIds::sourceMetadataValues(m_added),
            [](const SourceMetadataValue &value) {
                return qMakePair(value.keyId(), value.value().toString());
            },
            [](int) {});
    }

    void mergeLinks()
    {
        // Read from the master after mergeKeys, so keys that came from the added project are
        // included.
        QSet<int> multipleChoice;
        for (const SourceMetadataKey &key : qAsConst(m_master.sourceMetadataKeyList)) {
            if (key.multipleChoice())
                multipleChoice.insert(key.getId());
        }
        // A link of a multiple-choice key is present with the same value, one of another key
        // with any value.
        const auto keyOf = [&multipleChoice](const SourceMetadata &link) {
            // For key 4 and source 7, a link to value 9 gives 4/7/9 if the key is multiple-choice
            // and 4/7/-1 otherwise. In the second case, a link the master already has for that
            // source blocks the added one, and the master's value stays.
            return std::make_tuple(link.keyId(), link.sourceId(),
                                   multipleChoice.contains(link.keyId()) ? link.valueId() : -1);
        };
        QSet<QString> present;
        const auto text = [&keyOf](const SourceMetadata &link) {
            const auto key = keyOf(link);
            return QStringLiteral("%1/%2/%3")
                .arg(std::get<0>(key))
                .arg(std::get<1>(key))
                .arg(std::get<2>(key));
        };
        for (const SourceMetadata &link : qAsConst(m_master.sourceMetadataList))
            present.insert(text(link));
        auto ids = ProjectIds::sourceMetadatas(m_added);
        int next = nextId(m_master.sourceMetadataList);
        for (int at = 0; at < m_added.sourceMetadataList.size(); ++at) {
            const QString key = text(m_added.sourceMetadataList.at(at));
            if (present.contains(key)) {
                ProgressLog::line(QStringLiteral("not nullptr"));
                continue;
            }
            ProgressLog::line(QStringLiteral("nullptr"));
            ids.change(m_added.sourceMetadataList.at(at).getId(), next++);
            ids.forget(at);
            m_master.addSourceMetadata(m_added.sourceMetadataList.at(at));
            // Entering the link also holds back repeated links within the added project.
            present.insert(key);
        }
    }

    void mergeQuestions()
    {
        ProgressLog::line(m_added.name());
        // Matched by position: a question moved out of the way no longer has the id it had.
        const QHash<int, int> matches = questionMatches();
        // The matches are looked up by id once, before the first change, and kept by position from
        // then on.
        QVector<int> targets;
        for (const Question &question : qAsConst(m_added.questionList))
            targets.append(matches.value(question.getId(), -1));
        auto ids = ProjectIds::questions(m_added);
        int next = nextId(m_master.questionList);
        for (int at = 0; at < m_added.questionList.size(); ++at) {
            const int id = m_added.questionList.at(at).getId();
            // A matched question is not copied; it only takes the master's id. Several added
            // questions may get the same target, for example in a free-flow project.
            if (targets.at(at) >= 0) {
                ids.change(id, targets.at(at));
            } else {
                ids.change(id, next++);
                m_master.addQuestion(m_added.questionList.at(at));
            }
            ids.forget(at);
        }
    }

    void mergeAnswers()
    {
        ProgressLog::line(m_added.name());
        // No check for duplicates is needed for sources already present, because mergeSources has
        // removed their answers. Each remaining answer gets a new id.
        appendAll(m_added.answerList, ProjectIds::answers(m_added), m_master.answerList);
    }

    // Every entity of the added list is renumbered to the next id and appended to the master's.
    template<typename T>
    static void appendAll(QList<T> &addedList, Renumbering::Ids<T> ids, QList<T> &masterList)
    {
        int next = nextId(masterList);
        masterList.reserve(masterList.size() + addedList.size());
        for (int at = 0; at < addedList.size(); ++at) {
            ids.change(addedList.at(at).getId(), next++);
            ids.forget(at);
            masterList.append(addedList.at(at));
        }
    }

    // Matches motifs by title alone, wherever they sit in the tree. The first of a title takes the
    // master's id or a new one, and later ones of the same title are redirected to it and removed.
    void mergeMotifs()
    {
        ProgressLog::line(m_added.name());
        QHash<QString, int> masterByTitle;
        for (int at = m_master.motifList.size() - 1; at >= 0; --at)
            masterByTitle.insert(m_master.motifList.at(at).title(),
                                 m_master.motifList.at(at).getId());
        auto ids = ProjectIds::motifs(m_added);
        int next = nextId(m_master.motifList);
        QHash<QString, int> seen;
        QVector<bool> removed(m_added.motifList.size());
        for (int at = 0; at < m_added.motifList.size(); ++at) {
            const QString title = m_added.motifList.at(at).title();
            const int id = m_added.motifList.at(at).getId();
            const auto first = seen.constFind(title);
            if (first != seen.constEnd()) {
                ProgressLog::line(
                    QStringLiteral("motif removed %1 replaced with %2").arg(id).arg(*first));
                ids.redirect(at, id, *first);
                removed[at] = true;
                continue;
            }
            // The ids in masterByTitle are all below next, so a target equal to next can only mean
            // that the title is new. With a highest master id of 5, a known title with id 3 stays
            // at 3, and the first new title gets 6 and moves next to 7.
            const int target = masterByTitle.value(title, next);
            if (target == next)
                ++next;
            ids.change(id, target);
            ids.forget(at);
            seen.insert(title, target);
        }
        removeMarked(m_added.motifList, removed);
        // Copying waits until all motifs have been renumbered. A motif may stand in the list
        // before its parent, and a copy made inside the loop would miss later changes to the
        // parent id.
        const int firstAppended = m_master.motifList.size();
        for (const Motif &motif : qAsConst(m_added.motifList)) {
            // masterByTitle is not extended in the loop above, so it still tells which titles the
            // master had before this project. Duplicates are already gone, so each new title is
            // added once.
            if (!masterByTitle.contains(motif.title()))
                m_master.addMotif(motif);
        }
        keepThreeLevels(firstAppended);
    }

    // An appended motif that would sit on a fourth level or deeper hangs from its second-level
    // ancestor instead.
    void keepThreeLevels(int firstAppended)
    {
        // Maps ids to positions over the whole master list, since an appended motif may hang below
        // one the master already had.
        QHash<int, int> positionOf;
        for (int at = m_master.motifList.size() - 1; at >= 0; --at)
            positionOf.insert(m_master.motifList.at(at).getId(), at);
        for (int at = firstAppended; at < m_master.motifList.size(); ++at) {
            QVector<int> ancestors;
            // Starting with the motif itself lets the walk notice when a chain of parents leads
            // back to it. Without this set, such a chain would never end; a motif caught in one
            // keeps its parent.
            QSet<int> visited{m_master.motifList.at(at).getId()};
            int parent = m_master.motifList.at(at).parentMotifId();
            bool cycle = false;
            // Collects the ancestors from the nearest upwards. The walk ends at a top-level motif,
            // whose parent is -1, or at a parent id that is not in the list.
            while (parent != -1 && positionOf.contains(parent)) {
                if (visited.contains(parent)) {
                    cycle = true;
                    break;
                }
                visited.insert(parent);
                ancestors.append(parent);
                parent = m_master.motifList.at(positionOf.value(parent)).parentMotifId();
            }
            // Three ancestors mean a fourth level. For the chain 1 > 2 > 3 > 4, motif 4 has the
            // ancestors 3, 2, 1, and the entry at size - 2 is 2, so it moves to the third level
            // below 2. A motif 5 below 4 also ends below 2, whichever of the two is handled first.
            if (!cycle && ancestors.size() >= 3)
                m_master.motifList[at].setParentMotifId(ancestors.at(ancestors.size() - 2));
        }
    }

    void mergeHighlights()
    {
        ProgressLog::line(m_added.name());
        QHash<int, QString> titles;
        for (int at = m_master.motifList.size() - 1; at >= 0; --at)
            titles.insert(m_master.motifList.at(at).getId(), m_master.motifList.at(at).title());
        // Groups the positions of the master's codings by key, so each added coding is compared
        // only with those it could join. Source, question and motif ids must be the master's by
        // now, which the earlier steps see to.
        QHash<CodingKey, QVector<int>> byKey;
        for (int at = 0; at < m_master.highlightList.size(); ++at)
            byKey[codingKey(m_master.highlightList.at(at))].append(at);
        auto ids = ProjectIds::highlights(m_added);
        int next = nextId(m_master.highlightList);
        m_master.highlightList.reserve(m_master.highlightList.size() + m_added.highlightList.size());
        for (int at = 0; at < m_added.highlightList.size(); ++at) {
            ids.change(m_added.highlightList.at(at).getId(), next);
            ids.forget(at);
            const Highlight &coding = m_added.highlightList.at(at);
            // Creates an empty entry if the key is new. The reference stays valid for the rest of
            // the pass, as nothing else is inserted into byKey meanwhile.
            QVector<int> &same = byKey[codingKey(coding)];
            bool widened = false;
            for (int row : qAsConst(same)) {
                Highlight &existing = m_master.highlightList[row];
                // The first existing coding that meets the added one takes over its range, and the
                // added coding is not copied.
                if (ProjectIds::codingsMeet(existing, coding)) {
                    ProjectIds::widenCoding(existing, coding, titles.value(existing.motifId()));
                    widened = true;
                    break;
                }
            }
            if (widened)
                continue;
            ProgressLog::line(titles.value(coding.motifId())
                              + QStringLiteral(" highlight appended"));
            // The position is taken before the append, so it is the index the coding is about to
            // get. Later codings of the added project can then join this one as well.
            same.append(m_master.highlightList.size());
            m_master.highlightList.append(coding);
            // Reached only when a coding was appended; after a widening the same id is offered to
            // the next coding.
            ++next;
        }
    }

    void mergeMemos()
    {
        ProgressLog::line(m_added.name());
        QSet<QString> present;
        for (const Memo &memo : qAsConst(m_master.memoList))
            present.insert(memoKey(memo));
        auto ids = ProjectIds::memos(m_added);
        int next = nextId(m_master.memoList);
        for (int at = 0; at < m_added.memoList.size(); ++at) {
            ids.change(m_added.memoList.at(at).getId(), next++);
            ids.forget(at);
            // The id is not part of the key, so renumbering first does not affect the comparison,
            // but the source and question ids must already be the master's. A dropped memo still
            // uses up an id, which may leave gaps.
            const QString key = memoKey(m_added.memoList.at(at));
            if (!present.contains(key)) {
                present.insert(key);
                m_master.memoList.append(m_added.memoList.at(at));
            }
        }
    }

    void mergeGroups()
    {
        // Groups of the same title become one, and the master's entry is the one that stays.
        matchOrAdd<Group, QString>(
            m_added.groupList, m_master.groupList, ProjectIds::groups(m_added),
            [](const Group &group) { return group.title(); }, [](int) {});
    }

    void mergeMotifGroups()
    {
        // A link is the same when both its group and its motif are the same, so mergeGroups and
        // mergeMotifs must have run before.
        matchOrAdd<MotifGroup, QPair<int, int>>(
            m_added.motifGroupList, m_master.motifGroupList, ProjectIds::motifGroups(m_added),
            [](const MotifGroup &link) { return qMakePair(link.groupId(), link.motifId()); },
            [](int) {});
    }

    void mergeShortcutKeys()
    {
        QSet<QString> present;
        for (const MotifShortcutKey &key : qAsConst(m_master.motifShortcutKeyList))
            present.insert(key.shortcutKey());
        // Only the key itself decides. If both projects use the same shortcut, the master's entry
        // stays, whatever motif the added one belongs to.
        for (const MotifShortcutKey &key : qAsConst(m_added.motifShortcutKeyList)) {
            if (!present.contains(key.shortcutKey())) {
                present.insert(key.shortcutKey());
                m_master.addMotifShortcutKey(key);
            }
        }
    }

    void mergeChatMessages()
    {
        ProgressLog::line(m_added.name());
        // Chat messages are not compared, so messages found in both projects appear twice in the
        // result.
        appendAll(m_added.chatMessageList, ProjectIds::chatMessages(m_added),
                  m_master.chatMessageList);
    }

    // Both projects are borrowed, not owned, and both are altered: the added one loses rows and
    // gets new ids and titles, so it must be loaded again before it can be merged a second time.
    Project &m_master;
    Project &m_added;
};

// Every source gets one answer per question: missing pairs get an empty answer.
void completeAnswers(Project &master)
{
    // Runs after the last added project, because a question from one project can lack an answer
    // for a source from another. With three sources, two questions and four answered pairs, two
    // empty answers are added, each with the author of its source.
    QSet<QPair<int, int>> answered;
    for (const QuestionAnswer &answer : qAsConst(master.answerList))
        answered.insert(qMakePair(answer.sourceId(), answer.questionId()));
    int next = nextId(master.answerList);
    for (const Source &source : qAsConst(master.sourceList)) {
        for (const Question &question : qAsConst(master.questionList)) {
            if (answered.contains(qMakePair(source.getId(), question.getId())))
                continue;
            master.addAnswer(QuestionAnswer(next++, question.getId(), source.getId(),
                                            source.author(), QString(), QDateTime()));
        }
    }
}

} // namespace

ProjectMerger::ProjectMerger(QObject *parent)
    : QObject(parent)
{
}

ProjectMerger::~ProjectMerger()
{
    // clearMerger does not touch the probe, so it is released here.
    delete m_probe;
    m_probe = nullptr;
    clearMerger();
}

// Returns false when busy, when the project could not be fetched and when the password is wrong.
// probeError() tells a failed fetch from the other two.
bool ProjectMerger::tryProjectPassword(const QJsonObject &info, const QString &password)
{
    if (m_busy)
        return false;
    BusyScope busy(m_busy);
    Project *probe = probeFor(info);
    return probe->fetchError.isEmpty() && probe->testPassword(password);
}

// Empty when there is no probe, which is also the case after candidateFor has handed it over.
QString ProjectMerger::probeError() const
{
    return m_probe ? m_probe->fetchError : QString();
}

// Tells whether a project's question mode fits the current selection. A mode of -1 is refused. A
// master candidate fits when there is no master yet, when the modes agree, or when no project has
// been added that a new mode could clash with. A project to be added needs a master of the same
// mode.
bool ProjectMerger::tryProjectSingleQuestion(const QJsonObject &info, bool master)
{
    if (m_busy)
        return false;
    BusyScope busy(m_busy);
    const int mode = probeFor(info)->isSingleQuestion();
    if (mode == -1)
        return false;
    if (master && !m_master)
        return true;
    if (m_master && m_master->isSingleQuestion() == mode)
        return true;
    return master && m_added.isEmpty();
}

bool ProjectMerger::exists(const QJsonObject &info)
{
    if (m_busy)
        return false;
    const QString name = info.value(QLatin1String("name")).toString();
    const DataHelper *client = ProjectDocumentContext::current()->serviceClient();
    // With a remote connection the name is looked up at the service, so the busy flag is held
    // during the call. Otherwise the name is a file path or a file: URL, and an empty path counts
    // as not existing.
    if (client && client->connection() && client->connection()->isRemote()) {
        BusyScope busy(m_busy);
        return client->projectByName(name).status;
    }
    const QString path = name.startsWith(QLatin1String("file:"), Qt::CaseInsensitive)
                             ? QUrl(name).toLocalFile()
                             : name;
    return !path.isEmpty() && QFileInfo::exists(path);
}

Project *ProjectMerger::probeFor(const QJsonObject &info)
{
    // A project that could not be read is asked for again.
    if (m_probe && m_probe->projectInfo == info && m_probe->fetchError.isEmpty())
        return m_probe;
    delete m_probe;
    m_probe = new Project(info);
    // The probe counts as just fetched until the event loop turns.
    m_probeFresh = true;
    // The number ties the timer to this fetch. If another probe is made before the timer fires,
    // the numbers differ and the later probe keeps its freshness. With this as context, the timer
    // does not fire after the merger is destroyed.
    const quint64 fetch = ++m_probeFetches;
    QTimer::singleShot(0, this, [this, fetch] {
        if (fetch == m_probeFetches)
            m_probeFresh = false;
    });
    return m_probe;
}

// Gives the caller a project it then owns. A probe made in the same turn of the event loop is
// handed over instead of being fetched twice; a probe that is older, failed or for other info is
// left alone and the project is created anew.
Project *ProjectMerger::candidateFor(const QJsonObject &info)
{
    if (m_probe && m_probeFresh && m_probe->projectInfo == info && m_probe->fetchError.isEmpty()) {
        Project *taken = m_probe;
        // Cleared because the caller now owns the object; otherwise the next probe or the
        // destructor would delete it a second time.
        m_probe = nullptr;
        m_probeFresh = false;
        return taken;
    }
    return new Project(info);
}

bool ProjectMerger::setMaster(const QJsonObject &project, const QString &password)
{
    if (m_busy)
        return false;
    BusyScope busy(m_busy);
    auto *candidate = candidateFor(project);
    // The previous master is released before the new one is parsed, so a wrong password leaves no
    // master at all, not the earlier one.
    delete m_master;
    m_master = candidate;
    if (m_master->parseProject(password))
        return true;
    delete m_master;
    m_master = nullptr;
    return false;
}

bool ProjectMerger::addProject(const QJsonObject &project, const QString &password)
{
    if (m_busy)
        return false;
    BusyScope busy(m_busy);
    auto *candidate = candidateFor(project);
    // The project enters the list only once it has been parsed, so a failure leaves the added
    // projects as they were.
    if (!candidate->parseProject(password)) {
        delete candidate;
        return false;
    }
    m_added.append(candidate);
    return true;
}

bool ProjectMerger::removeProject(const QJsonObject &project)
{
    if (m_busy)
        return false;
    // Removes the first project whose info is equal and returns at once, since the index no longer
    // fits the shortened list.
    for (int at = 0; at < m_added.size(); ++at) {
        if (m_added.at(at)->projectInfo == project) {
            delete m_added.takeAt(at);
            ProgressLog::text(QString::number(at));
            return true;
        }
    }
    return false;
}

// Needs a master and at least one added project. On success the loaded projects are released and
// resultProject() describes the result; on failure they are loaded again and kept.
bool ProjectMerger::merge(const QJsonObject &project, const QString &password)
{
    if (m_busy || !m_master || m_added.isEmpty())
        return false;
    BusyScope busy(m_busy);
    QElapsedTimer clock;
    clock.start();
    // Kept because writing under the given password may replace the hash, and reloading after a
    // failure needs the one the master was loaded with.
    const QByteArray masterHash = m_master->passwordHash;
    prepareMaster(*m_master);
    for (Project *added : qAsConst(m_added))
        Merging(*m_master, *added).run();
    completeAnswers(*m_master);
    const qint64 merged = clock.nsecsElapsed() / 1000;

    const Message written = m_master->writeProject(project, password);
    if (!written.status) {
        // Back to the projects as loaded, so that the merge can be tried again.
        m_master->passwordHash = masterHash;
        if (!masterHash.isEmpty())
            m_master->crypt->setKey(ProjectKey::cipherKey(masterHash));
        // The merge has changed ids and rows in the master and in the added projects alike, so all
        // of them are reloaded. The hash and the key are put back first, as load() needs them to
        // match the stored data.
        m_master->load();
        for (Project *added : qAsConst(m_added))
            added->load();
        return false;
    }
    // In cloud mode the description comes from the service's answer, otherwise it is the info the
    // caller passed in.
    m_resultInfo = m_master->cloudMode ? written.data.value(QLatin1String("project")).toObject()
                                       : project;
    const qint64 writing = clock.nsecsElapsed() / 1000 - merged;
    ProgressLog::line(QStringLiteral("merging %1").arg(merged));
    ProgressLog::line(QStringLiteral("writing %1").arg(writing));
    const double mergedTime = static_cast<double>(merged);
    // The lower bound of 1 microsecond keeps both ratios from dividing by zero when a phase is too
    // short to measure.
    const double writingTime = static_cast<double>(std::max<qint64>(writing, 1));
    ProgressLog::line(QStringLiteral("ratio %1 %2")
                          .arg(mergedTime / writingTime)
                          .arg(writingTime / std::max(mergedTime, 1.0)));
    // clearMerger returns without doing anything while the flag is set, so it has to be cleared
    // before the scope ends. The destructor of the scope clearing it again changes nothing.
    m_busy = false;
    clearMerger();
    return true;
}

// Empty until a merge has succeeded. It outlives clearMerger, and a later failed merge leaves it
// unchanged.
QJsonObject ProjectMerger::resultProject() const
{
    return m_resultInfo;
}

// Releases the master and the added projects, so pointers to them obtained earlier, for instance
// from sourceCollision(), become invalid.
void ProjectMerger::clearMerger()
{
    if (m_busy)
        return;
    qDeleteAll(m_added);
    m_added.clear();
    delete m_master;
    m_master = nullptr;
}

// Returns one of the two pointers passed in, or nullptr when the texts differ too much. A missing
// source counts as empty text: if only the added project has text under the title, it wins, and if
// neither has any, the master does.
Project *ProjectMerger::compareSources(Project *master, Project *added, const QString &title) const
{
    const auto textOf = [&title](const Project *project) {
        QString text;
        const Source *source = project->source(title);
        if (!source)
            return text;
        for (const QuestionAnswer *answer : project->answersBySource(source->getId()))
            text += answer->textAnswer();
        return text;
    };
    switch (compareTexts(textOf(master), textOf(added))) {
    case Kept::Master:
        return master;
    case Kept::Added:
        return added;
    case Kept::Neither:
        break;
    }
    return nullptr;
}

QString ProjectMerger::getNewName(QList<Source> *sources, const QString &title, int counter)
{
    const auto taken = [sources](const QString &name) {
        return std::any_of(sources->cbegin(), sources->cend(),
                           [&name](const Source &source) { return source.title() == name; });
    };
    // A free title is returned unchanged whatever the counter. Otherwise counting starts at
    // counter: with "A" and "A (1)" taken, a counter of 1 gives "A (2)".
    if (!taken(title))
        return title;
    return newName(title, counter, taken);
}

// Compares the added projects with each other; the master is not included. Only pairs that share
// at least one title get an entry.
QMap<QPair<Project *, Project *>, QSet<QString>> ProjectMerger::sourceCollision() const
{
    ProgressLog::line(QStringLiteral("finding sources with the same name"));
    QVector<QSet<QString>> titles;
    for (Project *project : m_added) {
        ProgressLog::line(project->path());
        QSet<QString> set;
        for (const Source &source : qAsConst(project->sourceList))
            set.insert(source.title());
        for (const QString &title : qAsConst(set))
            ProgressLog::line(title);
        titles.append(set);
    }
    QMap<QPair<Project *, Project *>, QSet<QString>> shared;
    for (int i = 0; i < m_added.size(); ++i) {
        // Starting at i + 1 gives each pair once, with the project added earlier as its first
        // member. titles runs parallel to m_added, so the same index serves both.
        for (int j = i + 1; j < m_added.size(); ++j) {
            // intersect() changes the set it is called on, so it works on a copy and titles stays
            // intact for the next pairs.
            const QSet<QString> both = QSet<QString>(titles.at(i)).intersect(titles.at(j));
            if (!both.isEmpty())
                shared.insert(qMakePair(m_added.at(i), m_added.at(j)), both);
        }
    }
    return shared;
}

QVariantList ProjectMerger::compareAllSourceByName()
{
    ProgressLog::line(QStringLiteral("compare"));
    const auto shared = sourceCollision();
    // Writes one log line per pair: both project names followed by the titles they share.
    for (auto it = shared.constBegin(); it != shared.constEnd(); ++it) {
        QString text = it.key().first->name() + QLatin1Char(' ') + it.key().second->name()
                       + QLatin1Char(' ');
        for (const QString &title : it.value())
            text += title + QLatin1Char(' ');
        ProgressLog::line(text);
    }
    for (Project *project : qAsConst(m_added)) {
        ProgressLog::line(project->path());
        const Source *first = project->source(1);
        if (first)
            ProgressLog::line(first->title());
    }
    return QVariantList();
}
