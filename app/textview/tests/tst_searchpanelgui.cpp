// The search panel and its results in a window on the shared Xvfb, over a small project stored
// through the local service: real keys and clicks start searches, fill and restore the history,
// widen a result and code a result's selection by dragging it onto a motif circle, with the real
// undo manager. Saves search-results.png, search-criteria.png, search-drag.png and
// search-folded.png.

#include "../../session/tests/projectfixture.h"
#include "apphelper.h"
#include "commandfixture.h"
#include "modelinstantiator.h"
#include "qmlhost.h"
#include "qmlregistration.h"
#include "tpjfile.h"
#include "undomanager.h"

#include <QDir>
#include <QQuickItem>
#include <QQuickView>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// One project and one window serve all the tests, which run in declaration order and share the
// panel, its history and the undo stack; some therefore reset what they leave behind or find.
// Items are looked up by object name among the visible ones, driven with mouse and keys, and
// judged by their properties, the controller's signals or the stored project. Fixed waits let
// fades and timers pass before a click or a picture. In this text "coding" starts at character 63,
// far enough in for a result's excerpt to begin after the start of the answer.
const QString Long = QStringLiteral(
    "one two three four five six seven eight nine ten eleven twelve coding thirteen fourteen "
    "fifteen sixteen seventeen eighteen nineteen twenty");

} // namespace

class SearchPanelGuiTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void returnShowsResults();
    void historyKeepsTenDistinctSearches();
    void historyRestoresTheSynonymSelection();
    void beforeReachesTheStart();
    void dragCodesAtTheExcerptOffset();
    void foldedPanel();

private:
    QQuickItem *find(const char *name) const;
    void search(const QString &term);
    void click(QQuickItem *item);
    void saveScreenshot(const QString &name);
    QVariantList history() const;
    void setCentral(const char *name, const QVariant &value);
    QVariant central(const char *name) const;

    QTemporaryDir m_dir;
    // QML gets a pointer to this member, so the view has to be gone before the test object is
    // destroyed.
    ModelInstantiator m_instantiator;
    UndoManager *m_undo = nullptr;
    AppHelper *m_controller = nullptr;
    // Deleted by hand in cleanupTestCase; the panel and results pointers below belong to its scene
    // and are invalid after that.
    QQuickView *m_view = nullptr;
    QObject *m_panel = nullptr;
    QObject *m_results = nullptr;
};

void SearchPanelGuiTest::initTestCase()
{
    // Set before anything else, because a QSettings made without names takes its place from them.
    QCoreApplication::setOrganizationName(QStringLiteral("TessaroTests"));
    QCoreApplication::setApplicationName(QStringLiteral("tst_searchpanelgui"));
    QVERIFY(m_dir.isValid());
    ProjectFixture project;
    project.question(1, QStringLiteral("What happened?"), 1);
    project.source(1, QStringLiteral("Interview one"), QStringLiteral("ann"));
    project.source(2, QStringLiteral("Interview two"), QStringLiteral("bob"));
    project.answer(1, 1, 1, Long);
    // Only the first answer holds "coding" and only this one holds "car" and "automobile", so a
    // search for one of them has a single result to find.
    project.answer(2, 2, 1, QStringLiteral("the coded car and the automobile"));
    // In the middle of the canvas.
    project.motif(1, QStringLiteral("Cars"), -1, QStringLiteral("#cc4422"), QString(), 350, 260);
    project.coding(1, 1, 2, 1, 4, 9);
    QVERIFY(project.storeAndOpen(m_dir.filePath(QStringLiteral("panel.tpj"))));
    const QString bin = qEnvironmentVariable("TESSARO_BIN_DIR");
    AppHelper::setProgramFolderForTesting(bin);
    FileManipulationCommand::setCurrentAuthor(QStringLiteral("ann"));
    m_undo = new UndoManager(TPJFile::instance(), this);
    m_controller = new AppHelper(m_undo, TPJFile::instance(), this);
    // QML resolves its types while a document loads, so the registrations come before the host is
    // shown.
    registerEarlyMetaTypes();
    registerModelMetaTypes();
    registerQmlTypes();
    m_view = showQmlHost(QStringLiteral(SEARCH_PANEL_HOST), {{"tpjFile", TPJFile::instance()},
                                                             {"appHelper", m_controller},
                                                             {"undoManager", m_undo},
                                                             {"instantiator", &m_instantiator},
                                                             {"idManager", IdManager::instance()}});
    QVERIFY(m_view);
    m_panel = m_view->rootObject()->property("searchPanel").value<QObject *>();
    m_results = m_view->rootObject()->property("resultsPanel").value<QObject *>();
    QVERIFY(m_panel && m_results);
}

