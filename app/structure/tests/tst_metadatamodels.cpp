// The session's metadata key, value and link models and their proxies on a project of the real
// local service, with changes written through the session.

#include "batchoperationmanager.h"
#include "projectfixture.h"
#include "sourcemetadatakeyproxymodel.h"
#include "sourcemetadataproxymodel.h"
#include "sourcemetadatavaluecomboboxproxymodel.h"
#include "sourcemetadatavalueproxymodel.h"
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
    // The fifth spy watches layoutChanged, the signal by which a proxy reports a new row order
    // without inserting or removing anything.
    explicit ModelSpies(QAbstractItemModel *model)
        : m_inserted(model, &QAbstractItemModel::rowsInserted)
        , m_removed(model, &QAbstractItemModel::rowsRemoved)
        , m_changed(model, &QAbstractItemModel::dataChanged)
        , m_reset(model, &QAbstractItemModel::modelReset)
        , m_layout(model, &QAbstractItemModel::layoutChanged)
    {
    }

    // "inserted I removed R changed C reset X layout L", then every count back to 0.
    QString take()
    {
        const QString counts = QStringLiteral("inserted %1 removed %2 changed %3 reset %4 layout %5")
                                   .arg(m_inserted.size())
                                   .arg(m_removed.size())
                                   .arg(m_changed.size())
                                   .arg(m_reset.size())
                                   .arg(m_layout.size());
        // The counts are already in the string at this point, so clearing cannot affect the
        // result. It does drop what changes() reads, so changes() has to be called before take().
        clear();
        return counts;
    }
    // Called alone where the number of notices is not fixed, as after storing an unchanged link in
    // linkWithNewValue.
    void clear()
    {
        m_inserted.clear();
        m_removed.clear();
        m_changed.clear();
        m_reset.clear();
        m_layout.clear();
    }
    // The rows and roles of each dataChanged since the last take, as "first-last:roles".
    QStringList changes() const
    {
        QStringList list;
        for (const QList<QVariant> &args : m_changed) {
            QStringList roles;
            // The roles keep the order in which the model announced them. An empty role list gives
            // text that ends in the colon.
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
    QSignalSpy m_layout;
};

// The text take() gives when no signal came; its wording has to match the format there.
QString nothing()
{
    return QStringLiteral("inserted 0 removed 0 changed 0 reset 0 layout 0");
}

// Gives one role of the rows in their current order, so a comparison checks filter and sort
// together. A row without data for the role would appear as 0.
QList<int> column(const QAbstractItemModel &model, int role)
{
    QList<int> ids;
    for (int row = 0; row < model.rowCount(); ++row)
        ids.append(model.index(row, 0).data(role).toInt());
    return ids;
}

QStringList texts(const QAbstractItemModel &model, int role)
{
    QStringList list;
    for (int row = 0; row < model.rowCount(); ++row)
        list.append(model.index(row, 0).data(role).toString());
    return list;
}

// The checks run as long as the returned object lives, so tests hold it in a local variable
// declared after the model it watches.
std::unique_ptr<QAbstractItemModelTester> tester(QAbstractItemModel *model)
{
    return std::make_unique<QAbstractItemModelTester>(
        model, QAbstractItemModelTester::FailureReportingMode::QtTest);
}

// Role numbers belong to each model separately, so 257 is the id role of keys, values and links
// alike.
constexpr int KeyIdRole = 257;
constexpr int ValueIdRole = 257;
constexpr int ValueTextRole = 259;
constexpr int LinkIdRole = 257;
// The text of a link's value is not stored in the link but looked up by value id. It can therefore
// change, and must be announced, without any change to the link itself.
constexpr int LinkValueRole = 263;

// Author and time are fixed to keep the calls short. The service stamps its own time on saving, so
// the tests do not compare this one.
SourceMetadata link(int id, int sourceId, int keyId, int valueId)
{
    return SourceMetadata(id, sourceId, keyId, valueId, QStringLiteral("ann"),
                          QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5), Qt::UTC));
}

} // namespace

// The slots run in declaration order on one shared session, and those that write put back the rows
// later ones rely on. linkLookups deletes value 33 for good and therefore has to stay last.
class TestMetadataModels : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void keyNamesExact_data();
    void keyNamesExact();
    void keyProxySorts();
    void sameSortTypeDoesNothing();
    void keyWithUnknownId();
    void sortTypesDropDown();
    void batchEndReloadsOnce();

    void valueProxyFiltersByKey_data();
    void valueProxyFiltersByKey();
    void valueProxySortsByText();
    void valueLookups();
    void valueChangesSignalTextOnly();
    void valueDropDown();

    void linkToMissingValue();
    void renamedValueRefreshesEveryLink();
    void linkWithNewValue();
    void linkProxyFilters_data();
    void linkProxyFilters();
    void linkProxySwitchSeesChangedLinks();
    void linkLookups();

