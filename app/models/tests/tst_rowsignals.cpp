// The entity list-model template's row notifications: installing whole lists, adding, updating
// and deleting single entities, JSON updates, and the base's reload protocol, open and close
// hooks and QML getters. Every step checks every count, zeros included.

#include "modelfixture_p.h"
#include "testprogram.h"
#include "tpjfile.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

namespace {

// Builds count motifs with consecutive keys and numbered titles: motifs(101, 2, "new") gives key
// 101 "new0" and key 102 "new1". A count of 0 gives an empty list, which the data rows that start
// from or end at an empty model rely on.
QList<Motif> motifs(int first, int count, const QString &prefix)
{
    QList<Motif> list;
    for (int i = 0; i < count; ++i)
        list.append(motif(first + i, prefix + QString::number(i)));
    return list;
}

// Reads the titles in row order through the model's typed get(row), so a comparison with it checks
// both which rows are there and their order.
QStringList titles(const MotifList &model)
{
    QStringList list;
    for (int row = 0; row < model.rowCount(); ++row)
        list.append(model.get(row).title());
    return list;
}

// Wraps an array or an object as the value that updateFromJson takes. Text that does not parse
// gives a null document and so ends up as an empty object, not as an error; a typing slip in a
// test's JSON would look like an object without an id.
QJsonValue json(const char *text)
{
    const QJsonDocument document = QJsonDocument::fromJson(text);
    return document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
}

} // namespace

// QTest runs the private slots in the order of their declaration, and a slot ending in _data
// supplies the rows for the test of the same name. Each test builds its own model and attaches
// ModelSpies to it before the first change. Reading spies.counts() also starts the tally afresh,
// so a bare call discards what the setup sent and the next comparison covers one step. The model's
// log is separate and has to be cleared by hand.
class TestRowSignals : public QObject
{
    Q_OBJECT

private slots:
    void install_data();
    void install();
    void addOrUpdate_data();
    void addOrUpdate();
    void deleteAndRemove();
    void sameKeyTwice();
    void textKeys();
    void updateFromJson_data();
    void updateFromJson();
    void getters();
    void reloadInstallsBeforeReturning();
    void refusedReloadSendsNothing();
    void closeClearsTheFlag();
    void clearAndConversions();
};

// The expected strings follow one pattern throughout this test class: upd equals the sum of reset,
// ins, rem and dc. Going from 3 rows to 2, for example, is one removal plus one dataChanged for
// the rows kept, hence upd=2. A change to how installs are announced must keep that sum or alter
// every string.
void TestRowSignals::install_data()
{
    QTest::addColumn<int>("before");
    QTest::addColumn<int>("after");
    QTest::addColumn<QString>("counts");
    QTest::addColumn<QStringList>("dataChanged");
    QTest::addColumn<bool>("flag");

    // An empty list on an empty model is no install at all: nothing is sent and the initial-data
    // flag stays down.
    QTest::addRow("0 to 0") << 0 << 0 << noSignals() << QStringList() << false;
    QTest::addRow("0 to 3") << 0 << 3
                            << QStringLiteral("reset=1 ins=0 rem=0 dc=0 init=1 upd=1 del=0 fetch=0")
                            << QStringList() << true;
    // The same length overwrites the rows in place, with no reset. The empty role list in "0-2 []"
    // is Qt's way of saying that any role may have changed. init is 0 because filling the model
    // beforehand already raised the flag.
    QTest::addRow("3 to 3") << 3 << 3
                            << QStringLiteral("reset=0 ins=0 rem=0 dc=1 init=0 upd=1 del=0 fetch=0")
                            << QStringList{"0-2 []"} << true;
    QTest::addRow("3 to 2") << 3 << 2
                            << QStringLiteral("reset=0 ins=0 rem=1 dc=1 init=0 upd=2 del=0 fetch=0")
                            << QStringList{"0-1 []"} << true;
    // Only the rows present before and after are reported as changed, here 0 to 2; rows 3 and 4
    // are covered by the insertion.
    QTest::addRow("3 to 5") << 3 << 5
                            << QStringLiteral("reset=0 ins=1 rem=0 dc=1 init=0 upd=2 del=0 fetch=0")
                            << QStringList{"0-2 []"} << true;
    QTest::addRow("3 to 0") << 3 << 0
                            << QStringLiteral("reset=0 ins=0 rem=1 dc=0 init=0 upd=1 del=0 fetch=0")
                            << QStringList() << true;
}

