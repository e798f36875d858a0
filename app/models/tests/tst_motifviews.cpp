// What the motif views read of the session's motif model, its motifs stored in a generated
// project on the real local service: the hierarchy rule, the change notices of colour and parent
// changes, the title and group filters, the motif proxy with its filter, sorts and manual order,
// and the combo-box models.

#include "comboboxproxymodel.h"
#include "motifcomboboxmodel.h"
#include "motifmodel.h"
#include "motifproxymodel.h"
#include "motifsession_p.h"
#include "testprogram.h"
#include "tpjfile.h"

#include <QAbstractItemModelTester>
#include <QElapsedTimer>
#include <QFont>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// The enumerators are cast once here because data() and the role comparisons below work with plain
// int roles.
constexpr int TitleRole = static_cast<int>(MotifField::title);
constexpr int VisibleRole = static_cast<int>(MotifField::visible);
constexpr int IdRole = static_cast<int>(MotifField::motifId);

// The motifs built here differ in id, parent and title alone. The shared red colour makes the
// later switch to green a real change, and the shared time means a sort by timestamp cannot tell
// them apart, which is why proxySorts checks the role of that sort and not its rows.
Motif motif(int id, int parentId, const QString &title)
{
    return Motif(id, parentId, QColor(Qt::red), title, QString(),
                 QDateTime(QDate(2024, 5, 1), QTime(12, 0)), QStringLiteral("ann"), 10, 20);
}

// Top level: 1, 2, 10, 11 (stored with parent 0), 12, 20. Under 12: 3, 5, 7; under 5: 6;
// under 7: 8. So 12 has grandchildren, 5 and 7 have children, 8 is on the third level.
QList<Motif> tree()
{
    // The position in this list is the source row, and tests address rows by number: motif 1 is
    // row 0, motif 12 is row 9 and motif 20 is row 10. "Alpha" and "alpha" differ in case alone,
    // to show how filters and sorts treat case. A motif put in or moved here shifts those numbers
    // and the expected id lists.
    return {motif(1, -1, QStringLiteral("delta")), motif(2, -1, QStringLiteral("Alpha")),
            motif(3, 12, QStringLiteral("three")), motif(5, 12, QStringLiteral("five")),
            motif(6, 5, QStringLiteral("six")),    motif(7, 12, QStringLiteral("seven")),
            motif(8, 7, QStringLiteral("eight")),  motif(10, -1, QStringLiteral("charlie")),
            motif(11, 0, QStringLiteral("bravo")), motif(12, -1, QStringLiteral("echo")),
            motif(20, -1, QStringLiteral("alpha"))};
}

// Reads the ids through the proxy's own rows, so the result shows both which motifs pass the
// filter and in what order.
QList<int> proxyIds(const QAbstractItemModel &proxy)
{
    QList<int> ids;
    for (int row = 0; row < proxy.rowCount(); ++row)
        ids.append(proxy.index(row, 0).data(IdRole).toInt());
    return ids;
}

// The tester checks the model's signals and indexes for as long as it lives, and a breach fails
// the running test. Callers hold it in a local declared after a local model, so that it is
// destroyed before the model it watches.
std::unique_ptr<QAbstractItemModelTester> tester(QAbstractItemModel *model)
{
    return std::make_unique<QAbstractItemModelTester>(
        model, QAbstractItemModelTester::FailureReportingMode::QtTest);
}

} // namespace

// Qt Test runs the private slots as tests, except for the specially named initTestCase,
// cleanupTestCase, init and the _data slots. One project and one motif model serve the whole
// class; what a test changes in the model is undone by init before the next one.
class TestMotifViews : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void canReparent_data();
    void canReparent();
    void colourAndParentChanges();
    void titleFilter();
    void groupFilter();
    void proxyShowsTopLevelInSourceOrder();
    void proxySorts();
    void proxyManualOrder();
    void proxyArrangementSwitch_data();
    void proxyArrangementSwitch();
    void proxyChildrenOfOneParent();
    void proxyShowsMotifsOnLoopsOfParents();
    void comboRowsAndMapping();
    void comboResetsOnceAfterBurst();
    void comboWithoutSource();
    void comboOfEmptyProject();