void SearchPanelGuiTest::cleanupTestCase()
{
    // The view goes first, while the project and the controllers that its bindings use still
    // exist. Deleting a null view does no harm when the set-up stopped early.
    delete m_view;
    TPJFile::instance()->closeAndReset();
}

namespace {

// The first visible item of that name under the item, depth first through the item tree.
QQuickItem *findItem(QQuickItem *item, const QString &name)
{
    // isVisible() takes the ancestors into account, so nothing inside a hidden panel matches. An
    // item that is only transparent still counts as visible.
    if (item->objectName() == name && item->isVisible())
        return item;
    const auto children = item->childItems();
    for (QQuickItem *child : children) {
        if (QQuickItem *found = findItem(child, name))
            return found;
    }
    return nullptr;
}

} // namespace

// Gives null when no visible item has the name. Each call searches anew, because result and list
// items come and go with their models.
QQuickItem *SearchPanelGuiTest::find(const char *name) const
{
    return findItem(m_view->rootObject(), QLatin1String(name));
}

// Presses the middle of the item, so the item has to be in the window and not covered there. A
// null item is recorded as a failure, which ends this helper but not the calling test.
void SearchPanelGuiTest::click(QQuickItem *item)
{
    QVERIFY(item);
    const QPoint center = item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
    QTest::mouseClick(m_view, Qt::LeftButton, Qt::NoModifier, center);
}

void SearchPanelGuiTest::setCentral(const char *name, const QVariant &value)
{
    // QML functions without type annotations take and return QVariant, so even the name travels as
    // one.
    QVERIFY(QMetaObject::invokeMethod(m_view->rootObject(), "setCentral",
                                      Q_ARG(QVariant, QString::fromLatin1(name)),
                                      Q_ARG(QVariant, value)));
}

QVariant SearchPanelGuiTest::central(const char *name) const
{
    QVariant value;
    QMetaObject::invokeMethod(m_view->rootObject(), "central", Q_RETURN_ARG(QVariant, value),
                              Q_ARG(QVariant, QString::fromLatin1(name)));
    return value;
}

