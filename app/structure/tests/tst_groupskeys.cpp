// The group models' motif counts and the 36 shortcut keys with their bound motifs, on a project
// of the real local service, with changes written through the session.

#include "groupmodel.h"
#include "motifgroupmodel.h"
#include "motifshortcutkeymodel.h"
#include "motifshortcutkeyproxymodel.h"
#include "projectfixture.h"
#include "testprogram.h"
#include "tpjfile.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// Every row notice of one model, read and cleared as one line so that zeros are checked too.
class ModelSpies
{
public:
    // QSignalSpy records from its construction on, so a test builds this after its setup and
    // before the change it measures.
    explicit ModelSpies(QAbstractItemModel *model)
        : m_inserted(model, &QAbstractItemModel::rowsInserted)
        , m_removed(model, &QAbstractItemModel::rowsRemoved)
        , m_changed(model, &QAbstractItemModel::dataChanged)
        , m_reset(model, &QAbstractItemModel::modelReset)
    {
    }

    // "inserted I removed R changed C reset X", then every count back to 0.
    QString take()
    {
        // The text is built before the spies are cleared; clearing first would report zeros
        // whatever had happened.
        const QString counts = QStringLiteral("inserted %1 removed %2 changed %3 reset %4")
                                   .arg(m_inserted.size())
                                   .arg(m_removed.size())
                                   .arg(m_changed.size())
                                   .arg(m_reset.size());
        // Clearing also drops the arguments that changes() reads, so a test that wants both calls
        // changes() before take().
        for (QSignalSpy *spy : {&m_inserted, &m_removed, &m_changed, &m_reset})
            spy->clear();
        return counts;
    }
    // The rows and roles of each dataChanged since the last take, as "first-last:roles".
    QStringList changes() const
    {
        QStringList list;
        for (const QList<QVariant> &args : m_changed) {
            QStringList roles;
            // The third argument of dataChanged is the role list. An empty list means that any
            // role may have changed and gives text ending in the colon, such as "0-35:".
            for (int role : args.at(2).value<QVector<int>>())
                roles.append(QString::number(role));
            list.append(QStringLiteral("%1-%2:%3")
                            .arg(args.at(0).toModelIndex().row())
                            .arg(args.at(1).toModelIndex().row())
                            .arg(roles.join(QLatin1Char(','))));
        }
        return list;
    }

private:
    QSignalSpy m_inserted;
    QSignalSpy m_removed;
    QSignalSpy m_changed;
    QSignalSpy m_reset;
};

// Builds the expected text for ModelSpies::take(), so both format strings must stay word for word
// the same.
QString counts(int inserted, int removed, int changed, int reset)
{
    return QStringLiteral("inserted %1 removed %2 changed %3 reset %4")
        .arg(inserted)
        .arg(removed)
        .arg(changed)
        .arg(reset);
}

// The tester checks the model when attached and again at its signals, and reports a broken rule as
// a failure of the running test. It works only while the returned pointer lives, so callers keep
// it in a local variable.
std::unique_ptr<QAbstractItemModelTester> tester(QAbstractItemModel *model)
{
    return std::make_unique<QAbstractItemModelTester>(
        model, QAbstractItemModelTester::FailureReportingMode::QtTest);
}

constexpr int CountRole = 260;

// The count role of every group row, as "groupId=count".
QStringList groupCounts(const GroupModel &groups)
{
    // Reads through data(), as a view would, so a count that is right inside the model but wrong
    // in its role still fails.
    QStringList list;
    for (int row = 0; row < groups.rowCount(); ++row)
        list.append(QStringLiteral("%1=%2")
                        .arg(groups.index(row).data(257).toInt())
                        .arg(groups.index(row).data(CountRole).toInt()));
    return list;
}

// The same counts from a scan of the links.
QStringList scannedCounts(const GroupModel &groups, const MotifGroupModel &links)
{
    // Counts the links afresh for each group, independently of the count role. Comparing both
    // lists shows whether the counts have drifted from the links.
    QStringList list;
    for (int row = 0; row < groups.rowCount(); ++row) {
        const int groupId = groups.index(row).data(257).toInt();
        list.append(QStringLiteral("%1=%2").arg(groupId).arg(links.findWithGroup(groupId).size()));
    }
    return list;
}

} // namespace

// The slots run in declaration order on one shared session. The link and group tests put back the
// rows they change, while the key tests build on each other: boundMotifs needs A bound to 7, and
// removedBindingChangesEveryRow removes that binding.
class TestGroupsKeys : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void linkPushesMoveCounts();
    void linkMovedInPlaceKeepsCounts();
    void reloadKeepsCounts();
    void smallestNewGroupFirst();
    void findWithoutLink();

    void keyList();
    void boundMotifs_data();
    void boundMotifs();
    void twoKeysOfOneMotif();
    void removedBindingChangesEveryRow();

    void closeEmptiesGroups();

