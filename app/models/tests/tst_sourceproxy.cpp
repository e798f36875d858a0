// The source proxy over the session's source model on a project of the real local service: the
// eight sort modes, row access by role name, the title filter, the count and the relayed
// project-wide percentage.

#include "intkeystringvaluepair.h"
#include "sourcefixture_p.h"
#include "sourceproxymodel.h"
#include "testprogram.h"

#include <QAbstractItemModelTester>

namespace {

// Lists the source ids in the proxy's own row order, which makes sorting and filtering visible in
// a single comparison.
QList<int> proxyIds(const SourceProxyModel &proxy)
{
    QList<int> ids;
    for (int row = 0; row < proxy.rowCount(); ++row)
        ids.append(proxy.get(row, "sourceId").toInt());
    return ids;
}

} // namespace

// The project is opened once and shared by all tests, while each test makes its own proxy, which
// finds the session's source model without being given it. Order matters: percentageChangeMovesRow
// stores another coding and so changes the percentages that sortModes and getByRoleName expect. It
// has to stay the last slot, since nothing restores the data.
class TestSourceProxy : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void sortModes_data();
    void sortModes();
    void sameModeSignalsOnce();
    void sortModeList();
    void getByRoleName();
    void filterLowersCount();
    void percentageChangeMovesRow();

private:
    SourceProject m_project;
    SourceModel *m_model = nullptr;
};

// The session must be initialised before its source model is fetched.
void TestSourceProxy::initTestCase()
{
    qRegisterMetaType<Source>();
    // The two layout types are the arguments of layoutChanged; a QSignalSpy can record a signal's
    // arguments only if their types are registered.
    qRegisterMetaType<QList<QPersistentModelIndex>>();
    qRegisterMetaType<QAbstractItemModel::LayoutChangeHint>();
    TPJFile::instance()->init();
    m_model = TPJFile::instance()->getSourceModel();
    // Percentages 10, 40, 0 and 70; case-sensitive title order Alpha, beta, delta, gamma.
    QVERIFY(m_project.open({{1, QStringLiteral("beta"), QStringLiteral("carl"), 100},
                            {2, QStringLiteral("Alpha"), QStringLiteral("ann"), 100},
                            {3, QStringLiteral("gamma"), QStringLiteral("bob"), 100},
                            {4, QStringLiteral("delta (draft)"), QStringLiteral("dora"), 100}},
                           {{1, 0, 10}, {2, 0, 40}, {4, 0, 70}}));
    // Rows in an order of their own, so that an unsorted proxy shows it.
    QList<Source> rows;
    for (int id : {3, 1, 4, 2})
        rows.append(m_model->findItemWithId(id));
    m_model->setData(rows);
    // Each text has 100 characters, so the project stands at 10 + 40 + 0 + 70 = 120 coded of 400,
    // which is 30 %. Reordering the rows must not alter it.
    QCOMPARE(m_model->globalPercentageCoded(), 30);
}

// Even modes sort ascending and odd ones descending, and the mode also picks the role. An unknown
// mode falls back to the id role but keeps the parity rule: 9 sorts the ids downwards, 12 upwards.
// The model's order 3, 1, 4, 2 matches none of the sorted results.
void TestSourceProxy::sortModes_data()
{
    QTest::addColumn<int>("before");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QList<int>>("ids");
    QTest::addColumn<int>("sortRole");
    // Marks the cases that set no earlier mode. Mode 0 is already the initial value, so choosing
    // it first does nothing and the model's order remains; after another mode it really sorts by
    // id.
    const int none = -100;
    QTest::addRow("0 first keeps the model's order") << none << 0 << QList<int>{3, 1, 4, 2} << 257;
    QTest::addRow("0 after 1 sorts by id") << 1 << 0 << QList<int>{1, 2, 3, 4} << 257;
    QTest::addRow("1 id descending") << none << 1 << QList<int>{4, 3, 2, 1} << 257;
    QTest::addRow("2 title ascending") << none << 2 << QList<int>{2, 1, 4, 3} << 258;
    QTest::addRow("3 title descending") << none << 3 << QList<int>{3, 4, 1, 2} << 258;
    QTest::addRow("4 author ascending") << none << 4 << QList<int>{2, 3, 1, 4} << 260;
    QTest::addRow("5 author descending") << none << 5 << QList<int>{4, 1, 3, 2} << 260;
    QTest::addRow("6 percentage ascending") << none << 6 << QList<int>{3, 1, 2, 4} << 263;
    QTest::addRow("7 percentage descending") << none << 7 << QList<int>{4, 2, 1, 3} << 263;
    QTest::addRow("unknown odd key") << none << 9 << QList<int>{4, 3, 2, 1} << 257;
    QTest::addRow("unknown even key") << 1 << 12 << QList<int>{1, 2, 3, 4} << 257;
}