private:
    TPJFile *m_session = nullptr;
    QTemporaryDir m_dir;
};

void TestMetadataModels::initTestCase()
{
    // QSignalSpy stores signal arguments as variants. These three types occur in dataChanged and
    // layoutChanged and must be registered before a spy listens to them.
    qRegisterMetaType<QVector<int>>();
    qRegisterMetaType<QList<QPersistentModelIndex>>();
    qRegisterMetaType<QAbstractItemModel::LayoutChangeHint>();
    QVERIFY(m_dir.isValid());
    m_session = TPJFile::instance();
    ProjectFixture project;
    project.question(1, QStringLiteral("Q"), 1);
    for (int id = 1; id <= 5; ++id)
        project.source(id, QStringLiteral("s%1").arg(id));
    project.answer(1, 1, 1, QStringLiteral("text"));
    // The names cover the awkward cases: 10 and 11 differ only in case, 13 and 14 are equal, and
    // 15 gets no values.
    project.key(10, QStringLiteral("Age"));
    project.key(11, QStringLiteral("age"));
    project.key(12, QStringLiteral("Colour"));
    project.key(13, QStringLiteral("Dup"));
    project.key(14, QStringLiteral("Dup"));
    project.key(15, QStringLiteral("Empty"));
    project.value(20, 10, QStringLiteral("30"));
    project.value(21, 10, QStringLiteral("40"));
    // These four texts are out of alphabetical order and mix upper and lower case, so id order and
    // both kinds of text order can be told apart.
    project.value(30, 12, QStringLiteral("red"));
    project.value(31, 12, QStringLiteral("Zed"));
    project.value(32, 12, QStringLiteral("alpha"));
    project.value(33, 12, QStringLiteral("blue"));
    project.value(40, 13, QStringLiteral("x"));
    // Value 20 is held by rows 0, 1 and 4; link 108's value does not exist.
    project.link(101, 1, 10, 20);
    project.link(102, 2, 10, 20);
    project.link(103, 1, 12, 30);
    project.link(104, 1, 12, 32);
    project.link(105, 3, 10, 20);
    project.link(106, 2, 12, 31);
    project.link(107, 3, 12, 33);
    project.link(108, 4, 13, 99);
    QVERIFY(project.storeAndOpen(m_dir.filePath(QStringLiteral("metadata.tpj"))));
    QCOMPARE(m_session->getSourceMetadataKeyModel()->rowCount(), 6);
    QCOMPARE(m_session->getSourceMetadataValueModel()->rowCount(), 7);
    QCOMPARE(m_session->getSourceMetadataModel()->rowCount(), 8);

    // A key pushed after the load stands at the end, out of id order.
    m_session->saveMetadataKey(SourceMetadataKey(5, false, false, QStringLiteral("Zulu")));
    // The save reaches the model later, when its push is handled, so the row count is polled
    // before the order is read.
    QTRY_COMPARE(m_session->getSourceMetadataKeyModel()->rowCount(), 7);
    QCOMPARE(column(*m_session->getSourceMetadataKeyModel(), KeyIdRole),
             (QList<int>{10, 11, 12, 13, 14, 15, 5}));
}

void TestMetadataModels::cleanupTestCase()
{
    TPJFile::instance()->closeAndReset();
}

void TestMetadataModels::keyNamesExact_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("keyId");
    QTest::addRow("capitalised") << "Age" << 10;
    QTest::addRow("lower case") << "age" << 11;
    QTest::addRow("capitals throughout") << "AGE" << -1;
    QTest::addRow("trailing blank") << "Age " << -1;
    // Two keys share this name, and the lookup gives the one in the later row, 14 rather than 13.
    QTest::addRow("two equal names: the later row") << "Dup" << 14;
    QTest::addRow("pushed key") << "Zulu" << 5;
}

void TestMetadataModels::keyNamesExact()
{
    QFETCH(QString, name);
    QFETCH(int, keyId);
    SourceMetadataKeyProxyModel proxy;
    auto check = tester(&proxy);
    QCOMPARE(m_session->getSourceMetadataKeyModel()->findKeyId(name), keyId);
    QCOMPARE(proxy.findKeyId(name), keyId);
    // hasKey() has to agree with findKeyId(), for which -1 means not found.
    QCOMPARE(proxy.hasKey(name), keyId > 0);
    // A sorted proxy scans its own rows; equal names keep the model's order.
    proxy.setSortType(SourceMetadataKeyProxyModel::SortAlphaNumericDescending);
    // The last match wins here too. If the descending sort turned the two "Dup" rows round, 13
    // would stand last and be returned instead of 14.
    QCOMPARE(proxy.findKeyId(name), keyId);
}

