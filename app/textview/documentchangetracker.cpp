/*
 * Follows the edits of a text item's document and keeps a snapshot of the codings and memos for
 * each tracked edit. The document's contentsChange signal leads to processChange(), which derives
 * the new snapshot from an earlier one, or takes that one over as it is on an undo. Changed
 * codings are signalled at once but reach the text item after a pause. Saving compares the current
 * lists with the loaded ones, so the initial values must be set before edits are tracked.
 */
#include "documentchangetracker.h"

#include "changetrackerlog.h"
#include "dataaccess.h"
#include "documentchangetracker_p.h"
#include "highlightquery.h"
#include "memoquery.h"
#include "questionanswer.h"
#include "questionanswermainmodel.h"
#include "savedocumenttrackerchangesundocommand.h"
#include "tessarotextedit.h"
#include "tpjfile.h"
#include "undomanager.h"
#include "updateanswercommand.h"

#include <QHash>
#include <QQuickTextDocument>
#include <QSet>
#include <QTextDocument>
#include <QTimer>

#include <algorithm>

namespace {

// Copies with records of their own, in order, optionally only those that pass keep.
template<typename T, typename Keep>
QList<T> detachedCopies(const QList<T> &values, Keep keep)
{
    QList<T> copies;
    for (const T &value : values) {
        if (!keep(value))
            continue;
        // The copy shares its record with the original until detach(); without that call, a
        // receiver's change would reach the snapshots.
        T copy(value);
        copy.detach();
        copies.append(copy);
    }
    return copies;
}

template<typename T>
QList<T> detachedCopies(const QList<T> &values)
{
    return detachedCopies(values, [](const T &) { return true; });
}

} // namespace

// Chooses the snapshot that an edit starts from by the undo steps left after it; fewer than the
// last change had means an undo. With changes at 1, 2 and 3 steps, an edit that leaves 2 gives the
// second, and one that leaves 0 gives the loaded state. A redo raises the count and is handled
// like typing.
const DocumentChange &DocumentChangeTrackerPrivate::mostRecentHighlightsForUndoStepCount(
    int undoSteps)
{
    undo = false;
    if (changes.isEmpty())
        return m_initial;
    if (undoSteps >= changes.last().undoSteps)
        return changes.last();
    undo = true;
    // Searched from the newest, because the same count can occur again after an undo and further
    // typing.
    for (int i = changes.size() - 2; i >= 0; --i) {
        if (changes.at(i).undoSteps == undoSteps)
            return changes.at(i);
    }
    return m_initial;
}

void DocumentChangeTrackerPrivate::setInitial(const QList<Highlight> &highlights,
                                              const QList<Memo> &memos)
{
    initialHighlights = detachedCopies(highlights);
    // DocumentChange merges codings in list order, so they have to be sorted before the first
    // edit.
    std::stable_sort(initialHighlights.begin(), initialHighlights.end());
    initialMemos = detachedCopies(memos);
    std::stable_sort(initialMemos.begin(), initialMemos.end());
    // Every later change detaches a record before it changes it, so the snapshots may share the
    // loaded records.
    m_initial.highlights = initialHighlights;
    m_initial.memos = initialMemos;
    currentHighlights = initialHighlights;
    currentMemos = initialMemos;
}

DocumentChangeTracker::DocumentChangeTracker(QObject *parent)
    : QObject(parent)
    , m_freshTimer(new QTimer(this))
    , d(std::make_unique<DocumentChangeTrackerPrivate>())
{
    // Starting a running timer restarts it, so a burst of edits updates the text item once, after
    // the last change of codings.
    m_freshTimer->setSingleShot(true);
    m_freshTimer->setInterval(500);
    connect(m_freshTimer, &QTimer::timeout, this, &DocumentChangeTracker::applyFreshHighlights);
    connect(this, &DocumentChangeTracker::freshHighlightsAvailable, this,
            &DocumentChangeTracker::onFreshHighlightsAvailable);
}

DocumentChangeTracker::~DocumentChangeTracker() = default;

QQuickItem *DocumentChangeTracker::target() const
{
    return m_target;
}

