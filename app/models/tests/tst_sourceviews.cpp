// The source list and the tab bar on the shared Xvfb, hosted as the main screen hosts them, driven
// by real mouse and key events: the open tabs and their preference, the current source, the
// restore of stored tabs, sources saved elsewhere, the add menu and the title filter. The list
// reads the session's real source model through its proxy; the session's QML surface, the undo
// manager, the controller and the id manager are recording stand-ins.

#include "modelinstantiator.h"
#include "qmlhost.h"
#include "qmlregistration.h"
#include "source.h"
#include "sourcemodel.h"
#include "tpjfile.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QSignalSpy>
#include <QtTest>

namespace {

Source source(int id, const QString &title)
{
    // The sample is const, so the return below has to run the copy constructor. Returning it by
    // name would let the compiler build it in place, and no copy would be made.
    const Source made(id, title, QString(), QStringLiteral("ann"),
                      QDateTime(QDate(2024, 5, 1), QTime(9, 30)));
    return Source(made); // a copy counts as valid
}

} // namespace

// What the documents call on "tpjFile", "idManager", "appHelper" and "undoManager".
class StandIn : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isOpened MEMBER m_opened CONSTANT)
    Q_PROPERTY(bool isOwner MEMBER m_opened CONSTANT)
    Q_PROPERTY(int connectedUserCount MEMBER m_zero CONSTANT)
    Q_PROPERTY(QVariant currentProject MEMBER m_project CONSTANT)
    Q_PROPERTY(bool singleQuestionMode MEMBER singleQuestionMode NOTIFY singleQuestionModeChanged)
    Q_PROPERTY(bool clipboardContainsText MEMBER clipboardText NOTIFY clipboardContainsTextChanged)

public:
    // A stored preference comes back as text, because the map holds strings. The default comes
    // back untouched, in whatever type the caller passed.
    Q_INVOKABLE QVariant getPreference(const QString &key, const QVariant &defaultValue)
    {
        return preferences.contains(key) ? preferences.value(key) : defaultValue;
    }
    // The counter rises on each call, even when the value is the one already stored, so a test can
    // tell a needless write from no write at all.
    Q_INVOKABLE bool savePreference(const QString &key, const QVariant &value)
    {
        preferences.insert(key, value.toString());
        ++saves;
        return true;
    }
    // The answer comes from the session's own model, so it follows what a test adds, updates or
    // deletes there.
    Q_INVOKABLE bool sourceExists(int sourceId) const
    {
        return model()->findItemWithId(sourceId).isValid();
    }
    Q_INVOKABLE QVariant source(int sourceId) const
    {
        return QVariant::fromValue(model()->findItemWithId(sourceId));
    }
    Q_INVOKABLE QObject *getSourceModel() const { return model(); }
    Q_INVOKABLE int maxSourceId() const { return maxId; }
    Q_INVOKABLE void batchImportQuestions(bool folder) { imports.append(folder); }
    Q_INVOKABLE void addSource(const Source &added) { addedSources.append(added); }

    // The model belongs to the TPJFile singleton and outlives each test, so rows left by one test
    // are still there when the next begins. openWith() empties it for that reason.
    static SourceModel *model() { return TPJFile::instance()->getSourceModel(); }

    QMap<QString, QString> preferences;
    int saves = 0;
    // 100 is above the ids used in these tests, so an added source does not pass for this client's
    // newest one until a test lowers the value.
    int maxId = 100;
    // Assigning this member from C++ emits nothing. A test that changes it must emit
    // singleQuestionModeChanged() itself, or the QML bindings keep the old value.
    bool singleQuestionMode = false;
    bool clipboardText = true;
    QList<bool> imports;
    QList<Source> addedSources;

signals:
    void sourceDeleted(int deletedId);
    void fileClosed();
    void singleQuestionModeChanged();
    void clipboardContainsTextChanged();

private:
    // One flag backs both isOpened and isOwner. Both are CONSTANT, so bindings read them without
    // expecting a change.
    bool m_opened = true;
    int m_zero = 0;
    QVariant m_project;
};

// One window serves the whole run, so QML state carries over from test to test. Each test
// therefore starts with openWith(), and a test that opens the list closes it again with the same
// toggle.
class TestSourceViews : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void choosingFromTheListPutsTheSourceFirst();
    void restore_data();
    void restore();
    void sourcesSavedElsewhere();
    void addMenuInBothModes();
    void filterWaitsAndIgnoresCase();

