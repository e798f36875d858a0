/*
 * Tests how the undo manager passes on its QUndoStack when it has no project, and the author name
 * that file commands share. Two tests build a manager on a null file; the first of them pushes
 * plain QUndoCommands straight into stack(), past pushIfValidOrDelete(), which takes file commands
 * only. A log and signal spies show what ran and what was announced. The author test uses static
 * functions and needs no manager.
 */
#include "filemanipulationcommand.h"
#include "undomanager.h"

#include <QSignalSpy>
#include <QTest>
#include <QUndoStack>

namespace {

// Counts its own redo and undo runs in a shared log.
class CountingCommand : public QUndoCommand
{
public:
    explicit CountingCommand(QStringList *log, const QString &name)
        : m_log(log)
        , m_name(name)
    {
    }
    void redo() override { m_log->append(QStringLiteral("redo ") + m_name); }
    void undo() override { m_log->append(QStringLiteral("undo ") + m_name); }

private:
    QStringList *m_log;
    QString m_name;
};

} // namespace

class UndoStackTest : public QObject
{
    Q_OBJECT

private slots:
    void undoRedoAndClear();
    void undoOnEmptyStackEmitsNothing();
    void currentAuthorIsProcessWide();
};

void UndoStackTest::undoRedoAndClear()
{
    UndoManager manager(nullptr);
    QStringList log;
    QSignalSpy canUndo(&manager, &UndoManager::canUndoChanged);
    QSignalSpy count(&manager, &UndoManager::countChanged);
    QSignalSpy index(&manager, &UndoManager::indexChanged);

    // push() runs redo() at once, which gives the log its first two entries.
    manager.stack()->push(new CountingCommand(&log, QStringLiteral("a")));
    manager.stack()->push(new CountingCommand(&log, QStringLiteral("b")));
    QCOMPARE(manager.count(), 2);
    QCOMPARE(manager.index(), 2);
    // Both manager signals hang on the stack's indexChanged, so two pushes give two of each.
    QCOMPARE(count.count(), 2);
    QCOMPARE(index.count(), 2);
    QVERIFY(manager.canUndo());
    QVERIFY(!manager.canRedo());

    manager.undo();
    QCOMPARE(manager.index(), 1);
    QVERIFY(manager.canRedo());
    // The command now next to undo was built without a text.
    QVERIFY(manager.undoText().isEmpty());
    manager.redo();
    QCOMPARE(log, QStringList({"redo a", "redo b", "undo b", "redo b"}));

    // Forgets the emissions so far, so that the last check sees the clearing alone.
    canUndo.clear();
    manager.clearStack();
    QCOMPARE(manager.count(), 0);
    QCOMPARE(manager.index(), 0);
    QVERIFY(!manager.canUndo());
    QVERIFY(!manager.canRedo());
    QVERIFY(canUndo.count() >= 1);
}

void UndoStackTest::undoOnEmptyStackEmitsNothing()
{
    UndoManager manager(nullptr);
    QSignalSpy canUndo(&manager, &UndoManager::canUndoChanged);
    QSignalSpy canRedo(&manager, &UndoManager::canRedoChanged);
    QSignalSpy index(&manager, &UndoManager::indexChanged);
    manager.undo();
    manager.redo();
    // The guards in undo() and redo() return before the manager's own signals.
    QCOMPARE(canUndo.count() + canRedo.count() + index.count(), 0);
}

void UndoStackTest::currentAuthorIsProcessWide()
{
    QVERIFY(FileManipulationCommand::currentAuthor().isEmpty());
    FileManipulationCommand::setCurrentAuthor(QStringLiteral("Ada"));
    QCOMPARE(FileManipulationCommand::currentAuthor(), QStringLiteral("Ada"));
    // Static state outlives the test, so it is put back.
    FileManipulationCommand::setCurrentAuthor(QString());
    QVERIFY(FileManipulationCommand::currentAuthor().isEmpty());
}

QTEST_GUILESS_MAIN(UndoStackTest)
#include "tst_undostack.moc"
