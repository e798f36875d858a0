// The group, motif-group and shortcut-key commands and their undo manager methods, against the
// real local service on a fresh project per case (three motifs): one round trip of every command
// with the rows of groups, links and keys compared whole, and what must never reach the stack.

#include "addgroupcommand.h"
#include "addmotifgroupcommand.h"
#include "addmotifshortcutkeycommand.h"
#include "commandfixture.h"
#include "deletegroupcommand.h"
#include "deletemotifgroupcommand.h"
#include "deletemotifshortcutkeycommand.h"
#include "groupmodel.h"
#include "motifgroupmodel.h"
#include "motifshortcutkeymodel.h"
#include "roundtrip.h"
#include "undomanager.h"
#include "updategroupcommand.h"
#include "updatemotifshortcutkeycommand.h"

#include <QSet>
#include <QtTest>

#include <functional>

namespace {

using CommandMaker = std::function<FileManipulationCommand *(TPJFile *, const QList<int> &)>;
// Checks the stored rows after the command ran; what is wrong, or empty.
using DoneCheck = std::function<QString(const QList<int> &)>;

// Every stored group, link and key binding with the fields that are sent, sorted.
QStringList groupState()
{
    // Read through the data helper and not from the models, so the comparison is about what is
    // stored.
    DataHelper &service = TPJFile::instance()->dataHelper();
    QStringList rows;
    for (const Group &group : service.findAll<Group>())
        rows.append(QStringLiteral("group %1 %2").arg(group.groupId()).arg(group.title()));
    for (const MotifGroup &link : service.findAll<MotifGroup>())
        rows.append(QStringLiteral("link %1: motif %2 in group %3")
                        .arg(link.id())
                        .arg(link.motifId())
                        .arg(link.groupId()));
    for (const MotifShortcutKey &key : service.findAll<MotifShortcutKey>())
        rows.append(QStringLiteral("key %1 -> %2").arg(key.shortcutKey()).arg(key.motifId()));
    // Sorting makes two states equal when they hold the same rows, whatever order the rows were
    // returned in; an undo may put a row back at another place.
    rows.sort();
    return rows;
}

// Where the group rows' counts differ from the links, or a link or binding names a group or
// motif that the project does not hold.
QStringList groupBreaches()
{
    // Works on the session's models, unlike groupState(). The ids of motifs and groups are
    // collected first, since the links and keys are checked against them.
    TPJFile *session = TPJFile::instance();
    QStringList breaches;
    QSet<int> motifs;
    for (const Motif &motif : session->getMotifModel()->items())
        motifs.insert(motif.motifId());
    QSet<int> groups;
    QHash<int, int> links;
    GroupModel *groupModel = session->getGroupModel();
    for (const Group &group : groupModel->items())
        groups.insert(group.groupId());
    for (const MotifGroup &link : session->getMotifGroupModel()->items()) {
        // A missing entry starts at 0, so the first link of a group makes its count 1. Links with
        // a missing group or motif are counted as well as reported.
        ++links[link.groupId()];
        if (!groups.contains(link.groupId()) || !motifs.contains(link.motifId()))
            breaches.append(QStringLiteral("link %1 names group %2, motif %3")
                                .arg(link.id())
                                .arg(link.groupId())
                                .arg(link.motifId()));
    }
    for (int row = 0; row < groupModel->rowCount(); ++row) {
        const QModelIndex index = groupModel->index(row);
        const int id = groupModel->get(row).groupId();
        const int count = index.data(GroupModel::ASSOCIATED_MOTIFS_COUNT_ROLE()).toInt();
        // A group without links has no entry in the hash, and value() then gives 0, which is what
        // its row must show.
        if (count != links.value(id))
            breaches.append(QStringLiteral("group %1 counts %2 of %3 links")
                                .arg(id)
                                .arg(count)
                                .arg(links.value(id)));
    }
    for (const MotifShortcutKey &key : session->getMotifShortcutKeyModel()->items()) {
        if (!motifs.contains(key.motifId()))
            breaches.append(
                QStringLiteral("key %1 names motif %2").arg(key.shortcutKey()).arg(key.motifId()));
    }
    return breaches;
}

Group storeGroup(int id, const QString &title)
{
    // Saved through the session without a command, so the group is part of the starting state and
    // adds no undo step. It is settled before the caller builds a command on it.
    const Group group(id, title);
    TPJFile::instance()->saveGroup(group);
    settle();
    return group;
}

MotifGroup storeLink(int groupId, int motifId)
{
    // The constructor takes the link id, then the group, then the motif. The id is drawn here and
    // returned with the link, so a caller can name exactly this link when it removes it.
    const MotifGroup link(IdManager::instance()->nextMotifGroupId(), groupId, motifId);
    TPJFile::instance()->saveMotifGroup(link);
    settle();
    return link;
}

void bind(const QString &key, int motifId)
{
    // Returns without settling, unlike the two helpers above; the makers build their command on
    // the binding straight away.
    TPJFile::instance()->saveMotifShortcutKey(MotifShortcutKey(key, motifId, QString()));
}

// The keys bound to the motif, in row order.
QString keysOf(int motifId)
{
    QStringList keys;
    for (const MotifShortcutKey &key :
         TPJFile::instance()->getMotifShortcutKeyModel()->shortcutsForMotif(motifId))
        keys.append(key.shortcutKey());
    // A motif without keys gives an empty string; the keys 1 and C give "1 C".
    return keys.join(QLatin1Char(' '));
}

int countOf(int groupId)
{
    // Counts in the link model and not through the group row's count role, so it can also be asked
    // while a group row is just being inserted.
    return TPJFile::instance()->getMotifGroupModel()->numberOfMotifsAssociated(groupId);
}

QString expect(const QString &what, const QVariant &actual, const QVariant &expected)
{
    // An empty result means equal, so checks can be chained by returning the first text that is
    // not empty. With "links", 2 and 1 it gives "links: 2, expected 1".
    return actual == expected ? QString()
                              : QStringLiteral("%1: %2, expected %3")
                                    .arg(what, actual.toString(), expected.toString());
}

} // namespace