private:
    void install(const QList<Motif> &motifs);

    // Holds the project file, so it has to outlive the open project: cleanupTestCase closes the
    // project before this member is destroyed and removes the directory.
    QTemporaryDir m_dir;
    // Belongs to the session, not to this class. It is fetched after the project is opened and is
    // not deleted here.
    MotifModel *m_model = nullptr;
    // The motifs of tree() as the service stores and lists them.
    QList<Motif> m_stored;
};

// The project is opened first because the model is taken from the open session. If a check fails
// here, Qt Test skips the test functions, so they can use m_model without testing it for null.
void TestMotifViews::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY(openMotiflessProject(m_dir.filePath(QStringLiteral("seeded.tpj"))));
    m_model = TPJFile::instance()->getMotifModel();
    QVERIFY(m_model);
    // The tests go on using the ids and rows of tree(), so storing must keep both. The next line
    // compares the number of motifs alone.
    m_stored = storeMotifs(tree());
    QCOMPARE(m_stored.size(), tree().size());
}

void TestMotifViews::cleanupTestCase()
{
    closeProject();
}

// Runs before each data row as well as before each plain test.
void TestMotifViews::init()
{
    install(m_stored);
}

// Replaces the model's content without writing to the project, so a test can install motifs of its
// own and the stored ones come back with the next init. The group filter is switched off here, but
// the title filter is not, so a test that sets one clears it again. Events are processed at the
// end so that the queued reload does not run while a test is counting signals.
void TestMotifViews::install(const QList<Motif> &motifs)
{
    m_model->clear();
    m_model->applyGroupFilter(false);
    m_model->setData(motifs);
    // The counts reload that the install queued: no motif has a coding.
    QCoreApplication::processEvents();
}

// The expectations fit a limit of three levels: the level of the new parent plus the height of the
// moved branch may not exceed 3. Motif 5 with its child 6 has height 2, so under motif 1 it
// reaches level 3 and is allowed, while under motif 3, itself on level 2, it would reach level 4.
void TestMotifViews::canReparent_data()
{
    QTest::addColumn<int>("motifId");
    QTest::addColumn<int>("newParentId");
    QTest::addColumn<bool>("allowed");
    QTest::addRow("onto itself") << 10 << 10 << false;
    // As a stored parent id, -1 means top level, but as a target it is refused like an id that
    // does not exist.
    QTest::addRow("onto -1") << 10 << -1 << false;
    QTest::addRow("onto a missing motif") << 10 << 99 << false;
    QTest::addRow("a missing motif") << 99 << 1 << false;
    QTest::addRow("with children under top level") << 5 << 1 << true;
    QTest::addRow("with children under second level") << 5 << 3 << false;
    // Motif 12 has height 3, so even a top-level parent would push motifs 6 and 8 to level 4.
    QTest::addRow("with grandchildren") << 12 << 1 << false;
    QTest::addRow("leaf under top level") << 10 << 1 << true;
    QTest::addRow("leaf under second level") << 10 << 3 << true;
    QTest::addRow("leaf under third level") << 10 << 8 << false;
    // Motif 11 is stored with parent 0 and counts as top level, so the leaf lands on level 2.
    QTest::addRow("leaf under parent-0 motif") << 10 << 11 << true;
}

void TestMotifViews::canReparent()
{
    QFETCH(int, motifId);
    QFETCH(int, newParentId);
    QFETCH(bool, allowed);
    QCOMPARE(m_model->canReparent(motifId, newParentId), allowed);
}