void TestMetadataModels::keyProxySorts()
{
    SourceMetadataKeyModel *keys = m_session->getSourceMetadataKeyModel();
    // Watches the session's model during the sorts, to show at the end that ordering a proxy sends
    // no notice from its source.
    ModelSpies modelSpies(keys);
    SourceMetadataKeyProxyModel proxy;
    auto check = tester(&proxy);
    ModelSpies spies(&proxy);
    QSignalSpy sortType(&proxy, &SourceMetadataKeyProxyModel::sortTypeChanged);
    QCOMPARE(proxy.sortType(), SourceMetadataKeyProxyModel::SortDefault);
    // The proxy starts with SortDefault but has not been sorted yet, so key 5 still stands last,
    // as in the model.
    QCOMPARE(column(proxy, KeyIdRole), (QList<int>{10, 11, 12, 13, 14, 15, 5}));

    // A new sort role re-sorts at once, then the new order sorts again: two layout changes.
    proxy.setSortType(SourceMetadataKeyProxyModel::SortAlphaNumericAscending);
    QCOMPARE(sortType.size(), 1);
    QCOMPARE(spies.take(), QStringLiteral("inserted 0 removed 0 changed 0 reset 0 layout 2"));
    // Code units, not the locale: upper case before lower case.
    QCOMPARE(texts(proxy, 260),
             QStringList({"Age", "Colour", "Dup", "Dup", "Empty", "Zulu", "age"}));

    // Goes through the property system with a plain number; 2 is the descending type. The sort
    // role stays the key text and only the direction changes, so one layout change is enough.
    proxy.setProperty("sortType", 2);
    QCOMPARE(sortType.size(), 2);
    QCOMPARE(spies.take(), QStringLiteral("inserted 0 removed 0 changed 0 reset 0 layout 1"));
    QCOMPARE(texts(proxy, 260),
             QStringList({"age", "Zulu", "Empty", "Dup", "Dup", "Colour", "Age"}));

    proxy.setSortType(SourceMetadataKeyProxyModel::SortDefault);
    QCOMPARE(sortType.size(), 3);
    // Both the role and the direction change on the way back from descending text order, hence two
    // layout changes again.
    QCOMPARE(spies.take(), QStringLiteral("inserted 0 removed 0 changed 0 reset 0 layout 2"));
    // Choosing the default after another sort orders by id, so key 5 comes first, while a proxy
    // that was never sorted shows it last.
    QCOMPARE(column(proxy, KeyIdRole), (QList<int>{5, 10, 11, 12, 13, 14, 15}));
    QCOMPARE(proxy.get(0).value("key").toString(), QStringLiteral("Zulu"));
    QCOMPARE(modelSpies.take(), nothing());
}

void TestMetadataModels::sameSortTypeDoesNothing()
{
    SourceMetadataKeyProxyModel proxy;
    auto check = tester(&proxy);
    ModelSpies spies(&proxy);
    QSignalSpy sortType(&proxy, &SourceMetadataKeyProxyModel::sortTypeChanged);
    // The proxy already has this type, so the call must return without sorting. A sort by id would
    // move key 5 to the front, which the order check below would catch.
    proxy.setSortType(SourceMetadataKeyProxyModel::SortDefault);
    QCOMPARE(sortType.size(), 0);
    QCOMPARE(spies.take(), nothing());
    // Still unsorted: the model's order.
    QCOMPARE(column(proxy, KeyIdRole), (QList<int>{10, 11, 12, 13, 14, 15, 5}));

    proxy.setSortType(SourceMetadataKeyProxyModel::SortAlphaNumericAscending);
    QCOMPARE(sortType.size(), 1);
    QCOMPARE(spies.take(), QStringLiteral("inserted 0 removed 0 changed 0 reset 0 layout 2"));
    // Repeating a type that has been applied is also ignored: neither the signal nor another
    // layout change may follow.
    proxy.setSortType(SourceMetadataKeyProxyModel::SortAlphaNumericAscending);
    QCOMPARE(sortType.size(), 1);
    QCOMPARE(spies.take(), nothing());
}

void TestMetadataModels::keyWithUnknownId()
{
    SourceMetadataKeyProxyModel proxy;
    QCOMPARE(proxy.findKeyWithId(12).key(), QStringLiteral("Colour"));
    // No key has id 77, and the miss comes back as an invalid key with an empty name.
    const SourceMetadataKey unknown = proxy.findKeyWithId(77);
    QVERIFY(!unknown.isValid());
    QVERIFY(unknown.key().isEmpty());
}