// Needed for the types to serve as test data columns. The macro has to stand in the global
// namespace, hence after the unnamed one is closed.
Q_DECLARE_METATYPE(CommandMaker)
Q_DECLARE_METATYPE(DoneCheck)

class GroupCommandsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void roundTrip_data();
    void roundTrip();
    void discarded_data();
    void discarded();
    void groupDeletedLinksFirst();
    void renameAfterDelete();
    void linkMethods();
    void shortcutMethods();

private:
    void checkInvariant();

    FreshProjects m_projects;
    // Ids of the open project's motifs in model order, handed to the makers and checks; init()
    // fills it again for each case.
    QList<int> m_motifs;
};

void GroupCommandsTest::initTestCase()
{
    QVERIFY(m_projects.start());
}

void GroupCommandsTest::init()
{
    // Qt Test calls init() before each test function and before each data row, so a case never
    // sees the groups, links or keys of the one before.
    QVERIFY(m_projects.openNext());
    // One test object serves all cases, so the ids of the previous project have to go first.
    m_motifs.clear();
    for (const Motif &motif : TPJFile::instance()->getMotifModel()->items())
        m_motifs.append(motif.motifId());
    // The cases use first(), last() and at(1) as three different motifs, which holds only with
    // this size.
    QCOMPARE(m_motifs.size(), 3);
    checkInvariant();
}

void GroupCommandsTest::cleanupTestCase()
{
    TPJFile::instance()->closeAndReset();
}

void GroupCommandsTest::checkInvariant()
{
    // Both lists are joined, so that one failure shows the breaches of the project and those of
    // the groups together.
    checkNoBreaches(projectInvariantBreaches() + groupBreaches());
}