// Both changes go in through addOrUpdateModel, which compares the motif with the stored one and
// announces what differs: the colour by its own signal and one role, the parent by two dataChanged
// signals.
void TestMotifViews::colourAndParentChanges()
{
    auto check = tester(m_model);
    QSignalSpy colour(m_model, &MotifModel::motifColorChanged);
    QSignalSpy dataChanged(m_model, &QAbstractItemModel::dataChanged);
    const int last = m_model->rowCount() - 1;
    QVERIFY(m_model->data(m_model->index(0), MotifModel::HAS_CHILDREN_ROLE()) == false);
    QVERIFY(m_model->data(m_model->index(9), MotifModel::HAS_CHILDREN_ROLE()) == true);

    // The edit is made on a local Motif; the model learns of it from addOrUpdateModel.
    Motif recoloured = m_model->findItemWithId(1);
    recoloured.setColor(QColor(Qt::green));
    m_model->addOrUpdateModel(recoloured);
    QCOMPARE(colour.count(), 1);
    QCOMPARE(colour.at(0).at(0).value<Motif>().color(), QColor(Qt::green));
    QCOMPARE(dataChanged.count(), 1);
    QCOMPARE(dataChanged.at(0).at(0).toModelIndex().row(), 0);
    QCOMPARE(dataChanged.at(0).at(2).value<QVector<int>>(), QVector<int>{259});
    // Emptied so that the counts and at(0) below refer to the parent change alone.
    colour.clear();
    dataChanged.clear();

    // The first signal spans rows 0 to 10, because a move can alter whether the old and the new
    // parent have children, and those may be anywhere in the list. The second carries the moved
    // motif's own role. Motif 1 gains its first child, and the three children of motif 12 stay.
    Motif moved = m_model->findItemWithId(10);
    moved.setParentMotifId(1);
    m_model->addOrUpdateModel(moved);
    QCOMPARE(colour.count(), 0);
    QCOMPARE(dataChanged.count(), 2);
    QCOMPARE(dataChanged.at(0).at(0).toModelIndex().row(), 0);
    QCOMPARE(dataChanged.at(0).at(1).toModelIndex().row(), last);
    QCOMPARE(dataChanged.at(0).at(2).value<QVector<int>>(),
             QVector<int>{MotifModel::HAS_CHILDREN_ROLE()});
    QCOMPARE(dataChanged.at(1).at(2).value<QVector<int>>(), QVector<int>{258});
    QVERIFY(m_model->data(m_model->index(0), MotifModel::HAS_CHILDREN_ROLE()) == true);
    QCOMPARE(m_model->motifsForParent(1).size(), 1);
    QCOMPARE(m_model->motifsForParent(12).size(), 3);
}

// The filter changes what VisibleRole answers and leaves the rows in place, so the loop walks the
// full list. The empty role list in the signal is Qt's way of saying that any role may have
// changed. "ALPHA" finds both spellings, so case does not count.
void TestMotifViews::titleFilter()
{
    auto check = tester(m_model);
    QSignalSpy dataChanged(m_model, &QAbstractItemModel::dataChanged);
    m_model->filterMotifsByName(QStringLiteral("ALPHA"));
    QCOMPARE(dataChanged.count(), 1);
    QCOMPARE(dataChanged.at(0).at(2).value<QVector<int>>(), QVector<int>());
    QList<int> visible;
    for (int row = 0; row < m_model->rowCount(); ++row) {
        if (m_model->data(m_model->index(row), VisibleRole).toBool())
            visible.append(m_model->get(row).getId());
    }
    QCOMPARE(visible, (QList<int>{2, 20}));
    m_model->filterMotifsByName(QString());
    QCOMPARE(dataChanged.count(), 2);
    for (int row = 0; row < m_model->rowCount(); ++row)
        QVERIFY(m_model->data(m_model->index(row), VisibleRole).toBool());
}

