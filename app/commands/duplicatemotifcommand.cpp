/*
 * Copies a motif with two children: one adds the new motif, the other saves copies of its codings
 * in one batch. All ids are fixed in the constructor, and redo and undo replay the children inside
 * highlight batches for the answers in m_pairs.
 */
#include "duplicatemotifcommand.h"

#include "addmotifcommand.h"
#include "batchcreatehighlightscommand.h"
#include "idmanager.h"
#include "motifcodings_p.h"
#include "tpjfile.h"

#include <QObject>

DuplicateMotifCommand::DuplicateMotifCommand(int motifId, TPJFile *file, QUndoCommand *parent)
    : FileManipulationCommand(file, parent)
{
    const Motif original = file->motif(motifId);
    if (original.motifId() < 1) {
        invalidate();
        return;
    }
    Motif copy(original);
    copy.setMotifId(IdManager::instance()->nextMotifId());
    copy.setParentMotifId(-1);
    copy.setTitle(QObject::tr("%1 %2").arg(original.title(), QObject::tr("Duplicate")));
    copy.setColor(QColor());
    // The motif is taken back from the child, which may have completed it, for instance with a
    // colour.
    m_newMotif = (new AddMotifCommand(copy, file, this))->motif();

    const QHash<MotifCodings::Pair, QList<Highlight>> groups
        = MotifCodings::byAnswer(file, original.motifId());
    QList<Highlight> copies;
    for (const MotifCodings::Pair &pair : MotifCodings::answersInOrder(file)) {
        const QList<Highlight> codings = groups.value(pair);
        // Answers with a single copy need no batch; one with three copies does.
        if (codings.size() >= 2)
            m_pairs.append(pair);
        copies += codings;
    }
    const QList<int> ids = MotifCodings::reserveCodingIds(file, copies.size());
    // With too few ids the loop below would read past the end of ids, so the whole command is
    // discarded, including the child already added.
    if (ids.size() < copies.size()) {
        invalidate();
        return;
    }
    for (int i = 0; i < copies.size(); ++i) {
        copies[i].setHighlightId(ids.at(i));
        copies[i].setMotifId(m_newMotif.motifId());
    }
    new BatchCreateHighlightsCommand(copies, file, this);
}

void DuplicateMotifCommand::doUndoRedo(bool undo)
{
    BatchOperationManager *batches = file()->operationManager();
    // Every batch is opened before the children run, because one child saves the codings of all
    // answers together.
    for (const BatchOperationManager::Pair &pair : qAsConst(m_pairs))
        batches->beginHighlightsBatchUpdate(pair);
    if (undo)
        FileManipulationCommand::undo();
    else
        FileManipulationCommand::redo();
    for (const BatchOperationManager::Pair &pair : qAsConst(m_pairs))
        batches->endHighlightsBatchUpdate(pair);
}
