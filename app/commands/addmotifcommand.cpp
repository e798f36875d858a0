/*
 * Completes a motif at construction, from separate values or from a copy, so that redo and undo
 * work on one unchanging record. Both constructors end in stamp(), which also decides whether the
 * command stays valid.
 */
#include "addmotifcommand.h"

#include "idmanager.h"
#include "tpjfile.h"

#include <QStringList>

namespace {

const QList<QColor> &palette()
{
    static const QList<QColor> colors = [] {
        QList<QColor> list;
        for (const char *name : {"#E1E120", "#81E120", "#2081E1", "#8120E1", "#E120E1", "#E12081",
                                 "#E12020", "#E18120"})
            list.append(QColor(QLatin1String(name)));
        return list;
    }();
    return colors;
}

} // namespace

QColor AddMotifCommand::paletteColor(int listedMotifs)
{
    // The remainder wraps around the eight colours: 3 listed motifs give index 3, 8 give 0 again
    // and 10 give 2. A negative count is raised to 0 first, since its remainder could be a
    // negative index.
    return palette().at(qMax(0, listedMotifs) % palette().size());
}

AddMotifCommand::AddMotifCommand(int parentMotifId, const QString &title, int x, int y,
                                 TPJFile *file, QUndoCommand *parent)
    : FileManipulationCommand(file, parent)
{
    // Any parent id of 0 or below becomes -1, so this constructor stores top level in one form.
    m_motif.setParentMotifId(parentMotifId > 0 ? parentMotifId : -1);
    m_motif.setTitle(title);
    m_motif.setColor(paletteColor(file->getMotifModel()->rowCount()));
    m_motif.setMotifId(IdManager::instance()->nextMotifId());
    m_motif.setX(x);
    m_motif.setY(y);
    stamp();
}

AddMotifCommand::AddMotifCommand(const Motif &motif, TPJFile *file, QUndoCommand *parent)
    : FileManipulationCommand(file, parent)
    , m_motif(motif)
{
    if (m_motif.motifId() <= 0)
        m_motif.setMotifId(IdManager::instance()->nextMotifId());
    if (!m_motif.color().isValid())
        m_motif.setColor(paletteColor(file->getMotifModel()->rowCount()));
    // Has to follow the id assignment, because stamp() invalidates the command when the id is not
    // above 0.
    stamp();
}

void AddMotifCommand::stamp()
{
    m_motif.setAuthor(currentAuthor());
    m_motif.setTimestamp(currentTimestamp());
    // The service could not be asked for an id: a motif without one cannot be stored.
    if (m_motif.motifId() <= 0)
        invalidate();
}

void AddMotifCommand::redo()
{
    file()->saveMotif(m_motif);
}

void AddMotifCommand::undo()
{
    file()->deleteMotif(m_motif);
}
