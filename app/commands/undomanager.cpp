#include "undomanager.h"

#include "addhighlightcommand.h"
#include "addmemocommand.h"
#include "deletehighlightcommand.h"
#include "deletememocommand.h"
#include "filemanipulationcommand.h"
#include "motifshortcutkeymodel.h"
#include "tpjfile.h"
#include "updatememocommand.h"

#include <QDebug>
#include <QUndoStack>

UndoManager::UndoManager(TPJFile *file, QObject *parent)
    : QObject(parent)
    , m_file(file)
    , m_stack(new QUndoStack(this))
{
    connect(m_stack, &QUndoStack::canUndoChanged, this, &UndoManager::canUndoChanged);
    connect(m_stack, &QUndoStack::canRedoChanged, this, &UndoManager::canRedoChanged);
    connect(m_stack, &QUndoStack::undoTextChanged, this, &UndoManager::undoTextChanged);
    connect(m_stack, &QUndoStack::redoTextChanged, this, &UndoManager::redoTextChanged);
    connect(m_stack, &QUndoStack::indexChanged, this, &UndoManager::countChanged);
    connect(m_stack, &QUndoStack::indexChanged, this, &UndoManager::indexChanged);
    // A macro begun in one project never writes into the next.
    if (m_file) {
        connect(m_file, &TPJFile::fileOpened, this, &UndoManager::dropMacro);
        connect(m_file, &TPJFile::fileClosed, this, &UndoManager::dropMacro);
    }
}

UndoManager::~UndoManager()
{
    qDeleteAll(m_pending);
}

bool UndoManager::canUndo() const
{
    return m_stack->canUndo();
}

bool UndoManager::canRedo() const
{
    return m_stack->canRedo();
}

QString UndoManager::undoText() const
{
    return m_stack->undoText();
}

QString UndoManager::redoText() const
{
    return m_stack->redoText();
}

int UndoManager::count() const
{
    return m_stack->count();
}

int UndoManager::index() const
{
    return m_stack->index();
}

bool UndoManager::pushIfValidOrDelete(FileManipulationCommand *command)
{
    if (!command)
        return false;
    if (!command->isValid()) {
        delete command;
        return false;
    }
    if (m_inMacro)
        m_pending.append(command);
    else
        m_stack->push(command);
    return true;
}

void UndoManager::beginMacro(const QString &text)
{
    m_macroText = text;
    m_inMacro = true;
}

void UndoManager::endMacro()
{
    m_inMacro = false;
    if (m_pending.isEmpty()) {
        qDebug() << "No pending commands. Ignoring macro:" << m_macroText;
        return;
    }
    const QList<FileManipulationCommand *> pending = m_pending;
    m_pending.clear();
    m_stack->beginMacro(m_macroText);
    for (FileManipulationCommand *command : pending)
        m_stack->push(command);
    m_stack->endMacro();
}

void UndoManager::dropMacro()
{
    m_inMacro = false;
    qDeleteAll(m_pending);
    m_pending.clear();
}

void UndoManager::emitUndoRedoChanged()
{
    emit canUndoChanged();
    emit canRedoChanged();
}

void UndoManager::addHighlight(const Highlight &highlight)
{
    pushIfValidOrDelete(new AddHighlightCommand(highlight, m_file, false));
    emitUndoRedoChanged();
}

void UndoManager::tryAddHighlightByShortcut(const Highlight &highlight, const QString &shortcutKey)
{
    const MotifShortcutKey binding = m_file->getMotifShortcutKeyModel()->findItemWithId(
        shortcutKey.toUpper());
    if (!binding.isValid())
        return;
    Highlight coding(highlight);
    coding.detach();
    coding.setMotifId(binding.motifId());
    addHighlight(coding);
}

void UndoManager::deleteHighlight(int id)
{
    pushIfValidOrDelete(new DeleteHighlightCommand(id, m_file));
    emitUndoRedoChanged();
}

void UndoManager::addMemo(const Memo &memo)
{
    pushIfValidOrDelete(new AddMemoCommand(memo, m_file, false));
    emitUndoRedoChanged();
}

void UndoManager::updateMemo(const Memo &memo)
{
    pushIfValidOrDelete(new UpdateMemoCommand(memo, m_file));
    emitUndoRedoChanged();
}

void UndoManager::deleteMemo(int id)
{
    pushIfValidOrDelete(new DeleteMemoCommand(id, m_file));
    emitUndoRedoChanged();
}

void UndoManager::clearStack()
{
    dropMacro();
    m_stack->clear();
}

void UndoManager::redo()
{
    if (!m_stack->canRedo())
        return;
    m_stack->redo();
    emitUndoRedoChanged();
}

void UndoManager::undo()
{
    if (!m_stack->canUndo())
        return;
    m_stack->undo();
    emitUndoRedoChanged();
}