void TestMetadataModels::sortTypesDropDown()
{
    SourceMetadataKeyProxyModel proxy;
    // The values 0, 1 and 2 are the numbers the sortType property accepts. The names are compared
    // exactly, including the blank after "Ascending".
    const QVariantList expected{
        QVariantMap{{"name", "Default"}, {"value", 0}},
        QVariantMap{{"name", "Alpha-Numerical - Ascending "}, {"value", 1}},
        QVariantMap{{"name", "Alpha-Numerical - Descending"}, {"value", 2}},
    };
    QCOMPARE(proxy.getSortTypesDropDown(), expected);
    // A second proxy must give the same three entries; a list shared between proxies and extended
    // by each would show here.
    SourceMetadataKeyProxyModel other;
    QCOMPARE(other.getSortTypesDropDown(), expected);
}

void TestMetadataModels::batchEndReloadsOnce()
{
    SourceMetadataKeyModel *keys = m_session->getSourceMetadataKeyModel();
    SourceMetadataValueModel *values = m_session->getSourceMetadataValueModel();
    SourceMetadataModel *links = m_session->getSourceMetadataModel();
    auto keyCheck = tester(keys);
    auto valueCheck = tester(values);
    auto linkCheck = tester(links);
    ModelSpies keySpies(keys);
    ModelSpies valueSpies(values);
    ModelSpies linkSpies(links);
    // This session signal still comes during a batch, when the models stay silent, so it shows
    // when the pushes have arrived.
    QSignalSpy linkPushed(m_session, &TPJFile::metadataUpdated);

    BatchOperationManager *batches = m_session->operationManager();
    batches->beginMetadataBatchUpdate();
    // Saved inside the batch, the key and the link must leave their models untouched until the
    // batch ends.
    m_session->saveMetadataKey(SourceMetadataKey(16, false, false, QStringLiteral("Batch")));
    m_session->saveMetadata(link(109, 5, 16, 20));
    // The link's push comes after the key's: both have been left aside.
    QTRY_COMPARE(linkPushed.size(), 1);
    QCOMPARE(keySpies.take(), nothing());
    QCOMPARE(valueSpies.take(), nothing());
    QCOMPARE(linkSpies.take(), nothing());
    // The row counts are still those from before the batch, 7 keys and 8 links.
    QCOMPARE(keys->rowCount(), 7);
    QCOMPARE(links->rowCount(), 8);

    // The reloads are finished when this returns, so the notices are read without waiting.
    batches->endMetadataBatchUpdate();
    // One reload each: a new row at the end and one notice over the rows that stay.
    QCOMPARE(keySpies.take(), QStringLiteral("inserted 1 removed 0 changed 1 reset 0 layout 0"));
    // The value model is reloaded as well, although the batch changed no value: its rows are
    // announced once and none is added.
    QCOMPARE(valueSpies.take(), QStringLiteral("inserted 0 removed 0 changed 1 reset 0 layout 0"));
    QCOMPARE(linkSpies.take(), QStringLiteral("inserted 1 removed 0 changed 1 reset 0 layout 0"));
    // The service's order: the key pushed earlier is now in id order.
    QCOMPARE(column(*keys, KeyIdRole), (QList<int>{5, 10, 11, 12, 13, 14, 15, 16}));
    QCOMPARE(links->findIndexOfItemWithId(109), 8);

    // Back to the rows the other tests expect.
    m_session->deleteMetadata(link(109, 5, 16, 20));
    m_session->deleteMetadataKey(SourceMetadataKey(16, false, false, QStringLiteral("Batch")));
    QTRY_COMPARE(keys->rowCount(), 7);
    QTRY_COMPARE(links->rowCount(), 8);
    QCOMPARE(keySpies.take(), QStringLiteral("inserted 0 removed 1 changed 0 reset 0 layout 0"));
    QCOMPARE(linkSpies.take(), QStringLiteral("inserted 0 removed 1 changed 0 reset 0 layout 0"));
    QCOMPARE(valueSpies.take(), nothing());
}

void TestMetadataModels::valueProxyFiltersByKey_data()
{
    QTest::addColumn<int>("keyId");
    QTest::addColumn<QList<int>>("valueIds");
    // Key id 0 switches the filter off, while -1 is a real filter that no value matches.
    QTest::addRow("0: every key") << 0 << QList<int>{20, 21, 30, 31, 32, 33, 40};
    QTest::addRow("-1: none") << -1 << QList<int>{};
    QTest::addRow("one key") << 12 << QList<int>{30, 31, 32, 33};
    QTest::addRow("key without values") << 15 << QList<int>{};
}

