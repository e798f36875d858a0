// Metadata, groups and shortcut keys through the session against the real local service.

#include "batchoperationmanager.h"
#include "testprogram.h"
#include "testproject.h"
#include "tpjfile.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Keeps the order of the list, since the order is what the sorting tests compare.
QStringList keyNames(const QVariantList &maps)
{
    QStringList names;
    for (const QVariant &map : maps)
        names.append(map.toMap().value("key").toString());
    return names;
}

} // namespace

// Qt Test runs the slots in the order they are declared, and all of them share the project that
// initTestCase() opens. The metadata tests read the keys 101 to 104 and the values 201 to 203
// saved there, so a new test must not leave further keys or values in front of them.
class TestSessionStructure : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void metadataKeysSorted();
    void metadataValuesSorted();
    void metadataKeyByKeyName_data();
    void metadataKeyByKeyName();
    void batchHoldsBackKeyAndLinkPushes();
    void setGroupVisible_data();
    void setGroupVisible();
    void removedShortcutKeyStaysRemoved();
    void sourceExists();

private:
    void open();

    // Holds the project file for the whole run. cleanupTestCase() closes the session before this
    // member removes the directory.
    QTemporaryDir m_dir;
    // The description that generateTestProject() returned, kept so that open() can open the same
    // project a second time.
    QJsonObject m_project;
};

void TestSessionStructure::open()
{
    TPJFile *session = TPJFile::instance();
    // The last argument ignores the open lock. A lock found set would otherwise make the open wait
    // in handleOpenLock() for an answer that no test gives.
    QVERIFY(session->openProject(m_project, false, QString(), false, true));
    // The answers may arrive after openProject() has returned. Closing resets this state, so the
    // wait works for a reopened project as well.
    QTRY_VERIFY(session->getQuestionAnswerModel()->hasInitialDataSet());
}

void TestSessionStructure::initTestCase()
{
    QVERIFY(m_dir.isValid());
    const QString path = m_dir.filePath(QStringLiteral("structure.tpj"));
    tessaro::bench::ProjectSize size;
    size.sources = 3;
    size.questions = 1;
    size.motifs = 5;
    size.codings = 5;
    size.answerLength = 20;
    // No generated keys, so the row count checked below is exactly the number of keys saved here.
    size.metadataKeys = 0;
    m_project = generateTestProject(path, size);
    TPJFile *session = TPJFile::instance();
    // The models must exist before open(), which fills the motif model, and the connection must
    // stand, or openProject() refuses.
    session->init();
    QVERIFY(session->dataHelper().connectToServer(false));
    open();

    // Keys whose id order differs from their name order; a name with quotes and a backslash.
    const QStringList names{"beta", "Zeta", "alpha", "He said \"x\\y\""};
    // Gives beta 101, Zeta 102, alpha 103 and the quoted name 104.
    for (int i = 0; i < names.size(); ++i)
        session->saveMetadataKey(SourceMetadataKey(101 + i, false, false, names.at(i)));
    // Gives pear 201, apple 202 and fig 203, all under key 101, so here too the id order is not
    // the alphabetical one.
    for (int i = 0; i < 3; ++i)
        session->saveMetadataValue(
            SourceMetadataValue(201 + i, 101, QStringList({"pear", "apple", "fig"}).at(i)));
    QTRY_COMPARE(session->getSourceMetadataKeyModel()->rowCount(), names.size());
    QTRY_COMPARE(session->metadataKeyValuesForKey(101).size(), 3);
}

void TestSessionStructure::cleanupTestCase()
{
    TPJFile::instance()->closeAndReset();
}