// Installs one list over another and compares signals, flag, count and contents. The old keys
// start at 1 and the new ones at 101, so no key is shared and rows can be kept only by position,
// not by identity.
void TestRowSignals::install()
{
    QFETCH(int, before);
    QFETCH(int, after);
    QFETCH(QString, counts);
    QFETCH(QStringList, dataChanged);
    QFETCH(bool, flag);

    MotifList model;
    ModelSpies spies(&model);
    // When before is 0 this first install changes nothing, which is why the "0 to 3" row can still
    // expect init=1 from the second one.
    model.setData(motifs(1, before, "old"));
    spies.counts();

    const QList<Motif> next = motifs(101, after, "new");
    model.setData(next);
    QCOMPARE(spies.counts(), counts);
    QCOMPARE(spies.lastDataChanged, dataChanged);
    QCOMPARE(model.hasInitialDataSet(), flag);
    QCOMPARE(model.rowCount(), after);
    // Reads the count through the property system, as a QML binding does, so that the property and
    // rowCount() cannot drift apart.
    QCOMPARE(model.property("count").toInt(), after);
    QStringList expected;
    for (const Motif &m : next)
        expected.append(m.title());
    QCOMPARE(titles(model), expected);
    // A whole-list install runs no per-row hook.
    QCOMPARE(model.log.filter("onModel"), QStringList());
}

// The starting rows are keys 1, 2 and 3 at rows 0, 1 and 2. In the hook texts the first number is
// the row and the second the key: "onModelUpdated 1 2" is row 1, key 2, and "onModelAdded 3 9" is
// row 3, key 9.
void TestRowSignals::addOrUpdate_data()
{
    QTest::addColumn<Motif>("entity");
    QTest::addColumn<QString>("counts");
    QTest::addColumn<QStringList>("dataChanged");
    QTest::addColumn<QStringList>("hooks");
    QTest::addColumn<QStringList>("rows");

    // The hook runs even when nothing differs, with an empty role list, while no signal goes out.
    // Code in the hook therefore has to look at the roles before it assumes a change.
    QTest::addRow("equal entity") << motif(2, "b") << noSignals() << QStringList()
                                  << QStringList{"onModelUpdated 1 2 []"}
                                  << QStringList{"a", "b", "c"};
    // The update reports just the roles whose values differ, 259 for the colour and 260 for the
    // title, and it runs onModelUpdated without onModelChanged; that second hook accompanies
    // additions and removals.
    QTest::addRow("colour and title changed")
        << motif(2, "B", Qt::blue)
        << QStringLiteral("reset=0 ins=0 rem=0 dc=1 init=0 upd=1 del=0 fetch=0")
        << QStringList{"1-1 [259,260]"} << QStringList{"onModelUpdated 1 2 [259,260]"}
        << QStringList{"a", "B", "c"};
    // Key 0 does not make a valid entity, so the call is dropped before any hook or signal.
    QTest::addRow("invalid entity") << motif(0, "zero") << noSignals() << QStringList()
                                    << QStringList() << QStringList{"a", "b", "c"};
    QTest::addRow("new key appended")
        << motif(9, "d") << QStringLiteral("reset=0 ins=1 rem=0 dc=0 init=0 upd=1 del=0 fetch=0")
        << QStringList() << QStringList{"onModelAdded 3 9", "onModelChanged"}
        << QStringList{"a", "b", "c", "d"};
}

// Applies one entity to three known rows. The log is not cleared after the setup, so the
// comparison of hooks also fails if installing the list leaves an entry in it.
void TestRowSignals::addOrUpdate()
{
    QFETCH(Motif, entity);
    QFETCH(QString, counts);
    QFETCH(QStringList, dataChanged);
    QFETCH(QStringList, hooks);
    QFETCH(QStringList, rows);

    MotifList model;
    ModelSpies spies(&model);
    model.setData({motif(1, "a"), motif(2, "b"), motif(3, "c")});
    spies.counts();

    model.addOrUpdateModel(entity);
    QCOMPARE(spies.counts(), counts);
    QCOMPARE(spies.lastDataChanged, dataChanged);
    QCOMPARE(model.log, hooks);
    QCOMPARE(titles(model), rows);
}