void GroupCommandsTest::roundTrip_data()
{
    // The table only stores the makers. They run later in roundTrip(), when init() has opened the
    // project, and may therefore store rows of their own first.
    QTest::addColumn<CommandMaker>("make");
    QTest::addColumn<DoneCheck>("done");

    QTest::addRow("group added") << CommandMaker([](TPJFile *file, const QList<int> &) {
        return new AddGroupCommand(Group(7, QStringLiteral("Feelings")), file);
    }) << DoneCheck([](const QList<int> &) {
        return expect("title", TPJFile::instance()->getGroupModel()->findItemWithId(7).title(),
                      "Feelings");
    });
    QTest::addRow("group of three motifs deleted")
        << CommandMaker([](TPJFile *file, const QList<int> &motifs) {
               storeGroup(5, QStringLiteral("Places"));
               storeGroup(6, QStringLiteral("Other"));
               for (int motif : motifs)
                   storeLink(5, motif);
               // The second group shares a motif with the first, so the check can tell that
               // deleting group 5 takes its own links and not the other links of that motif.
               storeLink(6, motifs.first());
               auto *command = new DeleteGroupCommand(5, file);
               // A lambda that returns a value cannot use QVERIFY. A wrong number of children, one
               // being due for each link, is turned into an invalid command instead, which makes
               // the checked push in roundTrip() fail.
               if (command->childCount() != 3)
                   command->invalidate();
               return command;
           })
        << DoneCheck([](const QList<int> &) {
               const QString links = expect("links of 5", countOf(5), 0);
               return links.isEmpty() ? expect("links of 6", countOf(6), 1) : links;
           });
    QTest::addRow("empty group deleted") << CommandMaker([](TPJFile *file, const QList<int> &) {
        storeGroup(5, QStringLiteral("Places"));
        auto *command = new DeleteGroupCommand(5, file);
        // Without links there is nothing to remove before the group, so the command must have no
        // children.
        if (command->childCount() != 0)
            command->invalidate();
        return command;
    }) << DoneCheck([](const QList<int> &) {
        return expect("row", TPJFile::instance()->getGroupModel()->findIndexOfItemWithId(5), -1);
    });
    QTest::addRow("group renamed") << CommandMaker([](TPJFile *file, const QList<int> &motifs) {
        storeGroup(5, QStringLiteral("Places"));
        // The link is there to show that renaming the group leaves its motifs in place; the check
        // counts it.
        storeLink(5, motifs.first());
        return new UpdateGroupCommand(Group(5, QStringLiteral("Spaces")), file);
    }) << DoneCheck([](const QList<int> &) {
        const QString title
            = expect("title", TPJFile::instance()->getGroupModel()->findItemWithId(5).title(),
                     "Spaces");
        return title.isEmpty() ? expect("links", countOf(5), 1) : title;
    });
    QTest::addRow("motif put into a group, new id") << CommandMaker(
        [](TPJFile *file, const QList<int> &motifs) {
            storeGroup(5, QStringLiteral("Places"));
            // The id 0 leaves the choice of a link id to the command, and the check wants one
            // above 0.
            return new AddMotifGroupCommand(MotifGroup(0, 5, motifs.last()), file);
        }) << DoneCheck([](const QList<int> &motifs) {
        // The lookup takes the motif before the group, the reverse of the MotifGroup constructor;
        // both are plain ints, so the compiler would not notice a swap.
        const MotifGroup link = TPJFile::instance()->getMotifGroupModel()->find(motifs.last(), 5);
        return link.id() > 0 ? expect("links", countOf(5), 1) : QStringLiteral("no link");
    });
    QTest::addRow("motif taken out of a group")
        << CommandMaker([](TPJFile *file, const QList<int> &motifs) {
               storeGroup(5, QStringLiteral("Places"));
               storeLink(5, motifs.first());
               // Two motifs are in the group and only the second link is removed. The check then
               // finds one link left and the first motif still in one group.
               const MotifGroup link = storeLink(5, motifs.last());
               return new DeleteMotifGroupCommand(link, file);
           })
        << DoneCheck([](const QList<int> &motifs) {
               const QString left = expect("links", countOf(5), 1);
               return left.isEmpty() ? expect("motif",
                                              TPJFile::instance()
                                                  ->getMotifGroupModel()
                                                  ->associatedGroups(motifs.first())
                                                  .size(),
                                              1)
                                     : left;
           });
    QTest::addRow("key bound") << CommandMaker([](TPJFile *file, const QList<int> &motifs) {
        // The generated project binds 1, 2 and 3, so 7 is free and this is a new binding.
        return new AddMotifShortcutKeyCommand(QStringLiteral("7"), motifs.at(1), file);
    }) << DoneCheck([](const QList<int> &motifs) {
        const MotifShortcutKey key
            = TPJFile::instance()->getMotifShortcutKeyModel()->findItemWithId("7");
        const QString motif = expect("motif", key.motifId(), motifs.at(1));
        // The maker passes no author, yet the stored binding must carry one.
        return motif.isEmpty() ? expect("author", key.author(), "ann") : motif;
    });
    QTest::addRow("key bound to another motif") << CommandMaker(
        [](TPJFile *file, const QList<int> &motifs) {
            bind(QStringLiteral("A"), motifs.first());
            return new UpdateMotifShortcutKeyCommand(MotifShortcutKey(QStringLiteral("A"),
                                                                      motifs.last(), QString()),
                                                     file);
        }) << DoneCheck([](const QList<int> &motifs) {
        return expect("motif",
                      TPJFile::instance()->getMotifShortcutKeyModel()->findItemWithId("A").motifId(),
                      motifs.last());
    });
    QTest::addRow("key unbound") << CommandMaker([](TPJFile *file, const QList<int> &motifs) {
        // Two keys on one motif, of which one is removed: the check expects the project's own key
        // 1 and C to remain.
        bind(QStringLiteral("B"), motifs.first());
        bind(QStringLiteral("C"), motifs.first());
        return new DeleteMotifShortcutKeyCommand(QStringLiteral("B"), file);
    }) << DoneCheck([](const QList<int> &motifs) {
        return expect("keys", keysOf(motifs.first()), "1 C");
    });
}