private:
    // Empties the model and the tabs, stores the preference text (none for a null text), then
    // fills the model with these sources, which makes the list restore its tabs.
    void openWith(const QList<Source> &rows, const QString &stored);
    QVariantList currentIds() const;
    QList<int> currentIdInts() const;
    int currentSourceId() const;
    QQuickItem *item(const QString &name) const;
    void click(QQuickItem *target, Qt::MouseButton button = Qt::LeftButton);
    void saveScreenshot(const QString &name);
    void typeText(const char *text);

    StandIn m_standIn;
    ModelInstantiator m_instantiator;
    // The view is deleted in cleanupTestCase(). The two item pointers below point into its item
    // tree and must not be used after that.
    QQuickView *m_view = nullptr;
    QQuickItem *m_list = nullptr;
    QQuickItem *m_tabBar = nullptr;
};

void TestSourceViews::initTestCase()
{
    // A QSettings built without arguments finds its storage by these two names, so they are set
    // before the session and the QML start up.
    QCoreApplication::setOrganizationName(QStringLiteral("TessaroTests"));
    QCoreApplication::setApplicationName(QStringLiteral("tst_sourceviews"));
    qRegisterMetaType<Source>();
    TPJFile::instance()->init();
    registerQmlTypes();
    // The same object stands behind four context names, so whichever of them a document calls, the
    // effect lands in one set of preferences, counters and lists.
    m_view = showQmlHost(QStringLiteral(SOURCE_VIEWS_HOST), {{"tpjFile", &m_standIn},
                                                             {"idManager", &m_standIn},
                                                             {"appHelper", &m_standIn},
                                                             {"undoManager", &m_standIn},
                                                             {"instantiator", &m_instantiator}});
    // QVERIFY leaves the function on failure, so a host that did not load is not dereferenced
    // below. Qt Test then skips the test functions.
    QVERIFY(m_view);
    m_list = m_view->rootObject()->property("sourcesList").value<QQuickItem *>();
    m_tabBar = m_view->rootObject()->property("tabBar").value<QQuickItem *>();
    QVERIFY(m_list && m_tabBar);
    // Untyped parameters of a QML function are QVariants to the meta-object system, so the bool
    // has to be wrapped or the call finds no match.
    QMetaObject::invokeMethod(m_view->rootObject(), "setCanMutate", Q_ARG(QVariant, true));
}

// Runs before each test and each data row. It leaves addedSources and imports alone;
// addMenuInBothModes() can expect exact sizes because no other test triggers the entries that fill
// them.
void TestSourceViews::init()
{
    m_standIn.preferences.clear();
    m_standIn.saves = 0;
    m_standIn.maxId = 100;
}

void TestSourceViews::cleanupTestCase()
{
    // The documents refer to m_standIn and m_instantiator, which are members of this object, so
    // the view has to go while they still exist.
    delete m_view;
}

// The order matters. Closing and emptying come first, and the preferences are cleared afterwards,
// so anything those steps save is dropped. The stored text must be in place before the last line,
// because filling the model starts the restore.
void TestSourceViews::openWith(const QList<Source> &rows, const QString &stored)
{
    emit m_standIn.fileClosed();
    StandIn::model()->setData({});
    m_tabBar->setProperty("currentTabId", -1);
    m_standIn.preferences.clear();
    // A null string means no preference at all, while an empty but non-null string would be stored
    // as a value.
    if (!stored.isNull())
        m_standIn.preferences.insert(QStringLiteral("SourcesList.CurrentIds"), stored);
    // Reset just before the fill, so the counter covers the restore and what follows, not the
    // clean-up.
    m_standIn.saves = 0;
    StandIn::model()->setData(rows);
}

QVariantList TestSourceViews::currentIds() const
{
    // A JavaScript array held in a QML var property reaches C++ as a QJSValue, so it is unwrapped
    // before it can be read as a list.
    return m_list->property("currentIds").value<QJSValue>().toVariant().toList();
}

QList<int> TestSourceViews::currentIdInts() const
{
    QList<int> ids;
    for (const QVariant &id : currentIds())
        ids.append(id.toInt());
    return ids;
}

// The result travels as a QVariant. If the call failed it would stay invalid and give 0, which
// differs from the -1 expected when there is no source.
int TestSourceViews::currentSourceId() const
{
    QVariant id;
    QMetaObject::invokeMethod(m_view->rootObject(), "currentSourceId", Q_RETURN_ARG(QVariant, id));
    return id.toInt();
}

// Delegates are children in the item tree only, so the search walks that tree.
static QQuickItem *findItem(QQuickItem *parent, const QString &name)
{
    // Depth first: a child is compared before its own subtree, and the first match wins. The
    // parent itself is not compared, and it must not be null.
    for (QQuickItem *child : parent->childItems()) {
        if (child->objectName() == name)
            return child;
        if (QQuickItem *found = findItem(child, name))
            return found;
    }
    return nullptr;
}

