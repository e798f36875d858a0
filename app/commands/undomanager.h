#pragma once

#include <QObject>
#include <QString>

class QUndoStack;
class TPJFile;

// The one entry point through which the interface changes the coded material: it builds the
// undoable commands and keeps them on one undo stack.
class UndoManager : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool canUndo READ canUndo NOTIFY canUndoChanged)
    Q_PROPERTY(bool canRedo READ canRedo NOTIFY canRedoChanged)
    Q_PROPERTY(QString undoText READ undoText NOTIFY undoTextChanged)
    Q_PROPERTY(QString redoText READ redoText NOTIFY redoTextChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    Q_PROPERTY(int index READ index NOTIFY indexChanged)

public:
    explicit UndoManager(TPJFile *file, QObject *parent = nullptr);

    bool canUndo() const;
    bool canRedo() const;
    QString undoText() const;
    QString redoText() const;
    int count() const;
    int index() const;

    TPJFile *file() const { return m_file; }
    // The stack itself, for the operations that push commands.
    QUndoStack *stack() const { return m_stack; }

    // Deletes every command on the stack: nothing is left to undo or redo.
    Q_INVOKABLE void clearStack();

signals:
    void canUndoChanged();
    void canRedoChanged();
    void undoTextChanged();
    void redoTextChanged();
    void countChanged();
    void indexChanged();

public slots:
    void redo();
    void undo();

private:
    TPJFile *m_file;
    QUndoStack *m_stack;
};