void GroupCommandsTest::roundTrip()
{
    QFETCH(CommandMaker, make);
    QFETCH(DoneCheck, done);
    TPJFile *session = TPJFile::instance();
    UndoManager manager(session);
    // The maker runs before the round trip starts, so the rows it stores belong to the state that
    // undo has to return to.
    FileManipulationCommand *command = make(session, m_motifs);
    // The command is pushed inside a callback, so the check decides when it runs. The other
    // callbacks read the stored rows, run the case's own check and test the invariant.
    checkRoundTrip(manager,
                   {[&] { QVERIFY(manager.pushIfValidOrDelete(command)); }, groupState,
                    [&] { return done(m_motifs); }, [this](bool) { checkInvariant(); }, true});
}

void GroupCommandsTest::discarded_data()
{
    QTest::addColumn<CommandMaker>("make");
    QTest::addRow("group without title") << CommandMaker([](TPJFile *file, const QList<int> &) {
        return new AddGroupCommand(Group(7, QString()), file);
    });
    QTest::addRow("group without id") << CommandMaker([](TPJFile *file, const QList<int> &) {
        return new AddGroupCommand(Group(0, QStringLiteral("G")), file);
    });
    QTest::addRow("group not listed") << CommandMaker(
        [](TPJFile *file, const QList<int> &) { return new DeleteGroupCommand(4711, file); });
    QTest::addRow("renamed to its name") << CommandMaker([](TPJFile *file, const QList<int> &) {
        Group group = storeGroup(5, QStringLiteral("Places"));
        // The visibility differs but the title does not, and such a change must not become an undo
        // step.
        group.setVisible(false);
        return new UpdateGroupCommand(group, file);
    });
    QTest::addRow("renamed to nothing") << CommandMaker([](TPJFile *file, const QList<int> &) {
        storeGroup(5, QStringLiteral("Places"));
        return new UpdateGroupCommand(Group(5, QString()), file);
    });
    QTest::addRow("rename of a group not listed")
        << CommandMaker([](TPJFile *file, const QList<int> &) {
               return new UpdateGroupCommand(Group(4711, QStringLiteral("X")), file);
           });
    QTest::addRow("link without group")
        << CommandMaker([](TPJFile *file, const QList<int> &motifs) {
               return new AddMotifGroupCommand(MotifGroup(0, 0, motifs.first()), file);
           });
    QTest::addRow("link without motif") << CommandMaker([](TPJFile *file, const QList<int> &) {
        // The group exists, so the missing motif is the only reason to discard the command.
        storeGroup(5, QStringLiteral("Places"));
        return new AddMotifGroupCommand(MotifGroup(0, 5, 0), file);
    });
    QTest::addRow("removal of a link without motif")
        << CommandMaker([](TPJFile *file, const QList<int> &) {
               return new DeleteMotifGroupCommand(MotifGroup(9, 5, -1), file);
           });
    QTest::addRow("key of a motif not held") << CommandMaker([](TPJFile *file, const QList<int> &) {
        return new AddMotifShortcutKeyCommand(QStringLiteral("A"), 4711, file);
    });
    QTest::addRow("empty key") << CommandMaker([](TPJFile *file, const QList<int> &motifs) {
        return new AddMotifShortcutKeyCommand(QString(), motifs.first(), file);
    });
    QTest::addRow("unbound key") << CommandMaker([](TPJFile *file, const QList<int> &) {
        // Q is not among the keys of the generated project and is not bound by this case.
        return new DeleteMotifShortcutKeyCommand(QStringLiteral("Q"), file);
    });
    QTest::addRow("key bound to its motif again")
        << CommandMaker([](TPJFile *file, const QList<int> &motifs) {
               bind(QStringLiteral("A"), motifs.first());
               // The author differs, but the key already belongs to this motif; that alone must
               // not make a step.
               return new UpdateMotifShortcutKeyCommand(MotifShortcutKey(QStringLiteral("A"),
                                                                         motifs.first(),
                                                                         QStringLiteral("bob")),
                                                        file);
           });
    QTest::addRow("rebinding of an unbound key")
        << CommandMaker([](TPJFile *file, const QList<int> &motifs) {
               // Nothing binds A here, and an update is valid only for a key that is already
               // bound. With a bound key, the round trip "key bound to another motif" expects it
               // to work.
               return new UpdateMotifShortcutKeyCommand(MotifShortcutKey(QStringLiteral("A"),
                                                                         motifs.first(), QString()),
                                                        file);
           });
}