void DocumentChangeTracker::setTarget(QQuickItem *item)
{
    if (item == m_target)
        return;
    m_target = qobject_cast<TessaroTextEdit *>(item);
    // Disconnected before the pointer is replaced; otherwise edits of the old document would still
    // be tracked against the new target.
    if (m_document)
        disconnect(m_document, nullptr, this, nullptr);
    m_document = nullptr;
    if (!m_target) {
        emit targetChanged();
        return;
    }
    const QQuickTextDocument *quickDocument = m_target->textDocument();
    if (quickDocument && quickDocument->textDocument()) {
        m_document = quickDocument->textDocument();
        d->lastRevision = m_document->revision();
        connect(m_document, &QTextDocument::contentsChange, this,
                &DocumentChangeTracker::documentContentsChanged);
    }
    emit targetChanged();
}

QObject *DocumentChangeTracker::undoManager() const
{
    return m_undoManager;
}

void DocumentChangeTracker::setUndoManager(QObject *manager)
{
    UndoManager *undoManager = qobject_cast<UndoManager *>(manager);
    if (undoManager == m_undoManager)
        return;
    m_undoManager = undoManager;
    emit undoManagerChanged();
}

void DocumentChangeTracker::setTrackChanges(bool track)
{
    if (track == m_trackChanges)
        return;
    m_trackChanges = track;
    emit trackChangesChanged();
}

int DocumentChangeTracker::sourceId() const
{
    return m_target ? m_target->sourceId() : -1;
}

int DocumentChangeTracker::questionId() const
{
    return m_target ? m_target->questionId() : -1;
}

QList<Highlight> DocumentChangeTracker::highlights() const
{
    return d->changes.isEmpty() ? d->initialHighlights : d->changes.last().highlights;
}

QList<Highlight> DocumentChangeTracker::currentHighlights() const
{
    return d->currentHighlights;
}

QList<Memo> DocumentChangeTracker::currentMemos() const
{
    return d->currentMemos;
}

bool DocumentChangeTracker::hasChanges() const
{
    return !d->changes.isEmpty();
}

void DocumentChangeTracker::discardChanges()
{
    // Only the history goes: highlights() falls back to the loaded codings, while the current
    // lists stay as they are.
    d->changes.clear();
}

void DocumentChangeTracker::setInitialHighlights(const QList<Highlight> &highlights,
                                                 const QList<Memo> &memos)
{
    d->setInitial(highlights, memos);
}

void DocumentChangeTracker::loadInitialHighlights()
{
    if (!m_target)
        return;
    TPJFile *file = TPJFile::instance();
    const int source = m_target->sourceId();
    const int question = m_target->questionId();
    QList<Highlight> highlights;
    QList<Memo> memos;
    // Without an open file both lists stay empty, and setInitial() replaces the former values with
    // them.
    if (file->isOpened()) {
        highlights = file->dataHelper().queryList<Highlight>(
            HighlightQuery::findBySourceAndQuestion(source, question));
        memos = file->dataHelper().queryList<Memo>(
            MemoQuery::findBySourceAndQuestion(source, question));
    }
    d->setInitial(highlights, memos);
    qCDebug(documentChangeTrackerC) << "loaded" << highlights.size() << "codings";
    m_target->setHighlights(detachedCopies(d->initialHighlights));
}

void DocumentChangeTracker::documentContentsChanged(int position, int removed, int added)
{
    // The signal also comes for changes of format alone, with equal counts. Equal counts shift
    // none of the text behind them, so no snapshot is made.
    if (removed == added || !m_trackChanges || !m_document
        || m_document->revision() == d->lastRevision)
        return;
    d->lastRevision = m_document->revision();
    ProcessChangeArgumentContainer change;
    change.position = position;
    change.added = added;
    change.removed = removed;
    change.revision = d->lastRevision;
    change.undoSteps = m_document->availableUndoSteps();
    change.redoSteps = m_document->availableRedoSteps();
    processChange(change);
}

void DocumentChangeTracker::processChange(const ProcessChangeArgumentContainer &argument)
{
    const DocumentChange &from = d->mostRecentHighlightsForUndoStepCount(argument.undoSteps);
    DocumentChange change;
    change.position = argument.position;
    change.added = argument.added;
    change.removed = argument.removed;
    change.undoSteps = argument.undoSteps;
    change.revision = argument.revision;
    // Copied before the append below, which can move the element that from refers to.
    change.highlights = from.highlights;
    change.memos = from.memos;
    // The chosen snapshot already fits the undone text, so moving its ranges by the edit would
    // shift them twice. The flag is set so that the restored codings are signalled too.
    if (d->undo)
        change.highlightsChanged = true;
    else
        change.processHighlights();
    qCDebug(documentChangeTrackerC) << "change at" << change.position << "+" << change.added << "-"
                                    << change.removed << "undo" << d->undo;
    d->changes.append(change);
    // Memos are not shown while the text is edited: their snapshot is current at once.
    d->currentMemos = change.memos;
    // Typing behind the last coding moves none, and then nothing is signalled.
    if (m_trackHighlights && change.highlightsChanged)
        emit freshHighlightsAvailable(change.highlights);
}