void TestMetadataModels::valueProxyFiltersByKey()
{
    QFETCH(int, keyId);
    QFETCH(QList<int>, valueIds);
    SourceMetadataValueProxyModel proxy;
    auto check = tester(&proxy);
    ModelSpies spies(&proxy);
    QSignalSpy keyChanged(&proxy, &SourceMetadataValueProxyModel::keyIdChanged);
    proxy.setKeyId(keyId);
    // A new proxy starts with key id 0, so setting 0 is no change and sends no signal.
    QCOMPARE(keyChanged.size(), keyId == 0 ? 0 : 1);
    QCOMPARE(column(proxy, ValueIdRole), valueIds);
    // Removals are counted in runs, not rows. For key 12, values 20 and 21 before the kept block
    // and 40 after it make two runs; if nothing is kept, all seven rows go as one.
    const int removed = keyId == 0 ? 0 : (valueIds.isEmpty() ? 1 : 2);
    QCOMPARE(spies.take(),
             QStringLiteral("inserted 0 removed %1 changed 0 reset 0 layout 0").arg(removed));
    proxy.setKeyId(keyId);
    QCOMPARE(keyChanged.size(), keyId == 0 ? 0 : 1);
    QCOMPARE(spies.take(), nothing());
}

void TestMetadataModels::valueProxySortsByText()
{
    SourceMetadataValueProxyModel proxy;
    auto check = tester(&proxy);
    // The key is set before the spies exist, so the rows removed by the filter do not enter the
    // counts.
    proxy.setKeyId(12);
    ModelSpies spies(&proxy);
    QSignalSpy sortChanged(&proxy, &SourceMetadataValueProxyModel::sortAlphabeticallyChanged);
    proxy.setSortAlphabetically(true);
    QCOMPARE(sortChanged.size(), 1);
    QCOMPARE(spies.take(), QStringLiteral("inserted 0 removed 0 changed 0 reset 0 layout 1"));
    // Order by character code again: "Zed" stands before the three lower case texts.
    QCOMPARE(texts(proxy, ValueTextRole), QStringList({"Zed", "alpha", "blue", "red"}));
    proxy.setSortAlphabetically(true);
    QCOMPARE(sortChanged.size(), 1);
    QCOMPARE(spies.take(), nothing());
    proxy.setSortAlphabetically(false);
    QCOMPARE(sortChanged.size(), 2);
    // Turning the sort off is one more layout change, and the four values return to the order they
    // had before.
    QCOMPARE(spies.take(), QStringLiteral("inserted 0 removed 0 changed 0 reset 0 layout 1"));
    QCOMPARE(column(proxy, ValueIdRole), (QList<int>{30, 31, 32, 33}));
}

void TestMetadataModels::valueLookups()
{
    SourceMetadataValueModel *values = m_session->getSourceMetadataValueModel();
    SourceMetadataValueProxyModel proxy;
    proxy.setKeyId(12);
    QVERIFY(proxy.hasValue(QStringLiteral("red")));
    QVERIFY(!proxy.hasValue(QStringLiteral("Red")));
    // Key 10 has a value "30", but the proxy's lookup by text is limited to the key it is filtered
    // on.
    QVERIFY(!proxy.hasValue(QStringLiteral("30"))); // another key's value
    QVERIFY(values->hasValue(12, QStringLiteral("Zed")));
    QVERIFY(!values->hasValue(12, QStringLiteral("zed")));
    // Whatever the filter shows.
    QCOMPARE(proxy.findValueWithId(20).value().toString(), QStringLiteral("30"));
    QVERIFY(!proxy.findValueWithId(99).isValid());
    QCOMPARE(values->findForKeyAndValue(12, 31).value().toString(), QStringLiteral("Zed"));
    // Value 20 exists but under key 10. Both ids have to match, so the result is invalid.
    QVERIFY(!values->findForKeyAndValue(12, 20).isValid());
    QCOMPARE(values->findForKey(12).size(), 4);
    // The values come wrapped in variants, each holding a SourceMetadataValue.
    QCOMPARE(values->findForKey(12).first().typeName(), "SourceMetadataValue");
}

void TestMetadataModels::valueChangesSignalTextOnly()
{
    SourceMetadataValueModel *values = m_session->getSourceMetadataValueModel();
    auto check = tester(values);
    ModelSpies spies(values);
    QSignalSpy updated(values, &SourceMetadataValueModel::valueUpdated);

    // Only the key changes: no valueUpdated.
    m_session->saveMetadataValue(SourceMetadataValue(40, 14, QStringLiteral("x")));
    QTRY_COMPARE(values->findItemWithId(40).keyId(), 14);
    QCOMPARE(updated.size(), 0);
    // Value 40 is in row 6, the last of seven. Role 258 alone is announced, since the text stayed
    // "x".
    QCOMPARE(spies.changes(), QStringList({"6-6:258"}));
    QCOMPARE(spies.take(), QStringLiteral("inserted 0 removed 0 changed 1 reset 0 layout 0"));

    m_session->saveMetadataValue(SourceMetadataValue(40, 14, QStringLiteral("y")));
    QTRY_COMPARE(values->findItemWithId(40).value().toString(), QStringLiteral("y"));
    // Now the text changes and the key does not, so valueUpdated comes once and carries the
    // changed value.
    QCOMPARE(updated.size(), 1);
    QCOMPARE(updated.first().first().value<SourceMetadataValue>().valueId(), 40);
    QCOMPARE(spies.changes(), QStringList({"6-6:259"}));
    QCOMPARE(spies.take(), QStringLiteral("inserted 0 removed 0 changed 1 reset 0 layout 0"));

    // Back as it was (one more text change).
    m_session->saveMetadataValue(SourceMetadataValue(40, 13, QStringLiteral("x")));
    QTRY_COMPARE(values->findItemWithId(40).keyId(), 13);
    QCOMPARE(updated.size(), 2);
    QCOMPARE(spies.take(), QStringLiteral("inserted 0 removed 0 changed 1 reset 0 layout 0"));
}