void GroupCommandsTest::discarded()
{
    QFETCH(CommandMaker, make);
    TPJFile *session = TPJFile::instance();
    UndoManager manager(session);
    // The maker is an argument and so finishes before the check begins; the rows it stores are not
    // mistaken for changes made by the command.
    checkDiscarded(manager, make(session, m_motifs), groupState, [this] { checkInvariant(); });
}

// The links go before their group and come back after it, as the service sees the writes.
void GroupCommandsTest::groupDeletedLinksFirst()
{
    TPJFile *session = TPJFile::instance();
    storeGroup(5, QStringLiteral("Places"));
    for (int motif : m_motifs)
        storeLink(5, motif);
    GroupModel *groups = session->getGroupModel();
    // Declared before scope and therefore destroyed after it, so the slots that append here are
    // disconnected while the list still exists.
    QStringList order;
    // The connections end with the test.
    QObject scope;
    connect(session->getMotifGroupModel(), &QAbstractItemModel::rowsRemoved, &scope,
            [&] { order.append(QStringLiteral("link-")); });
    connect(session->getMotifGroupModel(), &QAbstractItemModel::rowsInserted, &scope,
            [&] { order.append(QStringLiteral("link+")); });
    connect(groups, &QAbstractItemModel::rowsRemoved, &scope,
            [&] { order.append(QStringLiteral("group-")); });
    // Records how many links the model holds when the group row arrives. The 0 expected after undo
    // proves that the group is back before the first of its links.
    connect(groups, &QAbstractItemModel::rowsInserted, &scope,
            [&] { order.append(QStringLiteral("group+%1").arg(countOf(5))); });
    UndoManager manager(session);
    manager.deleteGroup(5);
    settle();
    QCOMPARE(order.join(' '), QStringLiteral("link- link- link- group-"));
    // Emptied so that the second comparison holds only what the undo does.
    order.clear();
    manager.undo();
    settle();
    QCOMPARE(order.join(' '), QStringLiteral("group+0 link+ link+ link+"));
    const int row = groups->findIndexOfItemWithId(5);
    // The row was inserted with no links present, so its count must have followed the three links
    // that came back after it.
    QCOMPARE(groups->index(row).data(GroupModel::ASSOCIATED_MOTIFS_COUNT_ROLE()).toInt(), 3);
    checkInvariant();
}

// Rename with the id of a deleted group makes a new group; a rename to the same name or to
// nothing leaves no step.
void GroupCommandsTest::renameAfterDelete()
{
    TPJFile *session = TPJFile::instance();
    GroupModel *groups = session->getGroupModel();
    UndoManager manager(session);
    QSignalSpy canUndo(&manager, &UndoManager::canUndoChanged);
    // An id of -1 asks for a new group; the id of a listed group asks for a rename.
    manager.addGroup(-1, QStringLiteral("Places"));
    settle();
    QCOMPARE(groups->rowCount(), 1);
    const int id = groups->get(0).groupId();
    // These three calls leave no step: a rename to the same title, a rename to nothing and a new
    // group without a title. The count stays at 1.
    manager.addGroup(id, QStringLiteral("Places"));
    manager.addGroup(id, QString());
    manager.addGroup(-1, QString());
    QCOMPARE(manager.count(), 1);
    manager.addGroup(id, QStringLiteral("Spaces"));
    QCOMPARE(manager.count(), 2);
    // The stack's own notice of each push, nothing more.
    QCOMPARE(canUndo.count(), 2);
    manager.deleteGroup(id);
    settle();
    QCOMPARE(groups->rowCount(), 0);
    manager.addGroup(id, QStringLiteral("Spaces"));
    settle();
    // Adding, renaming, deleting and adding again make four steps.
    QCOMPARE(manager.count(), 4);
    QCOMPARE(groups->rowCount(), 1);
    // The deleted id is not used again: the new group gets a higher one, although the caller
    // passed the old id.
    QVERIFY(groups->get(0).groupId() > id);
    QCOMPARE(groups->get(0).title(), QStringLiteral("Spaces"));
    checkInvariant();
}

