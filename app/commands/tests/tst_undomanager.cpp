// The undo manager against the real local service, a fresh project per case: macros, the extra
// change signals of its methods, coding by shortcut key, and a macro that outlives its project.

#include "addhighlightcommand.h"
#include "commandfixture.h"
#include "motifshortcutkey.h"
#include "undomanager.h"

#include <QtTest>

#include <functional>

namespace {

// Writes its name into a shared log when it runs.
class LoggingCommand : public FileManipulationCommand
{
public:
    // The null file lets the command run without a project. It keeps a bare pointer to the
    // caller's log and touches it in redo() and undo(), not on destruction, so a log declared
    // after the manager may go out of scope before the manager deletes its commands.
    LoggingCommand(QStringList *log, const QString &name)
        : FileManipulationCommand(nullptr)
        , m_log(log)
        , m_name(name)
    {
    }
    void redo() override { m_log->append(QStringLiteral("redo ") + m_name); }
    void undo() override { m_log->append(QStringLiteral("undo ") + m_name); }

private:
    QStringList *m_log;
    QString m_name;
};

// What every signal case finds stored: a coding of "bob", a memo (as the service gives it back) and
// the key "A" bound to motif 2.
struct Fixture
{
    // Known only once signalCounts() has stored the coding; the delete case needs that id.
    int codingId;
    Memo memo;
};

using Action = std::function<void(UndoManager &, const Fixture &)>;

} // namespace

// Test data columns hold values as QVariant, so addColumn<Action>() and QFETCH rely on this
// registration. The macro has to stand outside any namespace, hence its place below the anonymous
// one.
Q_DECLARE_METATYPE(Action)

class UndoManagerTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void macroRunsAtItsEnd();
    void macroSteps();
    void signalCounts_data();
    void signalCounts();
    void shortcutKeys();
    void projectClosedInsideMacro();

private:
    FreshProjects m_projects;
};

void UndoManagerTest::initTestCase()
{
    QVERIFY(m_projects.start());
}

// Qt Test calls this before each test function and, for signalCounts(), before each data row, so
// what one row stores cannot change the counts of the next.
void UndoManagerTest::init()
{
    QVERIFY(m_projects.openNext());
}

void UndoManagerTest::cleanupTestCase()
{
    TPJFile::instance()->closeAndReset();
}

// Follows one macro through three states: queued without effect on log, stack, signals or project;
// run in push order as one step by endMacro(); and reverted in reverse order by a single undo().
void UndoManagerTest::macroRunsAtItsEnd()
{
    TPJFile *session = TPJFile::instance();
    UndoManager manager(session);
    QStringList log;
    QSignalSpy canUndo(&manager, &UndoManager::canUndoChanged);
    manager.beginMacro(QStringLiteral("Code twice"));
    QVERIFY(manager.pushIfValidOrDelete(new LoggingCommand(&log, QStringLiteral("first"))));
    // Two overlapping codings of one author: the second is prepared before the first ran, so it
    // finds nothing to merge with.
    QVERIFY(manager.pushIfValidOrDelete(new AddHighlightCommand(coding(1, 1, 1, 10, 20), session)));
    QVERIFY(manager.pushIfValidOrDelete(new AddHighlightCommand(coding(1, 1, 1, 15, 25), session)));
    QVERIFY(manager.pushIfValidOrDelete(new LoggingCommand(&log, QStringLiteral("last"))));
    settle();
    QVERIFY(log.isEmpty());
    QCOMPARE(manager.count(), 0);
    // Queuing is silent: pushIfValidOrDelete() emits nothing itself, and the stack has not been
    // touched yet.
    QCOMPARE(canUndo.count(), 0);
    QVERIFY(codingRanges(1, 1, 1).isEmpty());

    manager.endMacro();
    QCOMPARE(log, QStringList({"redo first", "redo last"}));
    // Four queued commands make one step, so count and index are both 1.
    QCOMPARE(manager.count(), 1);
    QCOMPARE(manager.index(), 1);
    QCOMPARE(manager.undoText(), QStringLiteral("Code twice"));
    settle();
    VERIFY_PROJECT_INVARIANT();
    // Had the second coding been merged with the first, a single range from 10 to 25 would stand
    // here.
    QCOMPARE(codingRanges(1, 1, 1), QStringList({"[10,20) ann", "[15,25) ann"}));

    manager.undo();
    // The first two entries are the redo runs checked above; mid(2) leaves those of the undo.
    QCOMPARE(log.mid(2), QStringList({"undo last", "undo first"}));
    QCOMPARE(manager.redoText(), QStringLiteral("Code twice"));
    settle();
    VERIFY_PROJECT_INVARIANT();
    QVERIFY(codingRanges(1, 1, 1).isEmpty());
}