// Searches afresh on each call, since delegates come and go with the model and a kept pointer
// could dangle. Hidden items are found too, so visibility needs its own check.
QQuickItem *TestSourceViews::item(const QString &name) const
{
    return findItem(m_view->rootObject(), name);
}

void TestSourceViews::click(QQuickItem *target, Qt::MouseButton button)
{
    // A missing item fails the test here, but QVERIFY returns from this helper alone; the calling
    // test carries on with its next line.
    QVERIFY(target);
    // The event goes to the window at this point, not to the item directly. For a 100 by 40 item
    // the point is (50, 20) in its own coordinates, mapped to the scene, and an item lying on top
    // would receive the click.
    const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
    QTest::mouseClick(m_view, button, Qt::NoModifier, centre.toPoint());
}

// Keys go to the window and end up in the item with active focus, so the caller clicks the field
// first.
void TestSourceViews::typeText(const char *text)
{
    for (const char *key = text; *key; ++key)
        QTest::keyClick(m_view, *key);
}

void TestSourceViews::saveScreenshot(const QString &name)
{
    // Without this variable no picture is taken and the tests still run in full.
    const QString folder = qEnvironmentVariable("TESSARO_SCREENSHOT_DIR");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    QVERIFY(m_view->grabWindow().save(QDir(folder).filePath(name)));
}

void TestSourceViews::choosingFromTheListPutsTheSourceFirst()
{
    openWith({source(2, "Interview (draft)"), source(5, "Field notes"), source(7, "Survey C++"),
              source(9, "Letters"), source(11, "Diary")},
             QStringLiteral("[5,7,9]"));
    // The stored order is kept and the first tab, 5, becomes current.
    QCOMPARE(currentIdInts(), (QList<int>{5, 7, 9}));
    QCOMPARE(currentSourceId(), 5);
    // Created after the restore, so the counts below cover the clicks alone.
    QSignalSpy aboutToChange(m_list, SIGNAL(sourceAboutToChange(int)));

    // Open the list and choose source 2.
    click(item("toggleAllSources"));
    // The list may need event loop turns to appear and to create its rows, so both checks poll
    // instead of testing once.
    QTRY_VERIFY(m_list->isVisible());
    QTRY_VERIFY(item("sourceRow2"));
    click(item("sourceRow2"));
    // Source 2 goes to the front, giving 2, 5, 7, 9, and the limit of three tabs drops 9 from the
    // end.
    QCOMPARE(currentIdInts(), (QList<int>{2, 5, 7}));
    QCOMPARE(currentSourceId(), 2);
    QCOMPARE(aboutToChange.count(), 1);
    // The signal carries the id being left, 5, not the one being entered.
    QCOMPARE(aboutToChange.at(0).at(0).toInt(), 5);
    QCOMPARE(m_standIn.preferences.value("SourcesList.CurrentIds"), QStringLiteral("[2,5,7]"));
    QCOMPARE(m_tabBar->property("currentTabId").toInt(), 2);
    QCOMPARE(m_list->property("sourcePercentageCoded").toInt(), 0);
    QCOMPARE(findItem(item("sourceRow2"), "rowPercentage")->property("text").toString(),
             QStringLiteral("0%"));
    QQuickItem *listView = item("sourcesListView");
    QCOMPARE(listView->property("currentIndex").toInt(), 0);
    // The highlight glides to the chosen row before the picture.
    QTest::qWait(500);
    saveScreenshot(QStringLiteral("sources-list.png"));

    // Choosing the current source again changes nothing.
    const int saves = m_standIn.saves;
    click(item("sourceRow2"));
    QCOMPARE(aboutToChange.count(), 1);
    // The stored text would look the same after a second write, so the counter is what shows that
    // nothing was saved.
    QCOMPARE(m_standIn.saves, saves);

    // Close the list; a click on the selected tab does nothing, one on another tab switches.
    click(item("toggleAllSources"));
    QTRY_VERIFY(!m_list->isVisible());
    click(item("sourceTab2"));
    QCOMPARE(aboutToChange.count(), 1);
    click(item("sourceTab7"));
    QCOMPARE(currentSourceId(), 7);
    QCOMPARE(aboutToChange.count(), 2);
    QCOMPARE(aboutToChange.at(1).at(0).toInt(), 2);
    // Switching by tab keeps the order, unlike choosing from the list, which moves a source
    // outside the tabs to the front.
    QCOMPARE(currentIdInts(), (QList<int>{2, 5, 7}));
    // currentTab is a position and currentTabId an id: source 7 stands at position 2 of 2, 5, 7.
    QCOMPARE(m_tabBar->property("currentTab").toInt(), 2);
    QCOMPARE(findItem(item("sourceTab7"), "tabTitle")->property("text").toString(),
             QStringLiteral("Survey C++"));
    // A renamed source shows its new title at once.
    StandIn::model()->addOrUpdateModel(source(7, "Survey C++ (final)"));
    // Compared without waiting, so the title has to follow the model change synchronously.
    QCOMPARE(findItem(item("sourceTab7"), "tabTitle")->property("text").toString(),
             QStringLiteral("Survey C++ (final)"));
    saveScreenshot(QStringLiteral("sources-tabs.png"));

    // A deleted source loses its tab, filled from the top of the list.
    StandIn::model()->deleteModel(5);
    // The model loses the row before the signal goes out, so 5 is no longer on offer when the list
    // refills. From the top, 2 and 7 already have tabs, so 9 takes the free place.
    emit m_standIn.sourceDeleted(5);
    QCOMPARE(currentIdInts(), (QList<int>{2, 7, 9}));
}