void TestMetadataModels::valueDropDown()
{
    SourceMetadataValueProxyModel values;
    // Key 15 has no values, so the drop-down starts with nothing but its own extra row.
    values.setKeyId(15);
    SourceMetadataValueComboBoxProxyModel dropDown;
    // The two proxies are chained: the first filters the session's values by key, and the second
    // puts the extra row in front of what remains.
    dropDown.setSourceModel(&values);
    auto valuesCheck = tester(&values);
    auto dropDownCheck = tester(&dropDown);
    ModelSpies spies(&dropDown);

    const QString dummy = QStringLiteral("-- New Value --");
    QCOMPARE(dropDown.rowCount(), 1);
    const QVariantMap first = dropDown.get(0);
    // The id -1 marks the row that stands for no stored value; the key id and value roles carry
    // its label instead.
    QCOMPARE(first.value("valueId"), QVariant(-1));
    QCOMPARE(first.value("keyId"), QVariant(dummy));
    QCOMPARE(first.value("value"), QVariant(dummy));
    QCOMPARE(dropDown.index(0, 0).data(Qt::DisplayRole).toString(), dummy);

    // Another key: one reset once the burst has settled.
    values.setKeyId(12);
    // Directly after the key change the drop-down has announced nothing, because its reset waits
    // for the event loop. The row count has to be polled for that reason.
    QCOMPARE(spies.take(), nothing());
    // The extra row plus values 30 to 33 make 5. The values are shifted down by one, so 30 is in
    // row 1 and 33, "blue", in row 4.
    QTRY_COMPARE(dropDown.rowCount(), 5);
    QCOMPARE(spies.take(), QStringLiteral("inserted 0 removed 0 changed 0 reset 1 layout 0"));
    QCOMPARE(dropDown.get(0).value("valueId"), QVariant(-1));
    QCOMPARE(dropDown.get(1).value("valueId").toInt(), 30);
    QCOMPARE(dropDown.get(4).value("value").toString(), QStringLiteral("blue"));
    QCOMPARE(dropDown.getAllItems().size(), 5);
}

void TestMetadataModels::linkToMissingValue()
{
    SourceMetadataModel *links = m_session->getSourceMetadataModel();
    const int row = links->findIndexOfItemWithId(108);
    QCOMPARE(row, 7);
    // A value id that leads nowhere gives an invalid variant, not an empty text, so the two can be
    // told apart.
    QVERIFY(!links->index(row).data(LinkValueRole).isValid());
    // Links whose value cannot be found are skipped, so the list is empty although link 108 joins
    // source 4 and key 13.
    QVERIFY(links->values(4, 13).isEmpty());
    QCOMPARE(links->index(0).data(LinkValueRole).toString(), QStringLiteral("30"));
    QCOMPARE(links->roleNames().value(LinkValueRole), QByteArray("value"));
}

void TestMetadataModels::renamedValueRefreshesEveryLink()
{
    SourceMetadataModel *links = m_session->getSourceMetadataModel();
    auto check = tester(links);
    ModelSpies spies(links);
    SourceMetadataProxyModel proxy;
    // Source 1 and key 10 leave just link 101 in the proxy, which is row 0 in the model as well.
    proxy.setSourceId(1);
    proxy.setKeyId(10);
    auto proxyCheck = tester(&proxy);
    ModelSpies proxySpies(&proxy);

    m_session->saveMetadataValue(SourceMetadataValue(20, 10, QStringLiteral("thirty")));
    // Row 4 belongs to the last of the links that hold value 20, so it stands for all three while
    // waiting.
    QTRY_COMPARE(links->index(4).data(LinkValueRole).toString(), QStringLiteral("thirty"));
    // Rows 0, 1 and 4 hold the value: one notice per run, the computed role only.
    QCOMPARE(spies.changes(), QStringList({"0-1:263", "4-4:263"}));
    QCOMPARE(spies.take(), QStringLiteral("inserted 0 removed 0 changed 2 reset 0 layout 0"));
    QCOMPARE(links->index(0).data(LinkValueRole).toString(), QStringLiteral("thirty"));
    QCOMPARE(links->index(1).data(LinkValueRole).toString(), QStringLiteral("thirty"));
    // The notice for rows 0 to 1 shrinks to the proxy's one row, since row 1 belongs to source 2.
    // The notice for row 4, of source 3, is filtered out.
    QCOMPARE(proxySpies.changes(), QStringList({"0-0:263"}));
    QCOMPARE(proxySpies.take(), QStringLiteral("inserted 0 removed 0 changed 1 reset 0 layout 0"));
    QCOMPARE(proxy.get(0).value("value").toString(), QStringLiteral("thirty"));

    // The old text is put back for the later tests, and the return has to refresh the same two
    // runs.
    m_session->saveMetadataValue(SourceMetadataValue(20, 10, QStringLiteral("30")));
    QTRY_COMPARE(links->index(0).data(LinkValueRole).toString(), QStringLiteral("30"));
    QCOMPARE(spies.take(), QStringLiteral("inserted 0 removed 0 changed 2 reset 0 layout 0"));
}