void UndoManagerTest::macroSteps()
{
    UndoManager manager(TPJFile::instance());
    QStringList log;
    // Nothing valid queued: no step.
    manager.beginMacro(QStringLiteral("Nothing"));
    // A default Highlight without a project is rejected, so the queue stays empty and endMacro()
    // returns before it touches the stack.
    QVERIFY(!manager.pushIfValidOrDelete(new AddHighlightCommand(Highlight(), nullptr)));
    manager.endMacro();
    QVERIFY(!manager.isInMacro());
    QCOMPARE(manager.count(), 0);

    // Beginning again only renames the macro.
    manager.beginMacro(QStringLiteral("One"));
    manager.beginMacro(QStringLiteral("Two"));
    manager.pushIfValidOrDelete(new LoggingCommand(&log, QStringLiteral("a")));
    manager.pushIfValidOrDelete(new LoggingCommand(&log, QStringLiteral("b")));
    manager.endMacro();
    manager.beginMacro(QStringLiteral("Three"));
    manager.pushIfValidOrDelete(new LoggingCommand(&log, QStringLiteral("c")));
    manager.endMacro();
    // Outside a macro each push is its own step.
    manager.pushIfValidOrDelete(new LoggingCommand(&log, QStringLiteral("d")));
    manager.pushIfValidOrDelete(new LoggingCommand(&log, QStringLiteral("e")));
    // Two, Three, d and e are the four steps. The undos that follow revert e, d and Three, which
    // leaves Two as the next to undo and Three as the next to redo.
    QCOMPARE(manager.count(), 4);
    manager.undo();
    manager.undo();
    manager.undo();
    QCOMPARE(manager.undoText(), QStringLiteral("Two"));
    QCOMPARE(manager.redoText(), QStringLiteral("Three"));

    // Clearing the stack ends a macro in progress; its queued command never runs.
    int deleted = 0;
    manager.beginMacro(QStringLiteral("Cleared"));
    QVERIFY(manager.pushIfValidOrDelete(
        new Spied<LoggingCommand>(&deleted, &log, QStringLiteral("never"))));
    // The stack now holds four steps, three of them undone, and the manager's queue holds one
    // command; both have to go.
    manager.clearStack();
    QCOMPARE(deleted, 1);
    QVERIFY(!manager.isInMacro());
    QCOMPARE(manager.count(), 0);
    QVERIFY(!manager.canUndo());
    QVERIFY(!manager.canRedo());
    QVERIFY(!log.contains(QStringLiteral("redo never")));
}

// In each row stepFirst pushes one command before the action and undoFirst then undoes it, both
// outside the count. The number in emitted is expected of canUndoChanged and canRedoChanged alike,
// and index is the stack's position after the action.
void UndoManagerTest::signalCounts_data()
{
    QTest::addColumn<bool>("stepFirst");
    QTest::addColumn<bool>("undoFirst");
    QTest::addColumn<Action>("action");
    QTest::addColumn<int>("emitted");
    QTest::addColumn<int>("index");
    const auto add = [](const char *name, const Action &action, int emitted, int index,
                        bool stepFirst = false, bool undoFirst = false) {
        QTest::addRow("%s", name) << stepFirst << undoFirst << action << emitted << index;
    };
    // A push changes the stack's index, which the stack announces once; every method but the
    // listed exceptions adds one more emission of its own.
    add(
        "addHighlight",
        [](UndoManager &m, const Fixture &) { m.addHighlight(coding(1, 1, 1, 10, 20)); }, 2, 1);
    // The range from 32 to 38 lies within the stored one from 30 to 40. Index 0 means that no
    // command reached the stack, which leaves only the manager's own emission.
    add(
        "addHighlight, discarded",
        [](UndoManager &m, const Fixture &) { m.addHighlight(coding(1, 1, 1, 32, 38)); }, 1, 0);
    // Lower-case a finds the binding stored as A. The counts equal those of addHighlight(), to
    // which the method hands the coding.
    add(
        "tryAddHighlightByShortcut",
        [](UndoManager &m, const Fixture &) {
            m.tryAddHighlightByShortcut(coding(1, 1, 1, 10, 20), QStringLiteral("a"));
        },
        2, 1);
    // Without a binding the method returns before addHighlight(), so even the manager's own
    // emission is missing.
    add(
        "tryAddHighlightByShortcut, unbound key",
        [](UndoManager &m, const Fixture &) {
            m.tryAddHighlightByShortcut(coding(1, 1, 1, 10, 20), QStringLiteral("b"));
        },
        0, 0);
    add(
        "deleteHighlight", [](UndoManager &m, const Fixture &f) { m.deleteHighlight(f.codingId); },
        2, 1);
    add(
        "deleteHighlight, unknown id",
        [](UndoManager &m, const Fixture &) { m.deleteHighlight(4711); }, 1, 0);
    add(
        "addMemo",
        [](UndoManager &m, const Fixture &) { m.addMemo(memo(1, 1, 0, 4, QStringLiteral("new"))); },
        2, 1);
    // The copy is detached before it is changed, so the fixture's memo stays as it was stored.
    add(
        "updateMemo",
        [](UndoManager &m, const Fixture &f) {
            Memo changed = f.memo;
            changed.detach();
            changed.setContent(QStringLiteral("changed"));
            m.updateMemo(changed);
        },
        2, 1);
    add(
        "updateMemo, unchanged", [](UndoManager &m, const Fixture &f) { m.updateMemo(f.memo); }, 1,
        0);
    add(
        "deleteMemo", [](UndoManager &m, const Fixture &f) { m.deleteMemo(f.memo.memoId()); }, 2, 1);
    add(
        "deleteMemo, unknown id", [](UndoManager &m, const Fixture &) { m.deleteMemo(4711); }, 1, 0);
    // The prepared step puts the index at 1 and the undo takes it back to 0.
    add(
        "undo", [](UndoManager &m, const Fixture &) { m.undo(); }, 2, 0, true);
    add(
        "undo, empty stack", [](UndoManager &m, const Fixture &) { m.undo(); }, 0, 0);
    // Push and undo leave the index at 0 with one step to redo, which takes it to 1 again.
    add(
        "redo", [](UndoManager &m, const Fixture &) { m.redo(); }, 2, 1, true, true);
    // The pushed step is still applied, so redo() returns at its guard and the index stays at 1.
    add(
        "redo, nothing to redo", [](UndoManager &m, const Fixture &) { m.redo(); }, 0, 1, true);
    // Here the one emission is the stack's; clearStack() adds none of its own.
    add(
        "clearStack", [](UndoManager &m, const Fixture &) { m.clearStack(); }, 1, 0, true);
}