void TestSourceViews::restore_data()
{
    QTest::addColumn<QList<int>>("rows");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QList<int>>("tabs");
    QTest::addColumn<int>("current");
    QTest::addRow("two sources") << QList<int>{2, 5} << QString() << QList<int>{2, 5} << 2;
    // Ids without a source are dropped, which leaves 7. The free places are then filled from the
    // top of the list with 2 and 5, behind the stored tab.
    QTest::addRow("deleted 3 and 4")
        << QList<int>{2, 5, 7, 9} << "[3,4,7]" << QList<int>{7, 2, 5} << 7;
    // Text that does not parse, an object and an array without usable ids end alike: as if nothing
    // were stored, the first three sources open.
    QTest::addRow("broken text") << QList<int>{2, 5, 7, 9} << "[1," << QList<int>{2, 5, 7} << 2;
    QTest::addRow("object") << QList<int>{2, 5, 7, 9} << "{}" << QList<int>{2, 5, 7} << 2;
    QTest::addRow("strings") << QList<int>{2, 5, 7, 9} << "[\"x\"]" << QList<int>{2, 5, 7} << 2;
    // The stored order is kept rather than sorted, and the fourth id is cut off.
    QTest::addRow("too many") << QList<int>{2, 5, 7, 9} << "[9,7,5,2]" << QList<int>{9, 7, 5} << 9;
    // With no source there is no tab, and -1 stands for no current source.
    QTest::addRow("no sources") << QList<int>{} << "[2]" << QList<int>{} << -1;
}

void TestSourceViews::restore()
{
    QFETCH(QList<int>, rows);
    QFETCH(QString, stored);
    QFETCH(QList<int>, tabs);
    QFETCH(int, current);
    QList<Source> sources;
    for (int id : rows)
        sources.append(source(id, QStringLiteral("Source %1").arg(id)));
    openWith(sources, stored);
    QCOMPARE(currentIdInts(), tabs);
    QCOMPARE(currentSourceId(), current);
    int tabCount = 0;
    for (int id : rows)
        tabCount += item(QStringLiteral("sourceTab%1").arg(id)) ? 1 : 0;
    QTRY_COMPARE(tabCount, tabs.size());
    // The hint takes the place of the tabs, so it shows exactly when there are none.
    QCOMPARE(item("addSourceHint")->isVisible(), tabs.isEmpty());
}

void TestSourceViews::sourcesSavedElsewhere()
{
    openWith({source(2, "A"), source(5, "B"), source(7, "C"), source(9, "D")}, "[2,5,7]");
    QCOMPARE(currentSourceId(), 2);
    QObject *root = m_view->rootObject();
    // Three tabs: a source saved by another member gets none.
    QMetaObject::invokeMethod(root, "notifyNewSourceAdded", Q_ARG(QVariant, 9));
    QCOMPARE(currentIdInts(), (QList<int>{2, 5, 7}));
    QCOMPARE(currentSourceId(), 2);

    // Two tabs: it gets the first tab, the current source stays.
    openWith({source(2, "A"), source(5, "B")}, "[2,5]");
    QCOMPARE(currentSourceId(), 2);
    // The row is added before the notice, so the source can be found by its id when the notice
    // arrives.
    StandIn::model()->addOrUpdateModel(source(9, "D"));
    QMetaObject::invokeMethod(root, "notifyNewSourceAdded", Q_ARG(QVariant, 9));
    // Source 9 takes position 0 and moves the current source 2 to position 1. The selection must
    // follow the id, not the position.
    QCOMPARE(currentIdInts(), (QList<int>{9, 2, 5}));
    QCOMPARE(currentSourceId(), 2);
    QCOMPARE(m_tabBar->property("currentTabId").toInt(), 2);

    // The source this client created last becomes current.
    m_standIn.maxId = 11;
    StandIn::model()->addOrUpdateModel(source(11, "Mine"));
    QMetaObject::invokeMethod(root, "notifyNewSourceAdded", Q_ARG(QVariant, 11));
    // The notified id equals maxSourceId(), so it counts as this client's own and is let in
    // although three tabs are open: 11, 9, 2, 5 is cut to three.
    QCOMPARE(currentIdInts(), (QList<int>{11, 9, 2}));
    QCOMPARE(currentSourceId(), 11);
}

