#include "undomanager.h"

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

void UndoManager::clearStack()
{
    m_stack->clear();
}

void UndoManager::redo()
{
    if (!m_stack->canRedo())
        return;
    m_stack->redo();
    emit canUndoChanged();
    emit canRedoChanged();
}

void UndoManager::undo()
{
    if (!m_stack->canUndo())
        return;
    m_stack->undo();
    emit canUndoChanged();
    emit canRedoChanged();
}