private:
    void saveLink(int id, int groupId, int motifId);
    void deleteLink(int id);

    TPJFile *m_session = nullptr;
    QTemporaryDir m_dir;
};

void TestGroupsKeys::initTestCase()
{
    // QSignalSpy can store the role list of dataChanged only if its type is registered, so this
    // comes before the first spy.
    qRegisterMetaType<QVector<int>>();
    QVERIFY(m_dir.isValid());
    m_session = TPJFile::instance();
    ProjectFixture project;
    project.question(1, QStringLiteral("Q"), 1);
    project.source(1, QStringLiteral("s1"));
    project.answer(1, 1, 1, QStringLiteral("text"));
    for (int id = 1; id <= 9; ++id)
        project.motif(id, QStringLiteral("m%1").arg(id));
    // The ids leave room below 20, which smallestNewGroupFirst uses to add a group that belongs in
    // row 0.
    for (int id : {20, 30, 40})
        project.add("groups", {{"id", id}, {"description", QStringLiteral("G%1").arg(id)}});
    // Links 101, 102 and 103 put motifs 1, 2 and 3 in group 20, which gives the starting count of
    // 3.
    for (int motif = 1; motif <= 3; ++motif)
        project.add("group_motifs", {{"id", 100 + motif}, {"groupId", 20}, {"motifId", motif}});
    project.add("motif_shortcut_keys", {{"shortcutKey", "A"}, {"motifId", 7}});
    // A binding to motif 0 is stored but must read as unbound; boundMotifs expects -1 for it.
    project.add("motif_shortcut_keys", {{"shortcutKey", "C"}, {"motifId", 0}});
    QVERIFY(project.storeAndOpen(m_dir.filePath(QStringLiteral("groups.tpj"))));
    QCOMPARE(groupCounts(*m_session->getGroupModel()), QStringList({"20=3", "30=0", "40=0"}));
}

void TestGroupsKeys::cleanupTestCase()
{
    TPJFile::instance()->closeAndReset();
}

void TestGroupsKeys::saveLink(int id, int groupId, int motifId)
{
    MotifGroupModel *links = m_session->getMotifGroupModel();
    m_session->saveMotifGroup(MotifGroup(id, groupId, motifId));
    // The model follows the save later, so this polls while events run. It waits on the group id,
    // so it proves something only for a new link or a changed group, as in the calls here.
    QTRY_COMPARE(links->findItemWithId(id).groupId(), groupId);
}

void TestGroupsKeys::deleteLink(int id)
{
    MotifGroupModel *links = m_session->getMotifGroupModel();
    // The delete takes a whole link, so it is looked up by id first; index -1 then shows that its
    // row has gone.
    m_session->deleteMotifGroup(links->findItemWithId(id));
    QTRY_COMPARE(links->findIndexOfItemWithId(id), -1);
}

void TestGroupsKeys::linkPushesMoveCounts()
{
    GroupModel *groups = m_session->getGroupModel();
    MotifGroupModel *links = m_session->getMotifGroupModel();
    auto groupCheck = tester(groups);
    auto linkCheck = tester(links);
    ModelSpies spies(groups);

    saveLink(105, 30, 5);
    QCOMPARE(groupCounts(*groups), QStringList({"20=3", "30=1", "40=0"}));
    // Group 30 is row 1 of 20, 30, 40, so only that row and only the count role may be announced.
    QCOMPARE(spies.changes(), QStringList({"1-1:260"}));
    QCOMPARE(spies.take(), counts(0, 0, 1, 0));

    // The same motif in the same group again counts twice.
    saveLink(106, 30, 5);
    QCOMPARE(groupCounts(*groups), QStringList({"20=3", "30=2", "40=0"}));
    QCOMPARE(links->associatedGroups(5), QList<int>({30, 30}));
    QCOMPARE(spies.take(), counts(0, 0, 1, 0));

    deleteLink(105);
    // Removing one of two equal links takes the count from 2 to 1, not to 0: links are counted,
    // not distinct motifs.
    QCOMPARE(groupCounts(*groups), QStringList({"20=3", "30=1", "40=0"}));
    QCOMPARE(spies.changes(), QStringList({"1-1:260"}));
    QCOMPARE(spies.take(), counts(0, 0, 1, 0));
    deleteLink(106);
    QCOMPARE(groupCounts(*groups), QStringList({"20=3", "30=0", "40=0"}));
    QCOMPARE(spies.take(), counts(0, 0, 1, 0));
    QCOMPARE(groupCounts(*groups), scannedCounts(*groups, *links));
}