void TestMetadataModels::linkWithNewValue()
{
    SourceMetadataModel *links = m_session->getSourceMetadataModel();
    auto check = tester(links);
    ModelSpies spies(links);
    // Link 106, in row 5, moves from value 31 to 33, so its shown text goes from "Zed" to "blue".
    m_session->saveMetadata(link(106, 2, 12, 33));
    QTRY_COMPARE(links->index(5).data(LinkValueRole).toString(), QStringLiteral("blue"));
    // The computed role first, then the stored fields (the service stamps the time).
    QCOMPARE(spies.changes().size(), 2);
    QCOMPARE(spies.changes().at(0), QStringLiteral("5-5:263"));
    // Only the beginning is compared, because the time stamped by the service can add further
    // roles to the notice.
    QVERIFY(spies.changes().at(1).startsWith(QStringLiteral("5-5:260")));
    QCOMPARE(spies.take(), QStringLiteral("inserted 0 removed 0 changed 2 reset 0 layout 0"));

    // The same value stored again: the computed role is not announced.
    QSignalSpy pushed(m_session, &TPJFile::metadataUpdated);
    m_session->saveMetadata(link(106, 2, 12, 33));
    QTRY_COMPARE(pushed.size(), 1);
    QVERIFY(!spies.changes().join(QLatin1Char(' ')).contains(QStringLiteral("263")));
    // How many notices came depends on the stamped time, so they are dropped uncounted before the
    // next step.
    spies.clear();

    // Value 31 is restored, since linkProxySwitchSeesChangedLinks and the other link tests start
    // from it.
    m_session->saveMetadata(link(106, 2, 12, 31));
    QTRY_COMPARE(links->index(5).data(LinkValueRole).toString(), QStringLiteral("Zed"));
    QCOMPARE(spies.take(), QStringLiteral("inserted 0 removed 0 changed 2 reset 0 layout 0"));
}

void TestMetadataModels::linkProxyFilters_data()
{
    QTest::addColumn<int>("sourceId");
    QTest::addColumn<int>("keyId");
    QTest::addColumn<QList<int>>("linkIds");
    QTest::addRow("source only") << 5 << 0 << QList<int>{};
    // A single 0 does not mean any source: key 12 has four links, yet none is shown. Only both ids
    // at 0 show every link.
    QTest::addRow("key only") << 0 << 12 << QList<int>{};
    QTest::addRow("both 0") << 0 << 0 << QList<int>{101, 102, 103, 104, 105, 106, 107, 108};
    QTest::addRow("source and key") << 1 << 12 << QList<int>{103, 104};
    QTest::addRow("source without that key") << 2 << 13 << QList<int>{};
    QTest::addRow("another source") << 3 << 10 << QList<int>{105};
}

void TestMetadataModels::linkProxyFilters()
{
    QFETCH(int, sourceId);
    QFETCH(int, keyId);
    QFETCH(QList<int>, linkIds);
    SourceMetadataProxyModel proxy;
    auto check = tester(&proxy);
    // A new proxy has both ids at 0 and so starts with all eight links.
    QCOMPARE(proxy.rowCount(), 8);
    QSignalSpy sourceChanged(&proxy, &SourceMetadataProxyModel::sourceIdChanged);
    QSignalSpy keyChanged(&proxy, &SourceMetadataProxyModel::keyIdChanged);
    proxy.setSourceId(sourceId);
    proxy.setKeyId(keyId);
    QCOMPARE(sourceChanged.size(), sourceId == 0 ? 0 : 1);
    QCOMPARE(keyChanged.size(), keyId == 0 ? 0 : 1);
    QCOMPARE(column(proxy, LinkIdRole), linkIds);

    // The panel's switch to another source: only that source's links of the key.
    ModelSpies spies(&proxy);
    proxy.setProperty("sourceId", 2);
    // Source 2 has links 102 and 106, yet with key 0 it shows none. Key 10 selects 102 and key 12
    // selects 106.
    const QList<int> ofSourceTwo = keyId == 0    ? QList<int>{}
                                   : keyId == 10 ? QList<int>{102}
                                   : keyId == 12 ? QList<int>{106}
                                                 : QList<int>{};
    QCOMPARE(column(proxy, LinkIdRole), ofSourceTwo);
    // These are runs again. From source 1 and key 12, links 103 and 104 leave as one run and 106
    // arrives, giving one of each; where both lists are empty, both counts are 0.
    QCOMPARE(spies.take(), QStringLiteral("inserted %1 removed %2 changed 0 reset 0 layout 0")
                               .arg(ofSourceTwo.isEmpty() ? 0 : 1)
                               .arg(linkIds.isEmpty() ? 0 : 1));
}