void TestSessionStructure::metadataKeysSorted()
{
    TPJFile *session = TPJFile::instance();
    // Upper case sorts before lower case, as in the character codes: H, Z, a, b. A sort that
    // ignored case would put alpha first.
    const QStringList byName{"He said \"x\\y\"", "Zeta", "alpha", "beta"};
    QCOMPARE(keyNames(session->metadataKeys(1, 0)), byName);
    QStringList reversed = byName;
    std::reverse(reversed.begin(), reversed.end());
    QCOMPARE(keyNames(session->metadataKeys(1, 1)), reversed);
    // Without arguments the keys come in id order, 101 to 104.
    QCOMPARE(keyNames(session->metadataKeys()),
             QStringList({"beta", "Zeta", "alpha", "He said \"x\\y\""}));
    QCOMPARE(session->metadataKey(102).key(), QStringLiteral("Zeta"));
}

void TestSessionStructure::metadataValuesSorted()
{
    TPJFile *session = TPJFile::instance();
    QStringList values;
    for (const QVariant &map : session->metadataValues(101, true))
        values.append(map.toMap().value("value").toString());
    QCOMPARE(values, QStringList({"apple", "fig", "pear"}));
    values.clear();
    for (const QVariant &map : session->metadataValues(101))
        values.append(map.toMap().value("value").toString());
    // Without the flag the values come in id order, 201 to 203.
    QCOMPARE(values, QStringList({"pear", "apple", "fig"}));
}

void TestSessionStructure::metadataKeyByKeyName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("keyId");
    // The lookup is exact: "Alpha" does not find "alpha", and quotes and a backslash must come
    // through unharmed.
    QTest::addRow("hit") << "alpha" << 103;
    QTest::addRow("case differs") << "Alpha" << -1;
    QTest::addRow("miss") << "delta" << -1;
    QTest::addRow("quotes and backslash") << "He said \"x\\y\"" << 104;
}

void TestSessionStructure::metadataKeyByKeyName()
{
    QFETCH(QString, name);
    QFETCH(int, keyId);
    const QVariantMap map = TPJFile::instance()->metadataKeyByKeyName(name);
    // A map without keyId would read as 0 here, so a miss has to carry -1 explicitly.
    QCOMPARE(map.value("keyId").toInt(), keyId);
    QCOMPARE(map.value("key").toString(), keyId < 0 ? QString() : name);
}

void TestSessionStructure::batchHoldsBackKeyAndLinkPushes()
{
    TPJFile *session = TPJFile::instance();
    QSignalSpy updated(session, &TPJFile::metadataUpdated);
    // The rows as the service pushes them.
    const QJsonObject key{{"id", 150}, {"key", "held"}};
    const QJsonObject link{{"id", 160},
                           {"sourceId", 1},
                           {"keyId", 101},
                           {"valueId", 201},
                           {"author", "me"}};
    // Proves that the row itself is acceptable, so its absence further down is due to the batch
    // and not to a rejected key.
    QVERIFY(SourceMetadataKey(key, "onSaved").isValid());
    session->operationManager()->beginMetadataBatchUpdate();
    session->onMetadataKeySaved(key);
    session->onMetadataSaved(link);
    session->operationManager()->endMetadataBatchUpdate();
    // Checked after the batch has ended: rows pushed during it are dropped, not queued for later.
    QCOMPARE(session->getSourceMetadataKeyModel()->findIndexOfItemWithId(150), -1);
    QCOMPARE(session->getSourceMetadataModel()->findIndexOfItemWithId(160), -1);
    // The one signal is that of onMetadataSaved(), which announces a link even while its row is
    // held back. A saved key emits nothing.
    QCOMPARE(updated.size(), 1);

    // Outside a batch the link arrives; its removal announces the change while it is still there.
    session->onMetadataSaved(link);
    QVERIFY(session->getSourceMetadataModel()->findIndexOfItemWithId(160) >= 0);
    int rowsAtSignal = -1;
    // Runs inside onMetadataDeleted(), before the row goes. The lambda writes to a local variable
    // by reference, so it is disconnected before the test returns.
    const auto connection = connect(session, &TPJFile::metadataUpdated, this, [&] {
        rowsAtSignal = session->getSourceMetadataModel()->findIndexOfItemWithId(160);
    });
    session->onMetadataDeleted(link);
    disconnect(connection);
    QVERIFY(rowsAtSignal >= 0);
    QCOMPARE(session->getSourceMetadataModel()->findIndexOfItemWithId(160), -1);
}