void TestGroupsKeys::linkMovedInPlaceKeepsCounts()
{
    GroupModel *groups = m_session->getGroupModel();
    MotifGroupModel *links = m_session->getMotifGroupModel();
    auto groupCheck = tester(groups);
    ModelSpies spies(groups);

    // A link replaced in place announces no count, but the counts follow it.
    saveLink(101, 40, 1);
    // Group 20 loses motif 1 and falls from 3 to 2, while group 40 rises from 0 to 1.
    QCOMPARE(groupCounts(*groups), QStringList({"20=2", "30=0", "40=1"}));
    QCOMPARE(groupCounts(*groups), scannedCounts(*groups, *links));
    QCOMPARE(spies.take(), counts(0, 0, 0, 0));
    // The link goes back to group 20, because the following tests start from a count of 3.
    saveLink(101, 20, 1);
    QCOMPARE(groupCounts(*groups), QStringList({"20=3", "30=0", "40=0"}));
}

void TestGroupsKeys::reloadKeepsCounts()
{
    GroupModel *groups = m_session->getGroupModel();
    MotifGroupModel *links = m_session->getMotifGroupModel();
    auto linkCheck = tester(links);
    ModelSpies spies(links);
    // Counts read while the reload announces its rows are already the new ones.
    QStringList seen;
    connect(links, &QAbstractItemModel::dataChanged, groups, [&] { seen = groupCounts(*groups); });
    // Two of the three links are handed back, so the third row is removed and one notice covers
    // the two that stay. The group counts must fall to 2 by then; a later update would leave 20=3
    // in seen.
    links->setData({MotifGroup(links->get(0)), MotifGroup(links->get(1))});
    QCOMPARE(spies.take(), counts(0, 1, 1, 0));
    QCOMPARE(seen, QStringList({"20=2", "30=0", "40=0"}));
    QCOMPARE(groupCounts(*groups), scannedCounts(*groups, *links));

    // setData changed the model but not the stored links, so the reload brings the third one back.
    // The result is compared at once, without waiting for events.
    links->asyncReload();
    QCOMPARE(groupCounts(*groups), QStringList({"20=3", "30=0", "40=0"}));
    QCOMPARE(spies.take(), counts(1, 0, 1, 0));
}

void TestGroupsKeys::smallestNewGroupFirst()
{
    GroupModel *groups = m_session->getGroupModel();
    auto groupCheck = tester(groups);
    ModelSpies spies(groups);
    // ModelSpies gives only totals, so a separate spy supplies the position: argument 1 of
    // rowsInserted is the first new row.
    QSignalSpy inserted(groups, &QAbstractItemModel::rowsInserted);
    m_session->saveGroup(Group(10, QStringLiteral("G10")));
    QTRY_COMPARE(groups->rowCount(), 4);
    QCOMPARE(inserted.first().at(1).toInt(), 0);
    QCOMPARE(groupCounts(*groups), QStringList({"10=0", "20=3", "30=0", "40=0"}));
    QCOMPARE(spies.take(), counts(1, 0, 0, 0));
    m_session->deleteGroup(groups->findItemWithId(10));
    QTRY_COMPARE(groups->rowCount(), 3);
    QCOMPARE(spies.take(), counts(0, 1, 0, 0));
}

void TestGroupsKeys::findWithoutLink()
{
    MotifGroupModel *links = m_session->getMotifGroupModel();
    // Motif 9 and group 20 both exist but no link joins them. find() takes the motif first, the
    // reverse of the MotifGroup constructor, and reports a miss as a link with all ids -1.
    const MotifGroup none = links->find(9, 20);
    QCOMPARE(none.id(), -1);
    QCOMPARE(none.groupId(), -1);
    QCOMPARE(none.motifId(), -1);
    QCOMPARE(links->find(2, 20).id(), 102);
    QCOMPARE(links->numberOfMotifsAssociated(99), 0);
}

void TestGroupsKeys::keyList()
{
    const QStringList &keys = MotifShortcutKeyProxyModel::keys();
    // Ten digits fill rows 0 to 9 and 26 letters follow, so "A" is at 10 and the total is 36.
    QCOMPARE(keys.size(), 36);
    QCOMPARE(keys.first(), QStringLiteral("0"));
    QCOMPARE(keys.at(10), QStringLiteral("A"));
    QCOMPARE(keys.last(), QStringLiteral("Z"));
    QVERIFY(!keys.contains(QString()));
    MotifShortcutKeyProxyModel proxy;
    // The row count comes from the key list and not from the bindings, of which only two are
    // stored at this point.
    QCOMPARE(proxy.rowCount(), 36);
    QCOMPARE(proxy.roleNames().value(257), QByteArray("shortcutKey"));
    QCOMPARE(proxy.roleNames().value(258), QByteArray("motifId"));
}