// A switch reads the links' ids from the proxy's own array: links added or moved to another key
// since the last switch count at the next one.
void TestMetadataModels::linkProxySwitchSeesChangedLinks()
{
    SourceMetadataModel *links = m_session->getSourceMetadataModel();
    SourceMetadataProxyModel proxy;
    proxy.setKeyId(12);
    proxy.setSourceId(1);
    QCOMPARE(column(proxy, LinkIdRole), (QList<int>{103, 104}));

    // One link is added for source 4, and link 106 is moved from key 12 to key 10, while the proxy
    // still shows source 1.
    m_session->saveMetadata(link(109, 4, 12, 30));
    m_session->saveMetadata(link(106, 2, 10, 21));
    // The model is polled first, so both changes are in before the proxy switches. The lookup
    // takes the key before the source.
    QTRY_COMPARE(links->findWithKeyAndSource(12, 4).size(), 1);
    QTRY_COMPARE(links->findWithKeyAndSource(12, 2).size(), 0);
    proxy.setSourceId(4);
    QCOMPARE(column(proxy, LinkIdRole), QList<int>{109});
    // Link 106 was source 2's only link under key 12, so this switch must come up empty; outdated
    // ids would still show it.
    proxy.setSourceId(2);
    QCOMPARE(column(proxy, LinkIdRole), QList<int>{});
    proxy.setKeyId(10);
    QCOMPARE(column(proxy, LinkIdRole), (QList<int>{102, 106}));

    // The links as the other cases expect them.
    m_session->saveMetadata(link(106, 2, 12, 31));
    QVERIFY(m_session->deleteMetadata(link(109, 4, 12, 30)));
    QTRY_COMPARE(links->rowCount(), 8);
    QTRY_COMPARE(links->findWithKeyAndSource(12, 2).size(), 1);
    // Link 106 leaves the proxy when its key changes back, without another switch of source or
    // key.
    QCOMPARE(column(proxy, LinkIdRole), QList<int>{102});
}

void TestMetadataModels::linkLookups()
{
    SourceMetadataModel *links = m_session->getSourceMetadataModel();
    SourceMetadataValueModel *values = m_session->getSourceMetadataValueModel();
    // A multiple-choice key: the first link in row order.
    QCOMPARE(links->findFirstValue(12, 1).metadataId(), 103);
    QVERIFY(!links->findFirstValue(12, 5).isValid());
    QCOMPARE(links->values(1, 12), QVariantList({"red", "alpha"}));
    // Value 20 is held by links 101, 102 and 105.
    QCOMPARE(links->findWithValue(values->findItemWithId(20)).size(), 3);
    // Of the rows 0, 1 and 4 that hold value 20, the index lookup gives the last one, unlike
    // findFirstValue().
    QCOMPARE(links->findIndexWithValueId(20), 4);
    // Link 104 gives value 32 to source 1 only, so the same question for source 2 is answered with
    // no.
    QVERIFY(links->contains(values->findItemWithId(32), 1));
    QVERIFY(!links->contains(values->findItemWithId(32), 2));

    // A deleted value no longer counts; its link stays.
    SourceMetadataModel *model = links;
    ModelSpies spies(model);
    QCOMPARE(links->values(3, 12), QVariantList({"blue"}));
    // Link 107 is the one holding value 33. After the delete its text drops out of values(), but
    // the link keeps row 6 and the link model announces nothing.
    QVERIFY(m_session->deleteMetadataValue(values->findItemWithId(33)));
    QTRY_VERIFY(!values->findItemWithId(33).isValid());
    QCOMPARE(links->values(3, 12), QVariantList());
    QCOMPARE(links->findIndexOfItemWithId(107), 6);
    QCOMPARE(spies.take(), nothing());
}

// The moc code for the Q_OBJECT class above is included after it, as the class is defined in this
// source file and has no header.
TESSARO_TEST_GUILESS_MAIN(TestMetadataModels)
#include "tst_metadatamodels.moc"