// With the filter on, a motif is hidden until setMotifVisibleInGroup names it. Switching on a
// filter that is already on and naming the unknown id 99 change nothing, so the signal count stays
// put after both.
void TestMotifViews::groupFilter()
{
    auto check = tester(m_model);
    QSignalSpy dataChanged(m_model, &QAbstractItemModel::dataChanged);
    m_model->applyGroupFilter(true);
    QCOMPARE(dataChanged.count(), 1);
    for (int row = 0; row < m_model->rowCount(); ++row)
        QVERIFY(!m_model->data(m_model->index(row), VisibleRole).toBool());
    m_model->applyGroupFilter(true);
    QCOMPARE(dataChanged.count(), 1);
    m_model->setMotifVisibleInGroup(12, true);
    QCOMPARE(dataChanged.count(), 2);
    QVERIFY(m_model->data(m_model->index(9), VisibleRole).toBool());
    m_model->setMotifVisibleInGroup(99, true);
    QCOMPARE(dataChanged.count(), 2);
    m_model->applyGroupFilter(false);
    QCOMPARE(dataChanged.count(), 3);
    for (int row = 0; row < m_model->rowCount(); ++row)
        QVERIFY(m_model->data(m_model->index(row), VisibleRole).toBool());
}

// No source is set: a new proxy already shows the session's model. Motif 11 is listed with its
// parent 0 beside those with parent -1.
void TestMotifViews::proxyShowsTopLevelInSourceOrder()
{
    MotifProxyModel proxy;
    auto check = tester(&proxy);
    QSignalSpy count(&proxy, &MotifProxyModel::countChanged);
    QCOMPARE(proxy.parentMotifId(), -1);
    QCOMPARE(proxy.sortType(), 0);
    QCOMPARE(proxyIds(proxy), (QList<int>{1, 2, 10, 11, 12, 20}));
    QCOMPARE(proxy.count(), 6);
    QCOMPARE(proxy.currentSortOrder(), (QList<int>{1, 2, 10, 11, 12, 20}));
    QCOMPARE(proxy.get(1).value(QStringLiteral("title")).toString(), QStringLiteral("Alpha"));
    // Valid rows are 0 to 5; a row outside them gives an empty map.
    QVERIFY(proxy.get(-1).isEmpty());
    QVERIFY(proxy.get(6).isEmpty());
    QCOMPARE(proxy.getAllItems().size(), 6);

    m_model->addOrUpdateModel(motif(30, -1, QStringLiteral("new")));
    QCOMPARE(count.count(), 1);
    QCOMPARE(proxy.count(), 7);
    // Motif 31 goes under motif 12, so the source grows but this proxy keeps its 7 rows and
    // countChanged stays silent.
    m_model->addOrUpdateModel(motif(31, 12, QStringLiteral("child")));
    QCOMPARE(count.count(), 1);
    m_model->deleteModel(30);
    QCOMPARE(count.count(), 2);
    m_model->clear();
    QCOMPARE(count.count(), 3);
    QCOMPARE(proxy.count(), 0);
}

void TestMotifViews::proxySorts()
{
    MotifProxyModel proxy;
    auto check = tester(&proxy);
    QSignalSpy sortType(&proxy, &MotifProxyModel::sortTypeChanged);
    proxy.setSortType(MotifProxyModel::ByTitleDescending);
    proxy.setSortType(MotifProxyModel::ByTitleDescending);
    QCOMPARE(sortType.count(), 1);
    QCOMPARE(proxy.sortRole(), TitleRole);
    // "Alpha" and "alpha" sort together after "bravo", so case does not separate them from the
    // rest. Their own order is fixed too: 20 comes before 2 here and after it when ascending,
    // whereas a tie left in source order would give 2 first both times.
    QCOMPARE(proxyIds(proxy), (QList<int>{12, 1, 10, 11, 20, 2}));

    // Going back to NoSort resets the role but leaves the rows as the last sort put them; the
    // source order does not return.
    proxy.setSortType(MotifProxyModel::NoSort);
    QCOMPARE(sortType.count(), 2);
    QCOMPARE(proxy.sortRole(), 0);
    QCOMPARE(proxyIds(proxy), (QList<int>{12, 1, 10, 11, 20, 2}));

    proxy.setSortType(MotifProxyModel::ByTimestampDescending);
    QCOMPARE(proxy.sortRole(), 262);
    proxy.setSortType(MotifProxyModel::ByNumberOfHighlights);
    QCOMPARE(proxy.sortRole(), MotifModel::HIGHLIGHTS_COUNT_ROLE());
    QCOMPARE(proxy.sortOrder(), Qt::AscendingOrder);
}

