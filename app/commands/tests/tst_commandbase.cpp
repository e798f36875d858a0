// The command base without a service: validity over children, the order in which compound
// commands run their children, one step per push, and the update template's discards.

#include "filemanipulationcommand.h"
#include "group.h"
#include "imodelupdatefilemanipulationcommand.h"
#include "undomanager.h"

#include <QHash>
#include <QTest>
#include <QUndoStack>

namespace {

// Writes its name into a shared log when it runs; runs its children as the base does.
class LoggingCommand : public FileManipulationCommand
{
public:
    // The session is null, so these commands work without a project. A parent takes ownership and
    // appends the command to its children.
    LoggingCommand(QStringList *log, const QString &name, QUndoCommand *parent = nullptr)
        : FileManipulationCommand(nullptr, parent)
        , m_log(log)
        , m_name(name)
    {
    }
    void redo() override
    {
        // Logged before the children run, while undo() logs after them. The undo log is therefore
        // the exact reverse of the redo log.
        m_log->append(QStringLiteral("redo ") + m_name);
        FileManipulationCommand::redo();
    }
    void undo() override
    {
        FileManipulationCommand::undo();
        m_log->append(QStringLiteral("undo ") + m_name);
    }

private:
    // Not owned; it has to exist whenever the command is run or undone.
    QStringList *m_log;
    QString m_name;
};

// An update of groups over a stored table of its own instead of the session.
class GroupUpdate : public IModelUpdateFileManipulationCommand<Group>
{
public:
    GroupUpdate(const Group &group, QHash<int, Group> *stored)
        : IModelUpdateFileManipulationCommand<Group>(group, nullptr)
        , m_stored(stored)
    {
        // Called here and not left to the base constructor: a virtual call from there would not
        // reach findOldModel() of this class, and m_stored would not be set yet.
        init();
    }

protected:
    // A missing id gives a default Group, which the template takes as "not stored" and turns into
    // an invalid command.
    Group findOldModel(const Group &model) const override
    {
        return m_stored->value(model.groupId(), Group());
    }
    // The only writer of the table, so both the new state and the restored old one pass through
    // here.
    void saveModel(const Group &model) override { m_stored->insert(model.groupId(), model); }

private:
    QHash<int, Group> *m_stored;
};

} // namespace

class CommandBaseTest : public QObject
{
    Q_OBJECT

private slots:
    void validityOverChildren();
    void childrenRunInCreationOrderAndBack();
    void pushesAreSeparateSteps();
    void constructorsKeepTheirArguments();
    void updateTemplate_data();
    void updateTemplate();
};

void CommandBaseTest::validityOverChildren()
{
    QStringList log;
    LoggingCommand top(&log, QStringLiteral("top"));
    auto *child = new LoggingCommand(&log, QStringLiteral("child"), &top);
    auto *grandchild = new LoggingCommand(&log, QStringLiteral("grandchild"), child);
    // A plain QUndoCommand has no validity of its own, so the check has to step over it instead of
    // treating it as invalid.
    auto *plain = new QUndoCommand(&top);
    QVERIFY(top.isValid());
    QVERIFY(!top.hasParent());
    QVERIFY(child->hasParent());

    // A plain command below never counts, wherever it stands.
    new QUndoCommand(plain);
    QVERIFY(top.isValid());

    // Set two levels down, the flag shows all the way up: a command is valid only if those below
    // it are.
    grandchild->invalidate();
    QVERIFY(!grandchild->isValid());
    QVERIFY(!child->isValid());
    QVERIFY(!top.isValid());
    // An invalid command before a valid last child still counts.
    new LoggingCommand(&log, QStringLiteral("last"), &top);
    QVERIFY(!top.isValid());
    // Asking for validity runs nothing.
    QVERIFY(log.isEmpty());
}