// Covers the two ways to take a row out. Both send one removal and run onModelChanged, but
// deleteModel runs onModelDeleted and emits modelDeleted, while removeModel runs onModelRemoved
// and leaves del at 0.
void TestRowSignals::deleteAndRemove()
{
    MotifList model;
    ModelSpies spies(&model);
    model.setData({motif(1, "a"), motif(2, "b"), motif(3, "c")});
    spies.counts();

    // Rows go, then both hooks, then modelDeleted.
    QVERIFY(model.deleteModel(2));
    QCOMPARE(spies.counts(), QStringLiteral("reset=0 ins=0 rem=1 dc=0 init=0 upd=1 del=1 fetch=0"));
    QCOMPARE(model.log, QStringList({"rowsRemoved 1-1", "onModelDeleted 1 2", "onModelChanged",
                                     "modelDeleted"}));
    QCOMPARE(titles(model), QStringList({"a", "c"}));
    model.log.clear();

    // Key 3 began at row 2 and moved up to row 1 when key 2 went, so the log shows row 1 again.
    QVERIFY(model.removeModel(3));
    QCOMPARE(spies.counts(), QStringLiteral("reset=0 ins=0 rem=1 dc=0 init=0 upd=1 del=0 fetch=0"));
    QCOMPARE(model.log, QStringList({"rowsRemoved 1-1", "onModelRemoved 1 3", "onModelChanged"}));
    model.log.clear();

    // Keys that no row carries.
    QVERIFY(!model.deleteModel(2));
    QVERIFY(!model.removeModel(7));
    QVERIFY(!model.deleteModel(Motif()));
    QCOMPARE(spies.counts(), noSignals());
    QCOMPARE(model.log, QStringList());

    // Deleting by entity matches on the key alone: the title "whatever" differs from the stored
    // "a" and the row still goes.
    QVERIFY(model.deleteModel(motif(1, "whatever")));
    QCOMPARE(spies.counts(), QStringLiteral("reset=0 ins=0 rem=1 dc=0 init=0 upd=1 del=1 fetch=0"));
    QCOMPARE(model.rowCount(), 0);
}

// A whole-list install accepts repeated keys and keeps both rows; lookups then settle on the last
// one. With keys 1, 2, 1 the key 1 means row 2, and find, update and delete all have to agree on
// that.
void TestRowSignals::sameKeyTwice()
{
    MotifList model;
    ModelSpies spies(&model);
    model.setData({motif(1, "a"), motif(2, "b"), motif(1, "c")});
    spies.counts();

    QCOMPARE(model.findIndexOfItemWithId(1), 2);
    QCOMPARE(model.findItemWithId(1).title(), QStringLiteral("c"));
    // A missing key gives row -1, or an invalid entity whose id is -1, so callers must test the
    // result before using it.
    QCOMPARE(model.findIndexOfItemWithId(5), -1);
    QVERIFY(!model.findItemWithId(5).isValid());
    QCOMPARE(model.findItemWithId(5).getId(), -1);

    model.addOrUpdateModel(motif(1, "d"));
    QCOMPARE(spies.counts(), QStringLiteral("reset=0 ins=0 rem=0 dc=1 init=0 upd=1 del=0 fetch=0"));
    QCOMPARE(spies.lastDataChanged, QStringList{"2-2 [260]"});
    QCOMPARE(titles(model), QStringList({"a", "b", "d"}));

    // The delete takes away one row, the last with this key. The earlier row 0 stays, and the
    // lookup now falls back to it.
    QVERIFY(model.deleteModel(1));
    QCOMPARE(titles(model), QStringList({"a", "b"}));
    QCOMPARE(model.findItemWithId(1).title(), QStringLiteral("a"));
}

