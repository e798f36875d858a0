#include "addhighlightcommand.h"

#include "dataaccess.h"
#include "deletehighlightcommand.h"
#include "highlightquery.h"
#include "idmanager.h"
#include "tpjfile.h"

AddHighlightCommand::AddHighlightCommand(const Highlight &highlight, TPJFile *file, bool skipMerge,
                                         QUndoCommand *parent)
    : FileManipulationCommand(file, parent)
    , m_highlight(highlight)
{
    if (!m_highlight.isValid()) {
        invalidate();
        return;
    }
    m_highlight.detach();
    if (!skipMerge)
        mergeIntersections();
    // A discarded coding takes no id.
    if (isValid()) {
        m_highlight.setHighlightId(IdManager::instance()->nextHighlightId());
        m_highlight.setAuthor(currentAuthor());
    }
}

void AddHighlightCommand::mergeIntersections()
{
    const QList<Highlight> stored = file()->dataHelper().queryList<Highlight>(
        HighlightQuery::findBySourceQuestionAndMotif(m_highlight.sourceId(),
                                                     m_highlight.questionId(),
                                                     m_highlight.motifId()));
    // A stored coding of any author that covers the whole range leaves nothing to add.
    for (int i = stored.size() - 1; i >= 0; --i) {
        const Highlight &coding = stored.at(i);
        if (coding.start() <= m_highlight.start() && coding.end() >= m_highlight.end()) {
            invalidate();
            return;
        }
    }

    // The current author's codings that overlap, in the service's order, until a coding of
    // another author or, once one was merged, the first one that does not overlap.
    const QString author = currentAuthor();
    Highlight::Range range(m_highlight.start(), m_highlight.end());
    bool merged = false;
    for (const Highlight &coding : stored) {
        if (coding.author() != author)
            break;
        if (!coding.extendRangeIfOverlapping(range)) {
            if (merged)
                break;
            continue;
        }
        new DeleteHighlightCommand(coding.highlightId(), file(), this);
        merged = true;
    }
    if (merged) {
        m_highlight.setStart(range.first);
        m_highlight.setLength(range.second - range.first);
    }
}

void AddHighlightCommand::redo()
{
    FileManipulationCommand::redo();
    file()->saveHighlight(m_highlight);
}

void AddHighlightCommand::undo()
{
    file()->deleteHighlight(m_highlight);
    FileManipulationCommand::undo();
}
