/*
 * Builds the whole cascade of a motif as a tree of child commands when it is constructed, then
 * replays that tree on redo and undo. The three constructors differ only in the set of visited
 * motifs they hand to build, which calls itself through the private constructor. One set is shared
 * by the whole cascade, and only the outermost command opens and closes the motif batch.
 */
#include "deletemotifcommand.h"

#include "batchdeletehighlightscommand.h"
#include "batchoperationmanager.h"
#include "dataaccess.h"
#include "deletemotifgroupcommand.h"
#include "deletemotifshortcutkeycommand.h"
#include "highlightquery.h"
#include "tpjfile.h"

DeleteMotifCommand::DeleteMotifCommand(const QVariant &motifId, TPJFile *file, QUndoCommand *parent)
    : FileManipulationCommand(motifId, file, parent)
    , m_motif(file->motif(motifId.toInt()))
{
    QSet<int> visited;
    build(&visited);
}

DeleteMotifCommand::DeleteMotifCommand(int motifId, const QSet<int> &spared, TPJFile *file,
                                       QUndoCommand *parent)
    : FileManipulationCommand(QVariant(motifId), file, parent)
    , m_motif(file->motif(motifId))
{
    // Spared motifs start out as visited, so build never enters them and their descendants stay
    // too. Only children are checked against the set: the motif named by motifId is deleted even
    // if it is spared.
    QSet<int> visited = spared;
    build(&visited);
}

DeleteMotifCommand::DeleteMotifCommand(int motifId, QSet<int> *visited, TPJFile *file,
                                       QUndoCommand *parent)
    : FileManipulationCommand(QVariant(motifId), file, parent)
    , m_motif(file->motif(motifId))
{
    build(visited);
}

void DeleteMotifCommand::build(QSet<int> *visited)
{
    if (m_motif.motifId() < 1) {
        invalidate();
        return;
    }
    // Marked before the children are visited: if 5 is the parent of 7 and 7 of 5, building 7 finds
    // 5 in the set and stops there.
    visited->insert(m_motif.motifId());
    TPJFile *session = file();
    for (const Motif &child : session->getMotifModel()->motifsForParent(m_motif)) {
        if (!visited->contains(child.motifId()))
            new DeleteMotifCommand(child.motifId(), visited, session, this);
    }
    // The query goes by motif alone, so it covers codings in every answer.
    new BatchDeleteHighlightsCommand(session->dataHelper().queryList<Highlight>(
                                         HighlightQuery::findByMotif(m_motif.motifId())),
                                     session, this);
    for (const MotifGroup &link : session->getMotifGroupModel()->findWithMotif(m_motif))
        new DeleteMotifGroupCommand(link, session, this);
    for (const MotifShortcutKey &binding :
         session->getMotifShortcutKeyModel()->shortcutsForMotif(m_motif.motifId()))
        new DeleteMotifShortcutKeyCommand(binding.shortcutKey(), session, this);
}

void DeleteMotifCommand::redo()
{
    // A nested delete has a parent and runs inside the batch that the outermost command opened.
    if (!hasParent())
        file()->operationManager()->beginMotifsBatchUpdate();
    FileManipulationCommand::redo();
    file()->deleteMotif(m_motif);
    if (!hasParent())
        file()->operationManager()->endMotifsBatchUpdate();
}

void DeleteMotifCommand::undo()
{
    if (!hasParent())
        file()->operationManager()->beginMotifsBatchUpdate();
    // Child motifs, codings, links and bindings refer to this motif, so it is saved before they
    // are.
    file()->saveMotif(m_motif);
    FileManipulationCommand::undo();
    if (!hasParent())
        file()->operationManager()->endMotifsBatchUpdate();
}