void TestSourceViews::addMenuInBothModes()
{
    openWith({source(2, "A")}, QString());
    QObject *menu = m_tabBar->property("addMenu").value<QObject *>();
    QVERIFY(menu);
    // Menu entries are looked up through the QObject tree by object name, unlike the delegates,
    // which item() finds through the item tree.
    auto entry = [&](const char *name) { return menu->findChild<QObject *>(name); };
    // The two file entries swap places between the modes. The folder entry stays visible in both
    // and is disabled outside single question mode.
    for (bool single : {false, true}) {
        m_standIn.singleQuestionMode = single;
        emit m_standIn.singleQuestionModeChanged();
        QCOMPARE(entry("importSingleFile")->property("visible").toBool(), !single);
        QCOMPARE(entry("importSelectFiles")->property("visible").toBool(), single);
        QCOMPARE(entry("importEntireFolder")->property("visible").toBool(), true);
        QCOMPARE(entry("importEntireFolder")->property("enabled").toBool(), single);
        QCOMPARE(entry("importFromClipboard")->property("enabled").toBool(), true);
        QCOMPARE(entry("newBlankSource")->property("enabled").toBool(), true);
    }
    QMetaObject::invokeMethod(entry("newBlankSource"), "trigger");
    QCOMPARE(m_standIn.addedSources.size(), 1);
    QCOMPARE(m_standIn.addedSources.at(0).icon(), QStringLiteral("md_generic"));
    // The loop ended with single question mode on, the mode in which this entry is enabled.
    QMetaObject::invokeMethod(entry("importEntireFolder"), "trigger");
    QCOMPARE(m_standIn.imports, QList<bool>{true});
    QMetaObject::invokeMethod(m_view->rootObject(), "setCanMutate", Q_ARG(QVariant, false));
    QCOMPARE(entry("newBlankSource")->property("enabled").toBool(), false);
    // The window is shared, so editing is switched back on for the tests that follow.
    QMetaObject::invokeMethod(m_view->rootObject(), "setCanMutate", Q_ARG(QVariant, true));
}

void TestSourceViews::filterWaitsAndIgnoresCase()
{
    openWith({source(2, "Interview (draft)"), source(5, "Field notes"), source(7, "Survey C++")},
             QString());
    click(item("toggleAllSources"));
    QTRY_VERIFY(m_list->isVisible());
    QObject *proxy = item("sourcesListView")->property("model").value<QObject *>();
    QVERIFY(proxy);
    click(item("sourceFilter"));
    typeText("FIELD");
    // Right after the last key, and still 300 ms later, all three rows are there. The filter is
    // applied after a longer pause, which the polling check then waits for.
    QCOMPARE(proxy->property("count").toInt(), 3);
    QTest::qWait(300);
    QCOMPARE(proxy->property("count").toInt(), 3);
    QTRY_COMPARE(proxy->property("count").toInt(), 1);
    // Brackets and plus signs are plain characters.
    for (const char *text : {"(", "c++"}) {
        // Selecting all and deleting replaces the previous text, so each search starts from an
        // empty field. "(" occurs in the title of source 2 alone, and "c++" matches "Survey C++"
        // despite the case.
        QTest::keySequence(m_view, QKeySequence::SelectAll);
        QTest::keyClick(m_view, Qt::Key_Backspace);
        typeText(text);
        QTRY_COMPARE(proxy->property("count").toInt(), 1);
    }
    QTest::keySequence(m_view, QKeySequence::SelectAll);
    QTest::keyClick(m_view, Qt::Key_Backspace);
    QTRY_COMPARE(proxy->property("count").toInt(), 3);
    click(item("toggleAllSources"));
}

// Classes with Q_OBJECT are defined in this source file, so their moc output has to be included
// below, after the definitions.
QTEST_MAIN(TestSourceViews)
#include "tst_sourceviews.moc"