void DocumentChangeTracker::onFreshHighlightsAvailable(QList<Highlight> highlights)
{
    // Stored at once, so that saving during the timer's pause already uses the new ranges.
    d->currentHighlights = highlights;
    m_freshTimer->start();
}

void DocumentChangeTracker::applyFreshHighlights()
{
    // The target may have been cleared during the pause.
    if (m_target)
        m_target->setHighlights(detachedCopies(d->currentHighlights));
}

QList<Highlight> DocumentChangeTracker::getDirty() const
{
    return detachedCopies(d->currentHighlights, [](const Highlight &h) { return h.isDirty(); });
}

// Returns the loaded codings that an edit removed, that a merge absorbed or that are dirty;
// getDirty() supplies the dirty ones with their new ranges. With 1, 2 and 3 loaded, 2 moved and 3
// removed, kept holds 1 and the result is 2 and 3.
QList<Highlight> DocumentChangeTracker::getHighlightsToDelete() const
{
    QSet<int> kept;
    for (const Highlight &highlight : qAsConst(d->currentHighlights)) {
        if (!highlight.isDirty())
            kept.insert(highlight.highlightId());
    }
    return detachedCopies(d->initialHighlights,
                          [&kept](const Highlight &h) { return !kept.contains(h.highlightId()); });
}

// Compares with the loaded positions, so a memo that an undo brought back is left out. After 3
// characters are typed at 2, a memo at [10, 14) lies at [13, 17) and is returned.
QList<Memo> DocumentChangeTracker::getMovedMemos() const
{
    QHash<int, Memo> loaded;
    for (const Memo &memo : qAsConst(d->initialMemos))
        loaded.insert(memo.memoId(), memo);
    return detachedCopies(d->currentMemos, [&loaded](const Memo &memo) {
        const Memo initial = loaded.value(memo.memoId());
        return initial.start() != memo.start() || initial.length() != memo.length();
    });
}

bool DocumentChangeTracker::isDirtyOrNotPresentInCurrent(int id) const
{
    for (const Highlight &highlight : qAsConst(d->currentHighlights)) {
        if (highlight.highlightId() == id)
            return highlight.isDirty();
    }
    // An absent id counts as changed, as after a removal or a merge.
    return true;
}

// Callers check m_target first, since it is dereferenced here. Without a model the answer is a
// default-constructed one.
QuestionAnswer DocumentChangeTracker::targetAnswer() const
{
    const QuestionAnswerMainModel *model = TPJFile::instance()->getQuestionAnswerModel();
    if (!model)
        return QuestionAnswer();
    return model->findBySourceAndQuestion(m_target->sourceId(), m_target->questionId());
}

// Puts the text, the codings and the moved memos into one undo command. A moved coding is in both
// lists: as loaded in toDelete, with its new range in toAdd. The text goes in as rich text, unlike
// in saveAnswer().
void DocumentChangeTracker::saveChanges()
{
    if (!m_target || !m_undoManager)
        return;
    const QList<Highlight> toDelete = getHighlightsToDelete();
    const QList<Highlight> toAdd = getDirty();
    QuestionAnswer answer = targetAnswer();
    answer.setAnswer(m_target->convertDocToRichtText());
    m_undoManager->pushIfValidOrDelete(
        new SaveDocumentTrackerChangesUndoCommand(answer, toDelete, toAdd, getMovedMemos(),
                                                  TPJFile::instance()));
}

// Passes on the plain text alone; codings and memos stay out of this command.
void DocumentChangeTracker::saveAnswer()
{
    if (!m_target || !m_undoManager)
        return;
    QuestionAnswer answer = targetAnswer();
    answer.setAnswer(m_target->plainText());
    m_undoManager->pushIfValidOrDelete(new UpdateAnswerCommand(answer, TPJFile::instance()));
}

#include "moc_documentchangetracker.cpp"
