/*
 * Prepares a merge of two motifs as a fixed sequence of child commands: add the new motif, move
 * the remaining children under it, delete the two old motifs, then create the united codings. The
 * constructor reads everything from the state before the merge and checks the depth limit before
 * it builds any child. redo() and undo() run the children inside highlight and motif batches, and
 * undo goes through them in reverse.
 */
#include "mergemotifscommand.h"

#include "addmotifcommand.h"
#include "batchcreatehighlightscommand.h"
#include "deletemotifcommand.h"
#include "idmanager.h"
#include "motifcodings_p.h"
#include "tpjfile.h"
#include "updatemotifcommand.h"

#include <QSet>

#include <algorithm>

namespace {

// The level of a motif: 1 at the top; a stored loop of parents ends after the listed motifs.
int levelOf(const MotifModel *model, int motifId)
{
    int level = 1;
    const int bound = model->count();
    for (Motif motif = model->findItemWithId(motifId); motif.parentMotifId() > 0 && level <= bound;
         motif = model->findItemWithId(motif.parentMotifId()))
        ++level;
    return level;
}

// How many levels the motif spans with its descendants.
int heightOf(const MotifModel *model, const Motif &motif)
{
    // Deeper levels need no count: 3 already exceeds the limit below a merged motif at level 1.
    if (model->hasGrandchildren(motif))
        return 3;
    return model->hasChildren(motif) ? 2 : 1;
}

} // namespace

QList<Highlight> MergeMotifsCommand::mergedCodings(const QList<Highlight> &first,
                                                   const QList<Highlight> &second)
{
    if (first.isEmpty())
        return second;
    if (second.isEmpty())
        return first;
    // The first list goes in front and the sort is stable, so among codings that compare equal the
    // one from the first list leads and gives the united coding its other fields.
    QList<Highlight> all = first + second;
    std::stable_sort(all.begin(), all.end());
    QList<Highlight> merged;
    Highlight current = all.first();
    int end = current.end();
    for (int i = 1; i < all.size(); ++i) {
        const Highlight &next = all.at(i);
        // With codings 0–5, 3–8 and 8–10, the second moves end to 8; the third does not start
        // before 8, so the first is closed with length 8 and a new run begins. qMax keeps the end
        // at 10 when 2–4 lies inside 0–10.
        if (next.start() < end) {
            end = qMax(end, next.end());
            continue;
        }
        current.setLength(end - current.start());
        merged.append(current);
        current = next;
        end = current.end();
    }
    current.setLength(end - current.start());
    merged.append(current);
    return merged;
}

MergeMotifsCommand::MergeMotifsCommand(int firstMotifId, int secondMotifId, const QString &name,
                                       TPJFile *file, QUndoCommand *parent)
    : FileManipulationCommand(file, parent)
{
    const Motif first = file->motif(firstMotifId);
    const Motif second = file->motif(secondMotifId);
    // A motif merged with itself would be removed and its codings doubled.
    if (first.motifId() < 1 || second.motifId() < 1 || first.motifId() == second.motifId()) {
        invalidate();
        return;
    }
    const MotifModel *model = file->getMotifModel();
    // One of the two may be a child of the other. It is taken out of the list, since it is to be
    // deleted and not moved.
    QList<Motif> kept = model->motifsForParent(first) + model->motifsForParent(second);
    QSet<int> keptIds;
    for (int i = kept.size() - 1; i >= 0; --i) {
        if (kept.at(i).motifId() == first.motifId() || kept.at(i).motifId() == second.motifId())
            kept.removeAt(i);
        else
            keptIds.insert(kept.at(i).motifId());
    }

    m_merged = second;
    m_merged.setMotifId(IdManager::instance()->nextMotifId());
    m_merged.setTitle(name);
    // B under A: the merged motif takes A's place, as A goes.
    if (m_merged.parentMotifId() == first.motifId())
        m_merged.setParentMotifId(first.parentMotifId());
    const int mergedLevel = m_merged.parentMotifId() > 0
                                ? levelOf(model, m_merged.parentMotifId()) + 1
                                : 1;
    for (const Motif &child : qAsConst(kept)) {
        // A merged motif at level 2 and a child that has children itself give 2 + 2 = 4, so the
        // merge is refused. This also stops a loop when the second motif is a grandchild of the
        // first: the motif between them would be both parent and child of the merged one.
        if (mergedLevel + heightOf(model, child) > 3) {
            invalidate();
            return;
        }
    }

    m_merged = (new AddMotifCommand(m_merged, file, this))->motif();
    for (Motif child : qAsConst(kept)) {
        child.setParentMotifId(m_merged.motifId());
        new UpdateMotifCommand(child, file, this);
    }
    // None of the children has run yet, so the model still shows the kept motifs under their old
    // parents; their ids are therefore passed to both deletions.
    new DeleteMotifCommand(first.motifId(), keptIds, file, this);
    new DeleteMotifCommand(second.motifId(), keptIds, file, this);

    const QHash<MotifCodings::Pair, QList<Highlight>> ofFirst
        = MotifCodings::byAnswer(file, first.motifId());
    const QHash<MotifCodings::Pair, QList<Highlight>> ofSecond
        = MotifCodings::byAnswer(file, second.motifId());
    QList<Highlight> created;
    for (const MotifCodings::Pair &pair : MotifCodings::answersInOrder(file)) {
        QList<Highlight> a = ofFirst.value(pair);
        QList<Highlight> b = ofSecond.value(pair);
        // The codings are local copies. They get the new motif's id before merging, so the united
        // ones carry it too.
        for (Highlight &coding : a)
            coding.setMotifId(m_merged.motifId());
        for (Highlight &coding : b)
            coding.setMotifId(m_merged.motifId());
        created += mergedCodings(a, b);
        if (!created.isEmpty())
            m_pairs.append(pair);
    }
    new BatchCreateHighlightsCommand(created, file, this);
}

void MergeMotifsCommand::doUndoRedo(bool undo)
{
    BatchOperationManager *batches = file()->operationManager();
    for (const BatchOperationManager::Pair &pair : qAsConst(m_pairs))
        batches->beginHighlightsBatchUpdate(pair);
    // The motif batch opens inside the highlight batches and closes before them, so all child
    // commands run while both kinds are open.
    batches->beginMotifsBatchUpdate();
    if (undo)
        FileManipulationCommand::undo();
    else
        FileManipulationCommand::redo();
    batches->endMotifsBatchUpdate();
    for (const BatchOperationManager::Pair &pair : qAsConst(m_pairs))
        batches->endHighlightsBatchUpdate(pair);
}