void TestGroupsKeys::boundMotifs_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("motifId");
    QTest::addRow("bound") << "A" << 7;
    QTest::addRow("lower case of a bound key") << "a" << -1;
    QTest::addRow("bound to motif 0") << "C" << -1;
    QTest::addRow("unbound") << "Z" << -1;
    QTest::addRow("not a key") << "AA" << -1;
}

void TestGroupsKeys::boundMotifs()
{
    QFETCH(QString, key);
    QFETCH(int, motifId);
    MotifShortcutKeyProxyModel proxy;
    auto check = tester(&proxy);
    QCOMPARE(proxy.findMotifIdForShortcut(key), motifId);
    // "a" and "AA" are not in the list and give -1, so only their lookup is checked. "C" and "Z"
    // do have rows, and these must show -1 too.
    const int row = MotifShortcutKeyProxyModel::keys().indexOf(key);
    if (row >= 0) {
        QCOMPARE(proxy.index(row).data(257).toString(), key);
        QCOMPARE(proxy.index(row).data(258).toInt(), motifId);
        QVERIFY(!proxy.index(row).data(Qt::DisplayRole).isValid());
    }
}

void TestGroupsKeys::twoKeysOfOneMotif()
{
    MotifShortcutKeyModel *bindings = m_session->getMotifShortcutKeyModel();
    MotifShortcutKeyProxyModel proxy;
    auto check = tester(&proxy);
    ModelSpies spies(&proxy);
    QVERIFY(m_session->saveMotifShortcutKey(MotifShortcutKey(QStringLiteral("3"), 7, "ann")));
    // changes() leaves the spy filled, so the take() after the second save counts both notices.
    QCOMPARE(spies.changes(), QStringList({"0-35:"}));
    QVERIFY(m_session->saveMotifShortcutKey(MotifShortcutKey(QStringLiteral("4"), 7, "ann")));
    QCOMPARE(spies.take(), counts(0, 0, 2, 0));
    QStringList keys;
    for (const MotifShortcutKey &binding : bindings->shortcutsForMotif(7))
        keys.append(binding.shortcutKey());
    // The bindings come in model order, the loaded "A" before the two saved later, although the
    // digits precede it in the key list.
    QCOMPARE(keys, QStringList({"A", "3", "4"}));
    QCOMPARE(proxy.index(3).data(258).toInt(), 7);
    QCOMPARE(proxy.index(4).data(258).toInt(), 7);
}

void TestGroupsKeys::removedBindingChangesEveryRow()
{
    MotifShortcutKeyModel *bindings = m_session->getMotifShortcutKeyModel();
    MotifShortcutKeyProxyModel first;
    MotifShortcutKeyProxyModel second;
    auto firstCheck = tester(&first);
    auto secondCheck = tester(&second);
    ModelSpies firstSpies(&first);
    ModelSpies secondSpies(&second);
    // Both proxies read the same session bindings, so one removal must reach each of them. Row 10,
    // checked below, is the key "A".
    QVERIFY(m_session->deleteMotifShortcutKey(bindings->findItemWithId(QStringLiteral("A"))));
    QCOMPARE(firstSpies.changes(), QStringList({"0-35:"}));
    QCOMPARE(firstSpies.take(), counts(0, 0, 1, 0));
    QCOMPARE(secondSpies.changes(), QStringList({"0-35:"}));
    QCOMPARE(secondSpies.take(), counts(0, 0, 1, 0));
    QCOMPARE(first.index(10).data(258).toInt(), -1);
    QCOMPARE(second.findMotifIdForShortcut(QStringLiteral("A")), -1);
}

void TestGroupsKeys::closeEmptiesGroups()
{
    GroupModel *groups = m_session->getGroupModel();
    auto groupCheck = tester(groups);
    // This empties the shared session, so the test has to stay last. The model fetched before the
    // close is read after it, with the tester watching the rows go.
    m_session->closeAndReset();
    QCOMPARE(groups->rowCount(), 0);
}

// The class with Q_OBJECT is defined in this source file, so its generated moc code has to be
// included here, after the class.
TESSARO_TEST_GUILESS_MAIN(TestGroupsKeys)
#include "tst_groupskeys.moc"