void TestSessionStructure::setGroupVisible_data()
{
    // G1 (901) and G2 (902) hold motif M (1); G1 alone holds N (2).
    QTest::addColumn<QList<int>>("groups");
    QTest::addColumn<QList<bool>>("visible");
    QTest::addColumn<bool>("mVisible");
    QTest::addColumn<bool>("nVisible");
    // A motif stays visible as long as one of its groups is: M is still held by G2, while N has
    // only G1.
    QTest::addRow("hide G1") << QList<int>{901} << QList<bool>{false} << true << false;
    QTest::addRow("hide then show G1")
        << QList<int>{901, 901} << QList<bool>{false, true} << true << true;
    QTest::addRow("hide both") << QList<int>{901, 902} << QList<bool>{false, false} << false
                               << false;
    // Hiding a group that no motif belongs to changes nothing.
    QTest::addRow("unknown group") << QList<int>{999} << QList<bool>{false} << true << true;
}

void TestSessionStructure::setGroupVisible()
{
    QFETCH(QList<int>, groups);
    QFETCH(QList<bool>, visible);
    QFETCH(bool, mVisible);
    QFETCH(bool, nVisible);
    TPJFile *session = TPJFile::instance();
    Group g1(901, QStringLiteral("G1"));
    Group g2(902, QStringLiteral("G2"));
    session->getGroupModel()->setData({g1, g2});
    session->getMotifGroupModel()->setData(
        {MotifGroup(1, 901, 1), MotifGroup(2, 902, 1), MotifGroup(3, 901, 2)});
    session->applyGroupFilter(true);
    // The session is shared between the data rows, so each one starts from both groups visible,
    // whatever the row before has hidden.
    session->setGroupVisible(901, true);
    session->setGroupVisible(902, true);
    for (int i = 0; i < groups.size(); ++i)
        session->setGroupVisible(groups.at(i), visible.at(i));
    MotifModel *motifs = session->getMotifModel();
    QCOMPARE(motifs->findItemWithId(1).visible(), mVisible);
    QCOMPARE(motifs->findItemWithId(2).visible(), nVisible);
    // With the filter off, N must be visible again even in the rows that hid G1.
    session->applyGroupFilter(false);
    QVERIFY(motifs->findItemWithId(2).visible());
}

void TestSessionStructure::removedShortcutKeyStaysRemoved()
{
    TPJFile *session = TPJFile::instance();
    MotifShortcutKeyModel *keys = session->getMotifShortcutKeyModel();
    const MotifShortcutKey key(QStringLiteral("K"), 1, QStringLiteral("me"));
    QVERIFY(session->saveMotifShortcutKey(key));
    QVERIFY(keys->findIndexOfItemWithId(QStringLiteral("K")) >= 0);
    QVERIFY(session->deleteMotifShortcutKey(key));
    QCOMPARE(keys->findIndexOfItemWithId(QStringLiteral("K")), -1);
    // Closing empties the model, so what it holds after open() comes from the service and shows
    // whether the removal was really stored. The pointer stays good, as closing empties models
    // without replacing them.
    session->close();
    open();
    // An empty model would pass the last check too early, so the test waits until the keys have
    // been loaded.
    QTRY_VERIFY(keys->hasInitialDataSet());
    QCOMPARE(keys->findIndexOfItemWithId(QStringLiteral("K")), -1);
}

void TestSessionStructure::sourceExists()
{
    TPJFile *session = TPJFile::instance();
    // Neither the "no source" id -1 nor an id that was not generated may count as a source.
    QVERIFY(!session->sourceExists(-1));
    QVERIFY(!session->sourceExists(4711));
}

TESSARO_TEST_MAIN(TestSessionStructure)
#include "tst_sessionstructure.moc"