// Repeats the key handling for a model keyed by text. The entities arrive one at a time and never
// as a list, so init stays 0 all the way through.
void TestRowSignals::textKeys()
{
    PreferenceList model;
    ModelSpies spies(&model);

    model.addOrUpdateModel(Preference(QStringLiteral("Source.FontSize"), 12));
    model.addOrUpdateModel(Preference(QStringLiteral("Report.GenerateOverlapViews"), true));
    QCOMPARE(spies.counts(), QStringLiteral("reset=0 ins=2 rem=0 dc=0 init=0 upd=2 del=0 fetch=0"));
    QCOMPARE(model.findIndexOfItemWithId(QStringLiteral("Source.FontSize")), 0);
    // Keys compare as exact text.
    QCOMPARE(model.findIndexOfItemWithId(QStringLiteral("source.fontsize")), -1);

    model.addOrUpdateModel(Preference(QStringLiteral("Source.FontSize"), 14));
    QCOMPARE(spies.counts(), QStringLiteral("reset=0 ins=0 rem=0 dc=1 init=0 upd=1 del=0 fetch=0"));
    QCOMPARE(spies.lastDataChanged, QStringList{"0-0 [258]"});
    // The cast reaches the base's getter by role name, which the typed get(row) of the template
    // hides.
    QCOMPARE(static_cast<IModelListBase &>(model).get(0, "value"), QVariant(14));

    // A non-empty text is a usable key; an empty one is not.
    model.updateFromJson(json(R"({"key": "HighlightsColumn.Width", "value": 80})"));
    model.updateFromJson(json(R"({"key": "", "value": 1})"));
    QCOMPARE(spies.counts(), QStringLiteral("reset=0 ins=1 rem=0 dc=0 init=0 upd=1 del=0 fetch=0"));
    QCOMPARE(model.findItemWithId(QStringLiteral("HighlightsColumn.Width")).value().toInt(), 80);

    QVERIFY(!model.deleteModel(Preference()));
    // The null value does not matter, since the key decides. Two additions, one row from JSON and
    // this deletion leave the 2 rows checked below.
    QVERIFY(model.deleteModel(Preference(QStringLiteral("Source.FontSize"), QVariant())));
    QCOMPARE(spies.counts(), QStringLiteral("reset=0 ins=0 rem=1 dc=0 init=0 upd=1 del=1 fetch=0"));
    QVERIFY(!model.findItemWithId(QStringLiteral("Source.FontSize")).isValid());
    QCOMPARE(model.rowCount(), 2);
}

// Arrays and single objects follow different rules. An array counts as initial data and raises the
// flag, and over existing rows it ends with a summary dataChanged; a single object only adds or
// updates its own row.
void TestRowSignals::updateFromJson_data()
{
    QTest::addColumn<int>("before");
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QString>("counts");
    QTest::addColumn<QStringList>("dataChanged");
    QTest::addColumn<QStringList>("rows");

    QTest::addRow("array on an empty model")
        << 0 << QByteArray(R"([{"id": 4, "title": "x"}, {"id": 5, "title": "y"},
                                {"id": 6, "title": "z"}])")
        << QStringLiteral("reset=0 ins=3 rem=0 dc=0 init=1 upd=3 del=0 fetch=0") << QStringList()
        << QStringList{"x", "y", "z"};
    // Unlike setData with an empty list on an empty model, an empty array does raise the flag.
    // Nothing else is sent, so upd stays 0.
    QTest::addRow("empty array on an empty model")
        << 0 << QByteArray("[]")
        << QStringLiteral("reset=0 ins=0 rem=0 dc=0 init=1 upd=0 del=0 fetch=0") << QStringList()
        << QStringList();
    // The model starts with keys 1 and 2, titled "o0" and "o1". Key 2 is updated at row 1, and
    // since the object carries only an id and a title, other roles change along with the title.
    // Key 7 is then inserted as row 2. The summary "0-1 []" spans the two earlier rows, giving
    // dc=2, ins=1 and upd=3.
    QTest::addRow("array over rows: update, add, summary")
        << 2 << QByteArray(R"([{"id": 2, "title": "B"}, {"id": 7, "title": "n"}])")
        << QStringLiteral("reset=0 ins=1 rem=0 dc=2 init=0 upd=3 del=0 fetch=0")
        << QStringList{"1-1 [259,260,262,263,264,265]", "0-1 []"} << QStringList{"o0", "B", "n"};
    // Five of the six elements are unusable: id 0, null, missing, empty text, and a bare number.
    // They are skipped one by one without giving up the rest, so key 8 is still added and the flag
    // is raised.
    QTest::addRow("array skips bad ids and non-objects")
        << 0 << QByteArray(R"([{"id": 0, "title": "zero"}, {"id": null}, {"title": "none"},
                                {"id": "", "title": "empty"}, 3, {"id": 8, "title": "ok"}])")
        << QStringLiteral("reset=0 ins=1 rem=0 dc=0 init=1 upd=1 del=0 fetch=0") << QStringList()
        << QStringList{"ok"};
    QTest::addRow("object with id 0") << 0 << QByteArray(R"({"id": 0, "title": "zero"})")
                                      << noSignals() << QStringList() << QStringList();
    QTest::addRow("object with a null id") << 0 << QByteArray(R"({"id": null, "title": "n"})")
                                           << noSignals() << QStringList() << QStringList();
    QTest::addRow("object without id")
        << 0 << QByteArray(R"({"title": "none"})") << noSignals() << QStringList() << QStringList();
    QTest::addRow("one object: no flag, no summary")
        << 0 << QByteArray(R"({"id": 3, "title": "one"})")
        << QStringLiteral("reset=0 ins=1 rem=0 dc=0 init=0 upd=1 del=0 fetch=0") << QStringList()
        << QStringList{"one"};
}