// Sets the mode through the property, as QML would, on a fresh proxy. The model tester checks the
// proxy's consistency at every signal and reports a breach as a test failure.
void TestSourceProxy::sortModes()
{
    QFETCH(int, before);
    QFETCH(int, mode);
    QFETCH(QList<int>, ids);
    QFETCH(int, sortRole);

    SourceProxyModel proxy;
    QAbstractItemModelTester tester(&proxy, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(proxy.sortMode(), 0);
    QCOMPARE(proxy.filterRole(), 258);
    if (before != -100)
        proxy.setSortMode(before);
    // The spies start after the earlier mode is applied, so they see the tested change alone.
    QSignalSpy changed(&proxy, &SourceProxyModel::sortModeChanged);
    QSignalSpy count(&proxy, &SourceProxyModel::countChanged);
    proxy.setProperty("sortMode", mode);
    QCOMPARE(proxy.sortMode(), mode);
    // No signal is due only when mode 0 is set on a proxy still in mode 0. Unknown modes are
    // stored as given and do signal.
    QCOMPARE(changed.count(), mode == 0 && before == -100 ? 0 : 1);
    QCOMPARE(proxy.getSortRole(mode), sortRole);
    QCOMPARE(proxyIds(proxy), ids);
    QCOMPARE(count.count(), 0);
    QCOMPARE(proxy.property("count").toInt(), 4);
}

// Setting the current mode again must neither signal nor sort again. The layout count is taken
// after the first call and compared with itself, so the test does not depend on how many layout
// changes one sort makes.
void TestSourceProxy::sameModeSignalsOnce()
{
    SourceProxyModel proxy;
    QAbstractItemModelTester tester(&proxy, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy changed(&proxy, &SourceProxyModel::sortModeChanged);
    QSignalSpy layout(&proxy, &QAbstractItemModel::layoutChanged);
    proxy.setSortMode(3);
    QCOMPARE(changed.count(), 1);
    const int layouts = layout.count();
    proxy.setSortMode(3);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(layout.count(), layouts);
    QCOMPARE(proxyIds(proxy), (QList<int>{3, 4, 1, 2}));
}

// The position in the list is the key, and the key is the number that setSortMode takes, so
// entries cannot be reordered without changing the meaning of the modes.
void TestSourceProxy::sortModeList()
{
    SourceProxyModel proxy;
    const QVariantList modes = proxy.getSortModes();
    const QStringList labels{"Default - Ascending",
                             "Default - Descending",
                             "Title - Ascending",
                             "Title - Descending",
                             "Author - Ascending",
                             "Author - Descending",
                             "Percentage Coded - Ascending",
                             "Percentage Coded - Descending"};
    QCOMPARE(modes.size(), 8);
    for (int i = 0; i < modes.size(); ++i) {
        // Checked first because value() would quietly return a default pair if the variant held
        // another type.
        QCOMPARE(modes.at(i).typeName(), "IntKeyStringValuePair");
        const auto pair = modes.at(i).value<IntKeyStringValuePair>();
        QCOMPARE(pair.key(), i);
        QCOMPARE(pair.value(), labels.at(i));
    }
}

// With titles ascending, row 0 is source 2 and row 3 is source 3.
void TestSourceProxy::getByRoleName()
{
    SourceProxyModel proxy;
    proxy.setSortMode(2);
    QCOMPARE(proxy.get(0, "sourceId").toInt(), 2);
    QCOMPARE(proxy.get(0, "title").toString(), QStringLiteral("Alpha"));
    QCOMPARE(proxy.get(0, "sourcePercentageCoded").toInt(), 40);
    // Despite the role's name, this is the row's own percentage, 0 for source 3, and not the
    // project's 30.
    QCOMPARE(proxy.get(3, "globalPercentageCoded").toInt(), 0);
    QVERIFY(!proxy.get(0, "noSuchRole").isValid());
    QVERIFY(!proxy.get(proxy.count(), "title").isValid());
    QVERIFY(!proxy.get(-1, "title").isValid());
    // The whole-row form of the base stays reachable.
    QCOMPARE(proxy.get(1).value(QStringLiteral("author")).toString(), QStringLiteral("carl"));
}

// "TA" without regard to case matches beta and delta. No sort mode is set, so the matches keep the
// model's order, 1 before 4. The spy is cleared between steps so that each filter has to signal
// for itself, both when rows go and when they return.
void TestSourceProxy::filterLowersCount()
{
    SourceProxyModel proxy;
    QAbstractItemModelTester tester(&proxy, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy count(&proxy, &SourceProxyModel::countChanged);
    proxy.setFilterCaseSensitivity(Qt::CaseInsensitive);
    proxy.setFilterFixedString(QStringLiteral("TA"));
    QCOMPARE(proxy.count(), 2);
    QVERIFY(count.count() > 0);
    QCOMPARE(proxyIds(proxy), (QList<int>{1, 4}));
    // Characters of regular expressions are plain text.
    count.clear();
    proxy.setFilterFixedString(QStringLiteral("(draft)"));
    QCOMPARE(proxyIds(proxy), QList<int>{4});
    QVERIFY(count.count() > 0);
    count.clear();
    proxy.setFilterFixedString(QString());
    QCOMPARE(proxy.count(), 4);
    QVERIFY(count.count() > 0);
}

// Follows one stored coding from the service through the source model to a proxy sorted by
// percentage, which must move the row unasked.
void TestSourceProxy::percentageChangeMovesRow()
{
    SourceProxyModel proxy;
    QAbstractItemModelTester tester(&proxy, QAbstractItemModelTester::FailureReportingMode::QtTest);
    proxy.setSortMode(6);
    QCOMPARE(proxyIds(proxy), (QList<int>{3, 1, 2, 4}));
    QCOMPARE(proxy.globalPercentageCoded(), 30);
    QSignalSpy layout(&proxy, &QAbstractItemModel::layoutChanged);
    QSignalSpy relayed(&proxy, &SourceProxyModel::globalPercentageCodedChanged);
    QSignalSpy own(m_model, &SourceModel::globalPercentageCodedChanged);
    QSignalSpy count(&proxy, &SourceProxyModel::countChanged);

    TPJFile *session = TPJFile::instance();
    QSignalSpy pushed(session, &TPJFile::highlightSaved);
    // Half of source 3's 100 characters become coded, taking it from 0 to 50 %, between source 2
    // at 40 and source 4 at 70. The project rises to 170 of 400, or 42.5 %, cut to 42.
    QVERIFY(session->dataHelper().saveAsync(seedCoding(m_project.nextCodingId(), {3, 0, 50})));
    // The save is asynchronous and the statistics follow later, so the test waits for the model's
    // own signal before looking at the proxy.
    QTRY_COMPARE(own.count(), 1);
    QCOMPARE(proxyIds(proxy), (QList<int>{1, 2, 3, 4}));
    QVERIFY(layout.count() > 0);
    QCOMPARE(relayed.count(), 1);
    QCOMPARE(proxy.globalPercentageCoded(), 42);
    QCOMPARE(proxy.property("globalPercentageCoded").toInt(), 42);
    QCOMPARE(count.count(), 0);
}

TESSARO_TEST_GUILESS_MAIN(TestSourceProxy)
#include "tst_sourceproxy.moc"