// The order list and the manual switch are separate: a list set while manual sort is off is kept
// and shows when it is turned on. Manual sort also turns off dynamicSortFilter, and ending it
// turns that on again.
void TestMotifViews::proxyManualOrder()
{
    MotifProxyModel proxy;
    auto check = tester(&proxy);
    QSignalSpy manual(&proxy, &MotifProxyModel::manualSortChanged);
    QSignalSpy order(&proxy, &MotifProxyModel::manualSortOrderChanged);
    proxy.setParentMotifId(12);
    QCOMPARE(proxyIds(proxy), (QList<int>{3, 5, 7}));
    proxy.setManualSortOrder({7, 3});
    QCOMPARE(proxyIds(proxy), (QList<int>{3, 5, 7}));
    proxy.setManualSort(true);
    proxy.setManualSort(true);
    QCOMPARE(manual.count(), 1);
    QCOMPARE(order.count(), 0);
    QVERIFY(!proxy.dynamicSortFilter());
    // Motif 5 is missing from the list {7, 3} and goes in front of the listed ones.
    QCOMPARE(proxyIds(proxy), (QList<int>{5, 7, 3}));
    QCOMPARE(proxy.currentSortOrder(), (QList<int>{5, 7, 3}));
    // With manual sort on, a new list takes effect at once. For the repeated 3 the first position
    // counts: had the last one counted, the result would be 7, 3, 5.
    proxy.setManualSortOrder({3, 7, 3, 5});
    QCOMPARE(proxyIds(proxy), (QList<int>{3, 7, 5}));
    proxy.setManualSort(false);
    QCOMPARE(manual.count(), 2);
    QVERIFY(proxy.dynamicSortFilter());
}

void TestMotifViews::proxyArrangementSwitch_data()
{
    // An arrangement is a sort type with manual sort on or off; the canvas sets the sort type
    // before manual sort when both change.
    QTest::addColumn<int>("fromType");
    // The type columns hold sort types as numbers: 0 is no sort, 4 title ascending and 5 title
    // descending.
    QTest::addColumn<bool>("fromManual");
    QTest::addColumn<int>("toType");
    QTest::addColumn<bool>("toManual");
    QTest::addColumn<bool>("sortTypeFirst");
    QTest::addColumn<QList<int>>("expected");
    // This order differs from the source order and from both title orders, so rows left over from
    // the previous arrangement cannot pass for it.
    const QList<int> manual{20, 11, 1, 12, 10, 2};
    const QList<int> titleAscending{2, 20, 11, 10, 1, 12};
    const QList<int> titleDescending{12, 1, 10, 11, 20, 2};
    QTest::addRow("manual to title descending")
        << 0 << true << 5 << false << true << titleDescending;
    QTest::addRow("manual to title descending, manual sort first")
        << 0 << true << 5 << false << false << titleDescending;
    QTest::addRow("manual to title ascending") << 0 << true << 4 << false << true << titleAscending;
    QTest::addRow("title descending to manual") << 5 << false << 0 << true << true << manual;
    QTest::addRow("title descending to manual, manual sort first")
        << 5 << false << 0 << true << false << manual;
    QTest::addRow("title ascending to title descending")
        << 4 << false << 5 << false << true << titleDescending;
    QTest::addRow("title descending to title ascending")
        << 5 << false << 4 << false << true << titleAscending;
}