// Setup rows get keys from 1, so an object with id 2 meets an existing row when before is 2 and is
// new when before is 0.
void TestRowSignals::updateFromJson()
{
    QFETCH(int, before);
    QFETCH(QByteArray, value);
    QFETCH(QString, counts);
    QFETCH(QStringList, dataChanged);
    QFETCH(QStringList, rows);

    MotifList model;
    ModelSpies spies(&model);
    model.setData(motifs(1, before, "o"));
    spies.counts();

    model.updateFromJson(json(value.constData()));
    QCOMPARE(spies.counts(), counts);
    QCOMPARE(spies.lastDataChanged, dataChanged);
    QCOMPARE(titles(model), rows);
}

// Checks the untyped getters at and beyond both ends of the rows. A bad row gives an empty map or
// an invalid value, as does an unknown role name for the value form, and none of the reads may
// send a signal.
void TestRowSignals::getters()
{
    MotifList motifModel;
    PreferenceList preferenceModel;
    ModelSpies spies(&motifModel);
    motifModel.setData({motif(1, "a"), motif(2, "b")});
    preferenceModel.setData({Preference(QStringLiteral("k"), 3)});
    spies.counts();
    // QML's getters; the template's get(row) hides them for C++ callers.
    const IModelListBase &motifs = motifModel;
    const IModelListBase &preferences = preferenceModel;

    const QVariantMap row = motifs.get(1);
    QCOMPARE(row.value("title"), QVariant("b"));
    QCOMPARE(row.value("motifId"), QVariant(2));
    // The map has one entry for each role the entity type declares, so a role added there shows up
    // here by itself.
    QCOMPARE(row.keys().size(), Motif::roleNamesForModel().size());
    QCOMPARE(motifs.get(-1), QVariantMap());
    QCOMPARE(motifs.get(motifModel.count()), QVariantMap());

    QCOMPARE(motifs.get(0, "title"), QVariant("a"));
    QVERIFY(!motifs.get(0, "nosuchrole").isValid());
    QVERIFY(!motifs.get(-1, "title").isValid());
    QVERIFY(!motifs.get(2, "title").isValid());
    // Each model answers from its own role table.
    QVERIFY(!preferences.get(0, "title").isValid());
    QCOMPARE(preferences.get(0, "value"), QVariant(3));

    QCOMPARE(motifModel.get(0).title(), QStringLiteral("a"));
    QVariantMap viaMeta;
    // Calling by name through the meta-object, as QML does, gets the base's map version, although
    // the plain C++ call just above gets the typed one.
    QVERIFY(QMetaObject::invokeMethod(&motifModel, "get", Q_RETURN_ARG(QVariantMap, viaMeta),
                                      Q_ARG(int, 0)));
    QCOMPARE(viaMeta.value("title"), QVariant("a"));
    QVERIFY(!motifModel.get(3).isValid());
    QVERIFY(!motifModel.data(motifModel.index(0), Qt::DisplayRole).isValid());
    QCOMPARE(spies.counts(), noSignals());
}