void UndoManagerTest::signalCounts()
{
    QFETCH(bool, stepFirst);
    QFETCH(bool, undoFirst);
    QFETCH(Action, action);
    QFETCH(int, emitted);
    QFETCH(int, index);
    TPJFile *session = TPJFile::instance();
    QVERIFY(session->saveMotifShortcutKey(MotifShortcutKey(QStringLiteral("A"), 2, "ann")));
    const Fixture fixture{storeCodings({coding(1, 1, 1, 30, 40, "bob")}).first().highlightId(),
                          session->memo(
                              storeMemo(memo(1, 1, 3, 9, QStringLiteral("note"))).memoId())};
    UndoManager manager(session);
    QStringList log;
    if (stepFirst)
        manager.pushIfValidOrDelete(new LoggingCommand(&log, QStringLiteral("step")));
    if (undoFirst)
        manager.undo();
    // The spies start after the preparing push and undo. Created earlier, they would count 5
    // instead of 2 in the redo row: one for the push, two for the undo and two for the redo.
    QSignalSpy canUndo(&manager, &UndoManager::canUndoChanged);
    QSignalSpy canRedo(&manager, &UndoManager::canRedoChanged);
    action(manager, fixture);
    QCOMPARE(canUndo.count(), emitted);
    QCOMPARE(canRedo.count(), emitted);
    QCOMPARE(manager.index(), index);
    settle();
    VERIFY_PROJECT_INVARIANT();
}

void UndoManagerTest::shortcutKeys()
{
    TPJFile *session = TPJFile::instance();
    QVERIFY(session->saveMotifShortcutKey(MotifShortcutKey(QStringLiteral("A"), 2, "ann")));
    UndoManager manager(session);
    const Highlight dropped = coding(1, 1, 1, 10, 20);
    manager.tryAddHighlightByShortcut(dropped, QStringLiteral("a"));
    // B has no binding, so this call leaves no step and the count stays at 1.
    manager.tryAddHighlightByShortcut(coding(1, 1, 1, 30, 40), QStringLiteral("B"));
    // The caller's value keeps its motif.
    QCOMPARE(dropped.motifId(), 1);
    QCOMPARE(manager.count(), 1);
    settle();
    VERIFY_PROJECT_INVARIANT();
    // The motif is the first argument of coding() and codingRanges(): the coding was handed in for
    // motif 1 and is stored under motif 2, taken from the binding.
    QCOMPARE(codingRanges(2, 1, 1), QStringList{"[10,20) ann"});
    QVERIFY(codingRanges(1, 1, 1).isEmpty());
}

void UndoManagerTest::projectClosedInsideMacro()
{
    TPJFile *session = TPJFile::instance();
    UndoManager manager(session);
    QStringList log;
    int deleted = 0;
    manager.beginMacro(QStringLiteral("Across projects"));
    QVERIFY(manager.pushIfValidOrDelete(
        new Spied<LoggingCommand>(&deleted, &log, QStringLiteral("queued"))));
    // Inside the macro this only queues the coding, so two commands are waiting when the project
    // changes. Only the spied one is counted in deleted.
    manager.addHighlight(coding(1, 1, 1, 10, 20));
    // Kept so that the first project can be opened again at the end.
    const QString first = session->fileName();

    QVERIFY(m_projects.openNext());
    QCOMPARE(deleted, 1);
    QVERIFY(!manager.isInMacro());
    // The project change has already ended the macro, so this finds an empty queue and must not
    // add a step.
    manager.endMacro();
    QVERIFY(log.isEmpty());
    QCOMPARE(manager.count(), 0);
    settle();
    VERIFY_PROJECT_INVARIANT();
    QVERIFY(storedState().isEmpty());

    // Nor did the first project get the coding.
    QVERIFY(session->openProject(QJsonObject{{QStringLiteral("name"), first}}, false, QString(),
                                 false, true));
    settle();
    QVERIFY(storedState().isEmpty());
}

QTEST_MAIN(UndoManagerTest)
#include "tst_undomanager.moc"