// A switch turned off and, once the removal came back, on again: two steps and a new link id;
// turned on before the removal came back: nothing.
void GroupCommandsTest::linkMethods()
{
    TPJFile *session = TPJFile::instance();
    MotifGroupModel *links = session->getMotifGroupModel();
    storeGroup(5, QStringLiteral("Places"));
    const int motif = m_motifs.first();
    UndoManager manager(session);
    manager.addMotifGroup(motif, 5);
    settle();
    const int firstId = links->find(motif, 5).id();
    QVERIFY(firstId > 0);
    // The link is already there, so this adds no step; the removal on the next line is the second
    // one.
    manager.addMotifGroup(motif, 5);
    manager.deleteMotifGroup(motif, 5);
    // Called without settling after the removal, so this falls in the time before the removal came
    // back and must be ignored. The count stays at 2.
    manager.addMotifGroup(motif, 5);
    QCOMPARE(manager.count(), 2);
    settle();
    // A lookup without a match gives a link with the id -1.
    QCOMPARE(links->find(motif, 5).id(), -1);
    manager.addMotifGroup(motif, 5);
    // The last motif was never put into the group, so only the call before this one adds a step
    // and the count is 3.
    manager.deleteMotifGroup(m_motifs.last(), 5);
    QCOMPARE(manager.count(), 3);
    settle();
    // Turning the switch on again makes a new link with a higher id and does not revive the first
    // one.
    QVERIFY(links->find(motif, 5).id() > firstId);
    QCOMPARE(countOf(5), 1);
    checkInvariant();
}

// The generated project binds the keys 1, 2 and 3 to the motifs 1, 2 and 3.
void GroupCommandsTest::shortcutMethods()
{
    TPJFile *session = TPJFile::instance();
    MotifShortcutKeyModel *keys = session->getMotifShortcutKeyModel();
    UndoManager manager(session);
    const int first = m_motifs.first();
    const int last = m_motifs.last();
    QCOMPARE(keysOf(first), QStringLiteral("1"));
    // An empty key and the motif 0 are both refused without a step.
    manager.setMotifShortcut(QString(), first);
    manager.setMotifShortcut(QStringLiteral("B"), 0);
    QCOMPARE(manager.count(), 0);
    manager.setMotifShortcut(QStringLiteral("5"), first);
    manager.setMotifShortcut(QStringLiteral("6"), first);
    // Key 5 already belongs to this motif, so the two calls before this one are the only steps.
    manager.setMotifShortcut(QStringLiteral("5"), first);
    QCOMPARE(manager.count(), 2);
    QCOMPARE(keysOf(first), QStringLiteral("1 5 6"));
    // A key has one motif at a time, so this moves 5 from the first motif to the last; the undo
    // below moves it back.
    manager.setMotifShortcut(QStringLiteral("5"), last);
    QCOMPARE(keys->findItemWithId("5").motifId(), last);
    manager.undo();
    QCOMPARE(keys->findItemWithId("5").motifId(), first);
    // A motif of -1 unbinds the key. The push replaces the undone move of key 5, so the stack
    // holds the two bindings and this step, which makes 3.
    manager.setMotifShortcut(QStringLiteral("6"), -1);
    QCOMPARE(manager.count(), 3);
    QCOMPARE(keys->findIndexOfItemWithId("6"), -1);
    manager.undo();
    QCOMPARE(keysOf(first), QStringLiteral("1 5 6"));
    // The first undo gave key 6 back; this one takes back the step that had bound it, so the key
    // is gone again until the redo.
    manager.undo();
    QCOMPARE(keys->findIndexOfItemWithId("6"), -1);
    manager.redo();
    QCOMPARE(keys->findItemWithId("6").motifId(), first);
    settle();
    checkInvariant();
}

QTEST_MAIN(GroupCommandsTest)
#include "tst_groupcommands.moc"