// Replaces whatever the field holds and starts the search with Return. The search is over when
// this returns: returnShowsResults counts searchFinished directly afterwards, without waiting.
void SearchPanelGuiTest::search(const QString &term)
{
    QQuickItem *field = find("searchField");
    QVERIFY(field);
    click(field);
    QTest::keyClick(m_view, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(m_view, Qt::Key_Backspace);
    // keyClick takes a char, so a term has to fit into Latin-1.
    for (const QChar c : term)
        QTest::keyClick(m_view, c.toLatin1());
    QTest::keyClick(m_view, Qt::Key_Return);
}

// The newest search comes first; each entry is a map whose "text" sums up the term and the
// switches.
QVariantList SearchPanelGuiTest::history() const
{
    return m_panel->property("__historyModel").toList();
}

// Without the environment variable no picture is taken and the test goes on as usual.
void SearchPanelGuiTest::saveScreenshot(const QString &name)
{
    const QString folder = qEnvironmentVariable("TESSARO_SCREENSHOT_DIR");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    m_view->grabWindow().save(QDir(folder).filePath(name));
}

void SearchPanelGuiTest::returnShowsResults()
{
    QSignalSpy finished(m_controller, &AppHelper::searchFinished);
    // A QVariant and not a bool: it stays invalid if no results are announced, and the comparison
    // with false then fails instead of passing by default.
    QVariant enabledWhileSearching;
    const auto connection = connect(m_controller, &AppHelper::searchResultsAvailable, this,
                                    [&] { enabledWhileSearching = m_panel->property("enabled"); });
    search(QStringLiteral("coding"));
    // The lambda writes to a local variable, so the connection must not outlive this function.
    disconnect(connection);
    QCOMPARE(finished.count(), 1);
    QCOMPARE(enabledWhileSearching, QVariant(false));
    QVERIFY(m_panel->property("enabled").toBool());
    QCOMPARE(m_panel->property("resultsCount").toInt(), 1);
    QTRY_COMPARE(m_results->property("hasAllComponentsReady").toBool(), true);
    QTest::qWait(700); // the items fade in
    saveScreenshot(QStringLiteral("search-results.png"));
}

void SearchPanelGuiTest::historyKeepsTenDistinctSearches()
{
    // Drops what earlier tests searched for, so that the sizes below count only this test's
    // searches.
    m_panel->setProperty("__historyModel", QVariantList());
    search(QStringLiteral("coding"));
    search(QStringLiteral("coding"));
    QCOMPARE(history().size(), 1);
    // With "coding" these make eleven distinct searches, one more than the history holds, so the
    // oldest entry drops out. None of the words occurs in an answer, so a search without a result
    // is recorded too.
    for (int i = 0; i < 10; ++i)
        search(QStringLiteral("word%1").arg(i));
    QCOMPARE(history().size(), 10);
    QCOMPARE(history().first().toMap().value(QStringLiteral("text")).toString(),
             QStringLiteral("Term: word9 | ALL: Y | WW: N | SYN: N | ALT: N | CTO: N"));
    for (const QVariant &entry : history())
        QVERIFY(!entry.toMap().value(QStringLiteral("text")).toString().contains("coding"));
}

void SearchPanelGuiTest::historyRestoresTheSynonymSelection()
{
    if (m_controller->synonyms(QStringLiteral("car")).isEmpty())
        QSKIP("The build wrote no synonyms database");
    click(find("synonymsSwitchControl"));
    search(QStringLiteral("car"));
    QTRY_VERIFY(find("synonymsList")->property("count").toInt() > 0);
    // Switch on the row of "automobile", then search again with the button.
    QQuickItem *list = find("synonymsList");
    // The row is worked out from the controller's list, so the view has to show the synonyms in
    // that same order.
    const QVariantList synonyms = m_controller->synonyms(QStringLiteral("car"));
    int row = -1;
    for (int i = 0; i < synonyms.size(); ++i) {
        if (synonyms.at(i).toMap().value(QStringLiteral("synonym")) == QStringLiteral("automobile"))
            row = i;
    }
    QVERIFY(row >= 0);
    // A list view creates items only around its visible part, so the row is scrolled into view
    // before it is looked up. Mode 0 is ListView.Beginning, which puts the row at the top.
    QMetaObject::invokeMethod(list, "positionViewAtIndex", Q_ARG(int, row), Q_ARG(int, 0));
    QTRY_VERIFY(findItem(list, QStringLiteral("synonymRow%1").arg(row)));
    click(findItem(findItem(list, QStringLiteral("synonymRow%1").arg(row)),
                   QStringLiteral("synonymSwitch")));
    QCOMPARE(m_panel->property("selectedSynonyms").toStringList(),
             QStringList{QStringLiteral("automobile")});
    // The button searches again with the same term, so the selected synonym stays; typing the term
    // anew could clear it.
    click(find("searchButton"));
    QCOMPARE(m_panel->property("resultsCount").toInt(), 1);
    QVERIFY(history().first().toMap().value(QStringLiteral("text")).toString().contains("SYN: Y"));
    // Another term clears the selection; the history entry of "car" brings it back.
    search(QStringLiteral("coded"));
    QTRY_COMPARE(m_panel->property("selectedSynonyms").toStringList(), QStringList());
    // The history is newest first: "coded" is entry 0 and the last search for "car" is entry 1.
    QMetaObject::invokeMethod(m_panel, "__restore", Q_ARG(QVariant, 1));
    QCOMPARE(find("searchField")->property("text").toString(), QStringLiteral("car"));
    QTest::qWait(700); // past the synonyms timer
    // The selection must still stand once the timer has run, not just right after the restore.
    QCOMPARE(m_panel->property("selectedSynonyms").toStringList(),
             QStringList{QStringLiteral("automobile")});
    // The picture shows an author row as well.
    QObject *propertyBox
        = findItem(m_panel->property("criteriaRows").value<QQuickItem *>()->parentItem(),
                   QStringLiteral("propertyBox"));
    QVERIFY(propertyBox);
    propertyBox->setProperty("currentIndex", 1);
    saveScreenshot(QStringLiteral("search-criteria.png"));
    // Later tests search in the same panel, so the synonym and author criteria must not stay
    // behind.
    QMetaObject::invokeMethod(m_panel, "clearCriteria");
}

void SearchPanelGuiTest::beforeReachesTheStart()
{
    search(QStringLiteral("coding"));
    QTRY_COMPARE(m_results->property("hasAllComponentsReady").toBool(), true);
    QQuickItem *before = find("beforeButton");
    QVERIFY(before);
    // The result item, two levels above the button, holds the excerpt and its offset, the position
    // in the answer where the excerpt begins.
    QObject *item = before->parentItem()->parentItem();
    const int offset = item->property("offset").toInt();
    QVERIFY(offset > 0);
    QVERIFY(before->isEnabled());
    // Widened backwards by at most 300 characters: the excerpt reaches the start of the answer.
    QTRY_VERIFY(before->isVisible());
    QTest::qWait(700);
    click(before);
    // The excerpt contains "coding", which starts at character 63, so its offset is at most 63.
    // That is less than the 300 characters of one step, and a single click reaches 0.
    QTRY_COMPARE(item->property("offset").toInt(), 0);
    // At offset 0 nothing is left to add in front, so the button turns itself off.
    QVERIFY(!before->isEnabled());
    QVERIFY(item->property("answer").toString().contains(QStringLiteral("one two")));
}

namespace {

// The window point of the text position of a text item (its left edge, mid-line).
QPoint textPoint(QQuickItem *text, int position)
{
    QRectF rect;
    QMetaObject::invokeMethod(text, "positionToRectangle", Q_RETURN_ARG(QRectF, rect),
                              Q_ARG(int, position));
    // One pixel to the right of the edge, so that the point falls to this position and not to the
    // character before it.
    return text->mapToScene(QPointF(rect.x() + 1, rect.y() + rect.height() / 2)).toPoint();
}

} // namespace

// A selection in an excerpt that starts inside the answer, dragged onto a circle, codes the same
// characters of the whole answer; undo and redo restore the stored states exactly.
void SearchPanelGuiTest::dragCodesAtTheExcerptOffset()
{
    // A new search brings a fresh excerpt; the test before this one widened its result to offset
    // 0, where an error in adding the offset would not show.
    search(QStringLiteral("coding"));
    QTRY_COMPARE(m_results->property("hasAllComponentsReady").toBool(), true);
    QTest::qWait(700); // the items fade in
    QQuickItem *text = find("passageText");
    QVERIFY(text);
    QObject *item = text->parentItem();
    const int offset = item->property("offset").toInt();
    QVERIFY(offset > 0);
    QString shown;
    // getText returns the plain characters that selection positions count, whereas the text
    // property of a rich text can contain markup.
    QMetaObject::invokeMethod(text, "getText", Q_RETURN_ARG(QString, shown), Q_ARG(int, 0),
                              Q_ARG(int, text->property("length").toInt()));
    const int from = shown.indexOf(QStringLiteral("coding"));
    QVERIFY(from >= 0);
    const int to = from + 6;
    const QPoint target = [&] {
        QVariant point;
        QMetaObject::invokeMethod(m_view->rootObject(), "circleCentre",
                                  Q_RETURN_ARG(QVariant, point), Q_ARG(QVariant, 1));
        return point.toPointF().toPoint();
    }();
    QVERIFY(target.x() >= 0);
    // Taken before the drag, as the state that each undo below has to bring back exactly.
    const QStringList before = storedState();

    // The panel has to be open for the drag, or there would be nothing to fold.
    setCentral("showSearchPanel", true);
    QTest::qWait(300);
    // Pressed where nothing is selected, the mouse selects the word; pressed on it, it drags.
    QTest::mousePress(m_view, Qt::LeftButton, Qt::NoModifier, textPoint(text, from));
    // Moves in small steps, as a hand would, since the selection follows the move events; the last
    // step, i = 5, lands exactly on the end of the word.
    for (int i = 1; i <= 5; ++i)
        QTest::mouseMove(m_view, textPoint(text, from)
                                     + (textPoint(text, to) - textPoint(text, from)) * i / 5);
    QTest::mouseRelease(m_view, Qt::LeftButton, Qt::NoModifier, textPoint(text, to));
    QCOMPARE(text->property("selectionStart").toInt(), from);
    QCOMPARE(text->property("selectionEnd").toInt(), to);
    QQuickItem *dragItem = m_view->rootObject()->property("dragItem").value<QQuickItem *>();
    QVERIFY(dragItem);
    // The open search panel folds for the drag, uncovering the canvas, and opens again after it.
    const QPoint press = textPoint(text, from + 3);
    // Position from + 3 lies in the middle of the six selected characters, so this press starts a
    // drag and not a new selection. The press alone fills the drag item and folds the panel; both
    // are checked before the mouse moves.
    QTest::mousePress(m_view, Qt::LeftButton, Qt::NoModifier, press);
    // Positions in the excerpt become positions in the answer by adding the offset: with an offset
    // of 40, "coding" would be found at 23, and 40 + 23 gives 63.
    QCOMPARE(dragItem->property("start").toInt(), offset + from);
    QCOMPARE(dragItem->property("length").toInt(), to - from);
    QCOMPARE(central("searchPanelMinimized"), QVariant(true));
    // The fold has to finish first, so that the circle is uncovered when the drag gets there.
    QTest::qWait(400);
    for (int i = 1; i <= 20; ++i)
        QTest::mouseMove(m_view, press + (target - press) * i / 20);
    QTRY_COMPARE(dragItem->opacity(), 1.0);
    QTest::qWait(450);
    saveScreenshot(QStringLiteral("search-drag.png"));
    QTest::mouseRelease(m_view, Qt::LeftButton, Qt::NoModifier, target);
    QTRY_COMPARE(dragItem->opacity(), 0.0); // it fades out over 200 ms
    QCOMPARE(central("searchPanelMinimized"), QVariant(false));
    setCentral("showSearchPanel", false);
    // One drop is one undo step; the searches before it put nothing on the stack.
    QTRY_COMPARE(m_undo->count(), 1);
    // The stored project is read only after the change has gone through the service.
    settle();

    // The coding covers the dragged word in the whole answer.
    const QList<Highlight> codings = TPJFile::instance()->highlights(1, 1);
    // The coding set up with the project belongs to the other answer, so the only entry here comes
    // from the drag.
    QCOMPARE(codings.size(), 1);
    QCOMPARE(codings.first().motifId(), 1);
    QCOMPARE(codings.first().start(), offset + from);
    QCOMPARE(Long.mid(codings.first().start(), codings.first().length()), QStringLiteral("coding"));
    const QStringList coded = storedState();
    QCOMPARE(coded.size(), before.size() + 1);
    VERIFY_PROJECT_INVARIANT();
    m_undo->undo();
    settle();
    VERIFY_PROJECT_INVARIANT();
    QCOMPARE(storedState(), before);
    m_undo->redo();
    settle();
    VERIFY_PROJECT_INVARIANT();
    QCOMPARE(storedState(), coded);
    // Leaves the project as this test found it; clearing the stack then also drops the step that
    // could still be redone.
    m_undo->undo();
    settle();
    QCOMPARE(storedState(), before);
    m_undo->clearStack();
}

void SearchPanelGuiTest::foldedPanel()
{
    // Looked up before the panel folds, because find() passes over items that are not visible.
    QQuickItem *field = find("searchField");
    click(find("dockButton"));
    QTRY_VERIFY(m_panel->property("isMinimized").toBool());
    QTest::qWait(300);
    saveScreenshot(QStringLiteral("search-folded.png"));
    // Takes the pointer off the button, so that the next click enters it afresh.
    QTest::mouseMove(m_view, QPoint(0, 0));
    click(find("dockButton"));
    QTRY_VERIFY(!m_panel->property("isMinimized").toBool());
    // Unfolded, the field takes the focus with its text selected.
    QTRY_VERIFY(field->hasActiveFocus());
    // With the whole term selected, the next typing replaces it.
    QCOMPARE(field->property("selectedText").toString(), field->property("text").toString());
}

QTEST_MAIN(SearchPanelGuiTest)
#include "tst_searchpanelgui.moc"