void CommandBaseTest::childrenRunInCreationOrderAndBack()
{
    QStringList log;
    LoggingCommand top(&log, QStringLiteral("top"));
    auto *first = new LoggingCommand(&log, QStringLiteral("1"), &top);
    new LoggingCommand(&log, QStringLiteral("1.1"), first);
    new LoggingCommand(&log, QStringLiteral("2"), &top);
    // The tree is top with 1 and 2, and 1.1 under 1. Redo goes parent first, then its children in
    // creation order; undo walks the same path backwards.
    top.redo();
    QCOMPARE(log, QStringList({"redo top", "redo 1", "redo 1.1", "redo 2"}));
    log.clear();
    top.undo();
    QCOMPARE(log, QStringList({"undo 2", "undo 1.1", "undo 1", "undo top"}));
}

void CommandBaseTest::pushesAreSeparateSteps()
{
    UndoManager manager(nullptr);
    QStringList log;
    // Two commands with equal content stay two steps. Pushing runs redo() at once, which is why
    // the log already has two lines below.
    QVERIFY(manager.pushIfValidOrDelete(new LoggingCommand(&log, QStringLiteral("a"))));
    QVERIFY(manager.pushIfValidOrDelete(new LoggingCommand(&log, QStringLiteral("a"))));
    QCOMPARE(manager.count(), 2);
    QCOMPARE(manager.index(), 2);
    QCOMPARE(log, QStringList({"redo a", "redo a"}));
    manager.undo();
    // The third line is the one undo; the index drops to 1 while the first step stays done.
    QCOMPARE(log.size(), 3);
    QCOMPARE(manager.index(), 1);
}

void CommandBaseTest::constructorsKeepTheirArguments()
{
    QUndoCommand parent;
    const FileManipulationCommand plain(nullptr);
    // Owned by the parent.
    const auto *withValue = new FileManipulationCommand(QVariant(7), nullptr, &parent);
    const QMap<QString, QVariant> map{{QStringLiteral("title"), QStringLiteral("t")}};
    const FileManipulationCommand withMap(map, nullptr);
    QVERIFY(plain.value().isNull());
    QVERIFY(plain.properties().isEmpty());
    QVERIFY(!plain.hasParent());
    QCOMPARE(withValue->value(), QVariant(7));
    QVERIFY(withValue->hasParent());
    QCOMPARE(parent.childCount(), 1);
    // A map ends up in properties() and a single value in value(); each constructor leaves the
    // other one empty.
    QCOMPARE(withMap.properties(), map);
    QVERIFY(withMap.value().isNull());
}

void CommandBaseTest::updateTemplate_data()
{
    QTest::addColumn<Group>("changed");
    QTest::addColumn<bool>("valid");
    Group hidden(3, QStringLiteral("Reds"));
    hidden.setVisible(true);
    QTest::addRow("new title") << Group(3, QStringLiteral("Blues")) << true;
    QTest::addRow("same title") << Group(3, QStringLiteral("Reds")) << false;
    // The visibility flag is the client's own and never sent.
    QTest::addRow("only the flag that is not sent") << hidden << false;
    // The table in updateTemplate() holds group 3 alone, so id 4 has no old model and the update
    // is dropped.
    QTest::addRow("a group that is not stored") << Group(4, QStringLiteral("Blues")) << false;
}

void CommandBaseTest::updateTemplate()
{
    QFETCH(Group, changed);
    QFETCH(bool, valid);
    // Declared before the command, which keeps a pointer to it.
    QHash<int, Group> stored{{3, Group(3, QStringLiteral("Reds"))}};
    GroupUpdate command(changed, &stored);
    QCOMPARE(command.isValid(), valid);
    if (!valid)
        return;
    // The old model was read while the command was built. Reading it later, after redo(), would
    // give "Blues" and leave undo nothing to restore.
    QCOMPARE(command.oldModel().title(), QStringLiteral("Reds"));
    command.redo();
    QCOMPARE(stored.value(3).title(), QStringLiteral("Blues"));
    command.undo();
    QCOMPARE(stored.value(3).title(), QStringLiteral("Reds"));
    // The update writes through saveModel() itself and adds no child commands.
    QCOMPARE(command.childCount(), 0);
}

// No widgets or windows are involved, so a core application is enough.
QTEST_GUILESS_MAIN(CommandBaseTest)
#include "tst_commandbase.moc"