void TestMotifViews::proxyArrangementSwitch()
{
    QFETCH(int, fromType);
    QFETCH(bool, fromManual);
    QFETCH(int, toType);
    QFETCH(bool, toManual);
    QFETCH(bool, sortTypeFirst);
    QFETCH(QList<int>, expected);
    MotifProxyModel proxy;
    auto check = tester(&proxy);
    // Given before the starting arrangement, so the order is known in every data row, also where
    // manual sort comes last.
    proxy.setManualSortOrder({20, 11, 1, 12, 10, 2});
    proxy.setSortType(fromType);
    proxy.setManualSort(fromManual);
    // Both call orders must end in the same rows, because the caller may pass through a state in
    // between, such as manual sort off with no sort type yet.
    if (sortTypeFirst) {
        proxy.setSortType(toType);
        proxy.setManualSort(toManual);
    } else {
        proxy.setManualSort(toManual);
        proxy.setSortType(toType);
    }
    QCOMPARE(proxyIds(proxy), expected);
    QCOMPARE(proxy.currentSortOrder(), expected);
}

// The proxy filters by parent and not by title: with the filter on "three", motifs 5 and 7 stay as
// rows and merely report VisibleRole false. Row 1 is motif 5.
void TestMotifViews::proxyChildrenOfOneParent()
{
    MotifProxyModel proxy;
    auto check = tester(&proxy);
    QSignalSpy parent(&proxy, &MotifProxyModel::parentMotifIdChanged);
    QSignalSpy count(&proxy, &MotifProxyModel::countChanged);
    m_model->filterMotifsByName(QStringLiteral("three"));
    proxy.setParentMotifId(12);
    proxy.setParentMotifId(12);
    QCOMPARE(parent.count(), 1);
    // The rows go from six to three, but how many times the change is announced on the way is left
    // open.
    QVERIFY(count.count() >= 1);
    QCOMPARE(proxyIds(proxy), (QList<int>{3, 5, 7}));
    QVERIFY(!proxy.index(1, 0).data(VisibleRole).toBool());
    // A parent change moves the motif into or out of the proxy at once.
    Motif moved = m_model->findItemWithId(10);
    moved.setParentMotifId(12);
    m_model->addOrUpdateModel(moved);
    QCOMPARE(proxyIds(proxy), (QList<int>{3, 5, 7, 10}));
    m_model->filterMotifsByName(QString());
}

// A file may hold motifs that are each other's parents (the service leaves such loops): every
// one of them shows, at the top level, once; a child of a looped motif stays its child.
void TestMotifViews::proxyShowsMotifsOnLoopsOfParents()
{
    // There are two loops: 2 and 3 name each other, and 4 has parent 6, 6 has parent 5 and 5 has
    // parent 4. Motif 7 hangs below a looped motif, and 1 with its child 8 is an ordinary branch
    // for comparison.
    install({motif(1, -1, QStringLiteral("top")), motif(2, 3, QStringLiteral("two a")),
             motif(3, 2, QStringLiteral("two b")), motif(4, 6, QStringLiteral("three a")),
             motif(5, 4, QStringLiteral("three b")), motif(6, 5, QStringLiteral("three c")),
             motif(7, 2, QStringLiteral("below the loop")), motif(8, 1, QStringLiteral("child"))});
    MotifProxyModel top;
    auto check = tester(&top);
    QCOMPARE(proxyIds(top), (QList<int>{1, 2, 3, 4, 5, 6}));
    QCOMPARE(m_model->treeRows(2), 2); // itself and motif 7, not motif 3 again

    MotifProxyModel children;
    auto checkChildren = tester(&children);
    // Motif 3 also names 2 as its parent, but it already shows at the top level, so 7 is the one
    // row. For the same reason motif 6 has no rows below, although 4 names it.
    children.setParentMotifId(2);
    QCOMPARE(proxyIds(children), QList<int>{7});
    children.setParentMotifId(6);
    QCOMPARE(proxyIds(children), QList<int>{});
    children.setParentMotifId(1);
    QCOMPARE(proxyIds(children), QList<int>{8});

    // Breaking the loop puts the motif back under its parent.
    Motif fixed = m_model->findItemWithId(2);
    // With 2 at the top level, 3 has a real parent again and moves from the top proxy to the one
    // for motif 2. The other loop is untouched, so 4, 5 and 6 stay at the top.
    fixed.setParentMotifId(-1);
    m_model->addOrUpdateModel(fixed);
    QCOMPARE(proxyIds(top), (QList<int>{1, 2, 4, 5, 6}));
    children.setParentMotifId(2);
    QCOMPARE(proxyIds(children), (QList<int>{3, 7}));
}