// Pins the order that callers of asyncReload depend on here: when the call returns, the rows are
// installed, and a receiver of asyncDataFetched already sees them.
void TestRowSignals::reloadInstallsBeforeReturning()
{
    MotifList model;
    ModelSpies spies(&model);
    QStringList order;
    connect(&model, &IModelListBase::asyncDataFetched, this,
            [&] { order.append(QStringLiteral("fetched")); });
    connect(&model, &QAbstractItemModel::modelReset, this,
            [&] { order.append(QStringLiteral("reset")); });
    connect(&model, &IModelListBase::initialDataSet, this,
            [&] { order.append(QStringLiteral("initialDataSet")); });

    // The fixture hands out this list as the result of its query and counts the queries, so no
    // project is needed.
    model.fetched = motifs(1, 3, "r");
    model.asyncReload();
    QCOMPARE(model.queries, 1);
    QCOMPARE(model.rowCount(), 3);
    // The install runs inside the emission of asyncDataFetched, through the model's own
    // connection, which comes before any other receiver's.
    QCOMPARE(order, QStringList({"reset", "initialDataSet", "fetched"}));
    QCOMPARE(spies.counts(), QStringLiteral("reset=1 ins=0 rem=0 dc=0 init=1 upd=1 del=0 fetch=1"));

    // A value that does not carry the model's list empties the model.
    model.setDataFromVariant(QVariant(QStringLiteral("not a list")));
    QCOMPARE(model.rowCount(), 0);
    QCOMPARE(spies.counts(), QStringLiteral("reset=0 ins=0 rem=1 dc=0 init=0 upd=1 del=0 fetch=0"));
}

// A reload that the model does not allow stops before the query: no data is fetched, and fetch
// stays 0 along with the other counts.
void TestRowSignals::refusedReloadSendsNothing()
{
    MotifList model;
    ModelSpies spies(&model);
    model.fetched = motifs(1, 3, "r");
    model.reloadAllowed = false;
    model.asyncReload();
    QCOMPARE(model.queries, 0);
    QCOMPARE(model.rowCount(), 0);
    QCOMPARE(spies.counts(), noSignals());
}

// Drives the open and close hooks by emitting the session's signals by hand; no project is opened.
// The session is a singleton, so these signals reach whatever else is connected to it.
void TestRowSignals::closeClearsTheFlag()
{
    TPJFile *session = TPJFile::instance();
    MotifList model;
    ModelSpies spies(&model);
    model.fetched = motifs(1, 2, "f");

    // The open hook loads the rows.
    emit session->fileOpened();
    QCOMPARE(model.log, QStringList{"onFileOpened"});
    QCOMPARE(spies.counts(), QStringLiteral("reset=1 ins=0 rem=0 dc=0 init=1 upd=1 del=0 fetch=1"));
    QVERIFY(model.hasInitialDataSet());
    model.log.clear();

    // The close hook runs before the flag is cleared; the rows stay.
    emit session->fileClosed();
    QCOMPARE(model.log, QStringList{"onFileClosed flag=1"});
    QVERIFY(!model.hasInitialDataSet());
    QCOMPARE(model.rowCount(), 2);
    QCOMPARE(spies.counts(), noSignals());

    // Emptying the model is the next install, and it raises initialDataSet again.
    model.setData({});
    QCOMPARE(spies.counts(), QStringLiteral("reset=0 ins=0 rem=1 dc=0 init=1 upd=1 del=0 fetch=0"));
    // The model is empty, so one row arrives by a reset, but init stays 0 because the empty
    // install just before has used up the announcement.
    model.setData(motifs(5, 1, "g"));
    QCOMPARE(spies.counts(), QStringLiteral("reset=1 ins=0 rem=0 dc=0 init=0 upd=1 del=0 fetch=0"));
}

// Converting the rows only reads them. Clearing sends a reset, where setData with an empty list
// sends a row removal, and it leaves the initial-data flag up.
void TestRowSignals::clearAndConversions()
{
    MotifList model;
    ModelSpies spies(&model);
    model.setData({motif(1, "a"), motif(2, "b")});
    spies.counts();

    const QJsonArray array = model.itemsToJsonArray();
    QCOMPARE(array.size(), 2);
    QCOMPARE(array.at(1).toObject().value("title").toString(), QStringLiteral("b"));
    // The output is keyed by role name, so the key appears as motifId, whereas the objects given
    // to updateFromJson carry it as id.
    QCOMPARE(array.at(1).toObject().value("motifId").toInt(), 2);
    const QVariantList list = model.itemsToVariantList();
    QCOMPARE(list.size(), 2);
    QCOMPARE(list.at(0).toMap().value("title"), QVariant("a"));
    QCOMPARE(spies.counts(), noSignals());

    model.clear();
    QCOMPARE(spies.counts(), QStringLiteral("reset=1 ins=0 rem=0 dc=0 init=0 upd=1 del=0 fetch=0"));
    QCOMPARE(model.rowCount(), 0);
    QVERIFY(model.hasInitialDataSet());
    QCOMPARE(model.log, QStringList());
}

TESSARO_TEST_GUILESS_MAIN(TestRowSignals)
#include "tst_rowsignals.moc"