void TestMotifViews::comboRowsAndMapping()
{
    // Motif 3 names a parent that is not installed and is listed all the same, since the combo box
    // shows a flat list. The titles test a sort that ignores case: "b" comes last, although plain
    // character order would put it before "a".
    install({motif(1, -1, QStringLiteral("b")), motif(2, -1, QStringLiteral("A")),
             motif(3, 12, QStringLiteral("a"))});
    MotifComboBoxModel combo;
    auto check = tester(&combo);
    QSignalSpy reset(&combo, &QAbstractItemModel::modelReset);
    QSignalSpy text(&combo, &ComboBoxProxyModel::dummyEntryTextChanged);
    combo.setDummyEntryText(QStringLiteral("-- Not Assigned --"));
    combo.setDummyEntryText(QStringLiteral("-- Not Assigned --"));
    QCOMPARE(text.count(), 1);

    QCOMPARE(combo.rowCount(), 4);
    QStringList titles;
    for (int row = 0; row < combo.rowCount(); ++row)
        titles.append(combo.index(row, 0).data(TitleRole).toString());
    QCOMPARE(titles, (QStringList{QStringLiteral("-- Not Assigned --"), QStringLiteral("A"),
                                  QStringLiteral("a"), QStringLiteral("b")}));
    // Row 0 is the placeholder, so motifs start at row 1. An unknown id maps to row 0, and row 0
    // or a row out of range maps back to -1, so a caller gets a usable value either way.
    QCOMPARE(combo.findIndex(3), 2);
    QCOMPARE(combo.findIndex(99), 0);
    QCOMPARE(combo.getMotifId(2), 3);
    QCOMPARE(combo.getMotifId(0), -1);
    QCOMPARE(combo.getMotifId(-1), -1);
    QCOMPARE(combo.getMotifId(4), -1);

    const QModelIndex placeholder = combo.index(0, 0);
    QVERIFY(combo.data(placeholder, Qt::FontRole).value<QFont>().italic());
    QVERIFY(!combo.data(placeholder, Qt::DecorationRole).isValid());
    QVERIFY(!combo.data(placeholder, Qt::SizeHintRole).isValid());
    // The placeholder answers the id role with its text, not with a number. Callers that need an
    // id should use getMotifId, which gives -1 for this row.
    QCOMPARE(combo.data(placeholder, IdRole).toString(), QStringLiteral("-- Not Assigned --"));
    QCOMPARE(combo.flags(placeholder), Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    QCOMPARE(combo.get(0).value(QStringLiteral("motifId")).toString(),
             QStringLiteral("-- Not Assigned --"));
    QCOMPARE(combo.get(3).value(QStringLiteral("motifId")).toInt(), 1);
    QVERIFY(combo.get(-1).isEmpty());
    QVERIFY(combo.get(combo.rowCount()).isEmpty());
    QVERIFY(!combo.index(combo.rowCount(), 0).isValid());
    QCOMPARE(combo.getAllItems().size(), 4);

    // A rename shows after the reset, 200 ms later; the rows keep their count until then.
    Motif renamed = m_model->findItemWithId(2);
    renamed.setTitle(QStringLiteral("c"));
    m_model->addOrUpdateModel(renamed);
    QCOMPARE(reset.count(), 0);
    // The wait runs the event loop, which the delayed reset needs. The titles are then "a", "b"
    // and "c", so motif 2 has moved from row 1 to row 3.
    QTRY_COMPARE(reset.count(), 1);
    QCOMPARE(combo.findIndex(2), 3);
    QCOMPARE(combo.index(1, 0).data(TitleRole).toString(), QStringLiteral("a"));

    // A removed motif leaves an empty row until the reset.
    m_model->deleteModel(1);
    // Motif 1 was on row 2, yet row 3 is the empty one: the row count is held until the reset,
    // while the rows are looked up in the source as it is now.
    QCOMPARE(combo.rowCount(), 4);
    QCOMPARE(combo.getMotifId(3), -1);
    QVERIFY(!combo.index(3, 0).data(TitleRole).isValid());
    QTRY_COMPARE(reset.count(), 2);
    QCOMPARE(combo.rowCount(), 3);
}

// Ten quick changes must end in one reset, timed from the last of them. Until then the combo box
// keeps the single placeholder row it had with the empty source.
void TestMotifViews::comboResetsOnceAfterBurst()
{
    QStandardItemModel source;
    ComboBoxProxyModel combo(QStringLiteral("-- New Value --"));
    combo.setSourceModel(&source);
    auto check = tester(&combo);
    QSignalSpy reset(&combo, &QAbstractItemModel::modelReset);
    QElapsedTimer sinceLast;
    for (int i = 0; i < 10; ++i) {
        source.appendRow(new QStandardItem(QString::number(i)));
        // Restarted with each append, so that it ends up measuring from the last one.
        sinceLast.start();
        QTest::qWait(10);
    }
    QCOMPARE(reset.count(), 0);
    QCOMPARE(combo.rowCount(), 1);
    QTRY_COMPARE(reset.count(), 1);
    // Appends run for about 100 ms, so a delay counted from the first would fire some 100 ms after
    // the last and fail here. The 10 ms below the full 200 allow for the timer's tolerance.
    QVERIFY(sinceLast.elapsed() >= 190);
    QCOMPARE(combo.rowCount(), 11);
    QCOMPARE(combo.index(10, 0).data().toString(), QStringLiteral("9"));
    // Longer than the delay, so a second pending reset would show up.
    QTest::qWait(250);
    QCOMPARE(reset.count(), 1);
    // A child row of the source has no row here.
    source.item(0)->appendRow(new QStandardItem(QStringLiteral("child")));
    QVERIFY(!combo.mapFromSource(source.index(0, 0, source.index(0, 0))).isValid());
}

// With no source the placeholder is still there and getAllItems includes it, so a view has one row
// to show.
void TestMotifViews::comboWithoutSource()
{
    ComboBoxProxyModel combo(QStringLiteral("none"));
    auto check = tester(&combo);
    QCOMPARE(combo.rowCount(), 1);
    QCOMPARE(combo.index(0, 0).data().toString(), QStringLiteral("none"));
    QCOMPARE(combo.getAllItems().size(), 1);
}

// The placeholder is also what remains when the source has no motifs: a search falls back to row
// 0, and that row stands for no motif.
void TestMotifViews::comboOfEmptyProject()
{
    install({});
    MotifComboBoxModel combo;
    auto check = tester(&combo);
    QCOMPARE(combo.rowCount(), 1);
    QCOMPARE(combo.findIndex(1), 0);
    QCOMPARE(combo.getMotifId(0), -1);
}

TESSARO_TEST_MAIN(TestMotifViews)
#include "tst_motifviews.moc"
