// The motif tree and the motif properties dialog on the shared Xvfb, driven by real mouse and key
// events on a QQuickView. The session is the real one, on a seeded three-level project opened on
// the real local service; the undo manager is a stand-in that records what the views hand it.

#include "apphelper.h"
#include "dataaccess.h"
#include "group.h"
#include "groupmodel.h"
#include "highlight.h"
#include "modelinstantiator.h"
#include "motif.h"
#include "motifgroup.h"
#include "motifmodel.h"
#include "projectgenerator.h"
#include "qmlhost.h"
#include "qmlregistration.h"
#include "tpjfile.h"
#include "undomanager.h"

#include <QQuickItem>
#include <QQuickView>
#include <QStyleHints>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Top level: 1 "Title" (light), 2 untitled (dark), 3 "Other". Under 1: 4 "Child", under 4: 7
// "Grandchild". Under 3: 5 "Leaf" and 6 "Parent", under 6: 8 "Deep".
struct SeededMotif
{
    // Ids run from 1 to 8 without a gap. Later cases add motifs 9 and 10, so a new seed must not
    // take those.
    int id;
    // -1 marks a top-level motif. Any other value is the id of an entry that stands earlier in the
    // array, so a parent is stored before its children.
    int parentId;
    const char *color;
    // An empty title is a case of its own: the label then reads "(untitled)" and the tool tip
    // "Untitled".
    const char *title;
    const char *description;
};

// The shape gives the drop cases what they need: 1 and 3 each carry two further levels, 2 has
// nothing below it, 5 is a childless second-level motif and 7 sits on the third level. The colours
// of 1 and 2 are far apart in brightness, which the text colour check in labels() relies on.
const SeededMotif seededMotifs[] = {
    {1, -1, "#f5e79e", "Title", "First motif"},     {2, -1, "#1a237e", "", ""},
    {3, -1, "#4caf50", "Other", "Third"},           {4, 1, "#ff9800", "Child", "Under the title"},
    {5, 3, "#03a9f4", "Leaf", "No children"},       {6, 3, "#9c27b0", "Parent", "Has one child"},
    {7, 4, "#e91e63", "Grandchild", "Third level"}, {8, 6, "#795548", "Deep", "Third level too"},
};

// Time, author and the position (100, 100) are the same for all motifs, so a test can recognise a
// changed value, such as the x of 321 in dialogKeepsMoveMadeMeanwhile().
Motif motif(int id, int parentId, const QString &color, const QString &title,
            const QString &description)
{
    return Motif(id, parentId, QColor(color), title, description,
                 QDateTime(QDate(2024, 5, 1), QTime(12, 0)), QStringLiteral("ann"), 100, 100);
}

// Places the coding by its id so that no two overlap: id 3 starts at 30 and ends at 35, id 4
// starts at 40. The five seeded ones end at 55, well inside the 200-character answer.
Highlight coding(int id, int motifId)
{
    return Highlight(id, motifId, 1, 1, QColor(Qt::blue), 10 * id, 5, 10 * id + 5,
                     QStringLiteral("ann"), QDateTime(QDate(2024, 5, 1), QTime(12, 0)), 0, 0, 0,
                     false);
}

// Weighted brightness from 0 for black to 255 for white; the three weights add up to 1.
double luminance(QRgb pixel)
{
    return 0.299 * qRed(pixel) + 0.587 * qGreen(pixel) + 0.114 * qBlue(pixel);
}

// Delegates are children in the item tree only, so the search walks that tree.
QQuickItem *findItem(QQuickItem *parent, const QString &name)
{
    // Depth first: a child is compared before its own descendants and the first match wins. The
    // parent itself is not compared, and it must not be null.
    for (QQuickItem *child : parent->childItems()) {
        if (child->objectName() == name)
            return child;
        if (QQuickItem *found = findItem(child, name))
            return found;
    }
    return nullptr;
}

} // namespace

// What the views hand the undo manager, in order.
class RecordingUndoManager : public QObject
{
    Q_OBJECT

public:
    // One recorded call. Arguments are held as variants in the order of the method's parameters,
    // so a test reads them back by position.
    struct Call
    {
        QString name;
        QVariantList arguments;
    };

    // Both overloads record the same name with the motif as argument 0, so the tests need not care
    // which one a view picked. The groups, if given, follow as argument 1.
    Q_INVOKABLE void updateMotif(const Motif &motif)
    {
        record("updateMotif", {QVariant::fromValue(motif)});
    }
    Q_INVOKABLE void updateMotif(const Motif &motif, const QVariant &groups)
    {
        record("updateMotif", {QVariant::fromValue(motif), groups});
    }
    Q_INVOKABLE void addHighlight(const Highlight &highlight)
    {
        record("addHighlight", {QVariant::fromValue(highlight)});
    }
    // The two ids are recorded as plain integers, motif first, which lets a test compare the whole
    // argument list with {1, 2}.
    Q_INVOKABLE void addMotifGroup(int motifId, int groupId)
    {
        record("addMotifGroup", {motifId, groupId});
    }
    Q_INVOKABLE void deleteMotifGroup(int motifId, int groupId)
    {
        record("deleteMotifGroup", {motifId, groupId});
    }
    Q_INVOKABLE void duplicateMotif(int motifId) { record("duplicateMotif", {motifId}); }
    Q_INVOKABLE void deleteMotif(int motifId) { record("deleteMotif", {motifId}); }

    // Comparing this list checks number, order and kind of the calls in one step; an empty list
    // proves that nothing was handed over.
    QStringList names() const
    {
        QStringList names;
        for (const Call &call : calls)
            names.append(call.name);
        return names;
    }

    // Grows until someone clears it: init() does so before each test row, and some cases do it
    // again just before the action whose calls they count.
    QList<Call> calls;

private:
    // Recording is all that happens. No edit reaches the session this way, so after a drop or a
    // save in the dialog the session still holds the old motif, and the next row or dialog starts
    // from the same data.
    void record(const char *name, const QVariantList &arguments)
    {
        calls.append({QLatin1String(name), arguments});
    }
};

// All cases share one session, one project and one view, and Qt Test runs the slots in the order
// of their declaration. Some leave traces: motif 9 stays at the top level, the group model ends up
// empty, motif 10 stays under 5. A case moved up or down must still fit the state it then finds.
class TestTree : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void labels();
    void searchKeepsParentsListed();
    // Text drops first: the first drag over the tree makes the labels' drop areas.
    void textDrops_data();
    void textDrops();
    void motifDrops_data();
    void motifDrops();
    void toolTip();
    void dialogSelectsUntitledAndTrims();
    void dialogKeys();
    void dialogGroupSwitchesActAtOnce();
    void dialogKeepsMoveMadeMeanwhile();
    void dialogWithoutGroupsShowsHint();
    void childOfLeafIsListed();
    void entriesOutOfViewWaitUntilSeen();

private:
    QQuickItem *item(const QString &name) const;
    QQuickItem *label(int motifId) const;
    QPoint centre(QQuickItem *target) const;
    void click(QQuickItem *target);
    void dragTo(QQuickItem *from, QQuickItem *to);
    void typeText(const QString &text);
    void saveScreenshot(const QString &name);
    QQuickItem *openDialog(int motifId);
    void setCanMutate(bool canMutate);
    void filter(const QString &text);
    int toolTipMotif(QQuickItem *target) const;

    // Holds the project file and removes it when the test object goes, which is after
    // cleanupTestCase() has closed the project.
    QTemporaryDir m_dir;
    // The view gets the addresses of this and of the instantiator, so both must outlive it;
    // cleanupTestCase() deletes the view while they still exist.
    RecordingUndoManager m_recorder;
    ModelInstantiator m_instantiator;
    // The real manager is there for AppHelper's constructor. The views get m_recorder under the
    // name "undoManager" instead.
    UndoManager *m_undoManager = nullptr;
    AppHelper *m_appHelper = nullptr;
    QQuickView *m_view = nullptr;
    // Belongs to the view's scene and is not valid after the view is deleted.
    QQuickItem *m_tree = nullptr;
};

// Builds the shared state in a fixed order: generate the file, connect, open, store the rows,
// announce the open, wait for the models, and show the view last. The view thus starts on filled
// models.
void TestTree::initTestCase()
{
    // A default-constructed QSettings takes its location from these names, so they are set before
    // anything else runs and keep the test apart from a user's settings.
    QCoreApplication::setOrganizationName(QStringLiteral("TessaroTests"));
    QCoreApplication::setApplicationName(QStringLiteral("tst_tree"));
    // QML resolves its types and converts the model values by these registrations, so they come
    // before the view loads.
    registerQmlTypes();
    registerModelMetaTypes();

    QVERIFY(m_dir.isValid());
    const QString path = m_dir.filePath(QStringLiteral("tree.tpj"));
    // The counts are set to zero so that the motifs, codings and groups seen later are just those
    // stored below; one source with a 200-character answer remains for the codings to refer to.
    tessaro::bench::ProjectSize size;
    size.sources = 1;
    size.motifs = 0;
    size.codings = 0;
    size.memos = 0;
    size.answerLength = 200;
    size.metadataKeys = 0;
    size.groups = 0;
    size.chatMessages = 0;
    tessaro::bench::generateProject(path.toStdString(), size);

    TPJFile *session = TPJFile::instance();
    session->init();
    DataHelper &helper = session->dataHelper();
    QVERIFY(helper.connectToServer(false));
    QVERIFY(helper.openProject(QJsonObject{{QStringLiteral("name"), path}}));
    // Stored in array order, so a child's parent is already there when the child arrives.
    for (const SeededMotif &seeded : seededMotifs) {
        QVERIFY(helper.save(motif(seeded.id, seeded.parentId, QLatin1String(seeded.color),
                                  QLatin1String(seeded.title), QLatin1String(seeded.description))));
    }
    // Motif 1 has three codings of its own and five with its child's.
    int codingId = 0;
    // The list gives one motif id per coding: codings 1 to 3 go to motif 1, codings 4 and 5 to
    // motif 4. Hence 3 for motif 1 alone and 3 + 2 = 5 with its child.
    for (int motifId : {1, 1, 1, 4, 4})
        QVERIFY(helper.saveAsync(coding(++codingId, motifId)));
    QVERIFY(helper.saveAsync(Group(1, QStringLiteral("Interviews"))));
    QVERIFY(helper.saveAsync(Group(2, QStringLiteral("Themes"))));
    // Puts motif 1 into group 1 and leaves it out of group 2, so the dialog has one switch on and
    // one off.
    QVERIFY(helper.saveAsync(MotifGroup(1, 1, 1)));
    // The connection answers in order: once this read returns, the rows above are stored.
    QCOMPARE(helper.findAll<Motif>().size(), 8);
    // Sent after the seeding, since the models load on this signal and are expected to find the
    // complete rows.
    emit session->fileOpened();
    MotifModel *motifs = session->getMotifModel();
    // The models fill while events are processed, so the counts are polled; a plain comparison
    // here could run before the rows are in.
    QTRY_COMPARE(motifs->rowCount(), 8);
    QTRY_COMPARE(motifs->highlightsCount(1), 3);
    QCOMPARE(motifs->highlightsCountWithChildren(1), 5);
    QTRY_COMPARE(session->getGroupModel()->rowCount(), 2);

    m_undoManager = new UndoManager(session, this);
    m_appHelper = new AppHelper(m_undoManager, session, this);
    m_view = showQmlHost(QStringLiteral(TREE_HOST), {{"tpjFile", session},
                                                     {"appHelper", m_appHelper},
                                                     {"undoManager", &m_recorder},
                                                     {"instantiator", &m_instantiator}});
    QVERIFY(m_view);
    m_tree = m_view->rootObject()->property("tree").value<QQuickItem *>();
    QVERIFY(m_tree);
    setCanMutate(true);
    // Three is the number of top-level motifs. Waiting here means that the first case finds the
    // labels in place.
    QTRY_COMPARE(m_tree->property("loadedEntries").toInt(), 3);
}

void TestTree::init()
{
    m_recorder.calls.clear();
    // Needed for each row, as the drop tests finish on a read-only one and the flag lives on in
    // the shared view.
    setCanMutate(true);
    // Clicks of two tests must not make a double click, and each test starts with the pointer on
    // empty ground.
    QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 50);
    QTest::mouseMove(m_view, QPoint(600, 690));
}

void TestTree::cleanupTestCase()
{
    // The view goes first, as its items are bound to the session. The project is closed next and
    // the connection last, because closing the project still needs the connection.
    delete m_view;
    DataHelper &helper = TPJFile::instance()->dataHelper();
    helper.closeProject();
    helper.closeConnection();
}

// Searches the whole scene from the root, so it finds tree labels and dialog parts alike. The
// result is null when there is no such item, and a test may use that as proof that a dialog has
// gone.
QQuickItem *TestTree::item(const QString &name) const
{
    return findItem(m_view->rootObject(), name);
}

QQuickItem *TestTree::label(int motifId) const
{
    return item(QStringLiteral("treeLabel%1").arg(motifId));
}

// The root item fills the window from its corner, so scene coordinates can serve directly as
// positions for mouse events.
QPoint TestTree::centre(QQuickItem *target) const
{
    return target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint();
}

void TestTree::click(QQuickItem *target)
{
    // A failed check in a helper marks the test as failed but returns from the helper only; the
    // calling case runs on. This holds for dragTo() and saveScreenshot() too.
    QVERIFY(target);
    QTest::mouseClick(m_view, Qt::LeftButton, Qt::NoModifier, centre(target));
}

// Presses on the first item, moves in steps onto the second and releases there.
void TestTree::dragTo(QQuickItem *from, QQuickItem *to)
{
    QVERIFY(from && to);
    // Both points are taken before the press, because the dragged item moves along with the
    // pointer and its centre would shift during the loop.
    const QPoint start = centre(from);
    const QPoint end = centre(to);
    QTest::mousePress(m_view, Qt::LeftButton, Qt::NoModifier, start);
    for (int step = 1; step <= 12; ++step) {
        // Multiplies before dividing, so the steps are even and the last one lands exactly on the
        // end: over 120 units the pointer moves 10 at a time, and step 12 gives 120. One single
        // jump would not look like a drag passing over the items between.
        QTest::mouseMove(m_view, start + (end - start) * step / 12);
        // Runs the event loop between the moves, so that the drag can start and the drop areas can
        // notice the pointer before the release.
        QTest::qWait(15);
    }
    QTest::mouseRelease(m_view, Qt::LeftButton, Qt::NoModifier, end);
    QTest::qWait(50);
}

// Sends one key click per character to whatever has the focus, so the caller must have set the
// focus first. Characters outside Latin-1 cannot be sent this way.
void TestTree::typeText(const QString &text)
{
    for (const QChar character : text)
        QTest::keyClick(m_view, character.toLatin1());
}

void TestTree::saveScreenshot(const QString &name)
{
    // Without the variable no picture is taken, so an ordinary run writes nothing outside its
    // temporary folder.
    const QString folder = qEnvironmentVariable("TESSARO_SCREENSHOT_DIR");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    QVERIFY(m_view->grabWindow().save(QDir(folder).filePath(name)));
}

QQuickItem *TestTree::openDialog(int motifId)
{
    QMetaObject::invokeMethod(m_view->rootObject(), "openDialog", Q_ARG(QVariant, motifId));
    QQuickItem *dialog = nullptr;
    QQuickItem *frame = nullptr;
    // Looks both items up again on each poll, as they may not exist yet at the first one. Full
    // opacity is required because the dialog fades in. After ten seconds the result is null, which
    // callers check before they use it.
    const bool shown = QTest::qWaitFor(
        [&] {
            dialog = item(QStringLiteral("motifPreferencesDialog"));
            frame = item(QStringLiteral("motifPreferences"));
            return dialog && frame && frame->opacity() == 1.0;
        },
        10000);
    return shown ? dialog : nullptr;
}

void TestTree::setCanMutate(bool canMutate)
{
    QMetaObject::invokeMethod(m_view->rootObject(), "setCanMutate", Q_ARG(QVariant, canMutate));
}

// The filter text is kept by the session, not by a test, so a case that sets one must end with an
// empty text, which lists all motifs again.
void TestTree::filter(const QString &text)
{
    TPJFile::instance()->filterMotifsByName(text);
    QCoreApplication::processEvents();
}

void TestTree::labels()
{
    QQuickItem *light = label(1);
    QQuickItem *dark = label(2);
    QVERIFY(light && dark);
    // The number before the brackets counts the motif's own codings, the one inside adds those of
    // its children. Motif 2 has neither codings nor children and shows a bare 0.
    QTRY_COMPARE(findItem(light, "labelTitle")->property("text").toString(),
                 QStringLiteral("Title | 3 (5)"));
    QCOMPARE(findItem(light, "labelDescription")->property("text").toString(),
             QStringLiteral("First motif"));
    QCOMPARE(findItem(dark, "labelTitle")->property("text").toString(),
             QStringLiteral("(untitled) | 0"));
    QCOMPARE(findItem(dark, "labelDescription")->property("text").toString(),
             QStringLiteral("(no description)"));
    // A child's own count only, without children.
    QCOMPARE(findItem(label(4), "labelTitle")->property("text").toString(),
             QStringLiteral("Child | 2"));

    // Black text on the light motif, white on the dark one: the text's extreme pixels.
    const QImage image = m_view->grabWindow();
    auto extremeLuminance = [&image](QQuickItem *text, bool darkest) {
        const QRectF area = text->mapRectToScene(QRectF(0, 0, text->width(), text->height()));
        // Starts at the opposite end of the scale, so the first pixel replaces it. The scan covers
        // the first 60 units of the text, enough to meet some letters.
        double found = darkest ? 255 : 0;
        for (int y = int(area.top()); y < int(area.bottom()); ++y) {
            for (int x = int(area.left()); x < int(area.left() + 60); ++x) {
                const double value = luminance(image.pixel(x, y));
                found = darkest ? qMin(found, value) : qMax(found, value);
            }
        }
        return found;
    };
    // The limits leave room for smoothed glyph edges, yet the background alone cannot meet them:
    // #f5e79e has a luminance of about 227, far above 60, and #1a237e about 43, far below 200.
    QVERIFY(extremeLuminance(findItem(light, "labelTitle"), true) < 60);
    QVERIFY(extremeLuminance(findItem(dark, "labelTitle"), false) > 200);
    // Checks the colour the label asks for, apart from what was drawn.
    QCOMPARE(findItem(light, "labelTitle")->property("color").value<QColor>(), QColor(Qt::black));
    QCOMPARE(findItem(dark, "labelTitle")->property("color").value<QColor>(), QColor(Qt::white));
}

void TestTree::searchKeepsParentsListed()
{
    // Each top-level entry takes the room counted from the motifs, which is the room its label
    // and children take.
    auto checkRoom = [this] {
        for (int motifId : {1, 2, 3}) {
            QQuickItem *column = label(motifId)->parentItem();
            QQuickItem *entry = column->parentItem()->parentItem();
            if (entry->isVisible())
                QTRY_COMPARE(entry->height(), column->height());
        }
    };
    // "Leaf" matches only motif 5: its parent 3 stays listed, the rest takes no room.
    filter(QStringLiteral("Leaf"));
    QTRY_VERIFY(!label(1)->isVisible());
    QVERIFY(!label(2)->isVisible());
    QVERIFY(label(3)->isVisible());
    QVERIFY(label(5)->isVisible());
    QVERIFY(!label(6)->isVisible());
    // Motif 3 moves to the tree's top-left corner, which it can do only if the hidden motifs 1 and
    // 2 give up their room.
    QTRY_COMPARE(label(3)->mapToScene(QPointF(0, 0)), m_tree->mapToScene(QPointF(0, 0)));
    QQuickItem *entry = label(3)->parentItem();
    // One label, a gap of 2 and one child label: the hidden motif 6 adds neither height nor a
    // second gap.
    QTRY_COMPARE(entry->height(), label(3)->height() + 2 + label(5)->height());
    checkRoom();

    // "a" hides the untitled motif and "Deep"; "Title" and "Child" stay listed for "Grandchild".
    filter(QStringLiteral("a"));
    QTRY_VERIFY(!label(2)->isVisible());
    QVERIFY(label(1)->isVisible());
    QVERIFY(label(4)->isVisible());
    QVERIFY(label(7)->isVisible());
    // "Parent" contains an "a" itself and stays, while its child "Deep" goes: a match keeps its
    // ancestors listed, not its descendants.
    QVERIFY(label(6)->isVisible());
    QVERIFY(!label(8)->isVisible());
    QTRY_COMPARE(label(1)->mapToScene(QPointF(0, 0)), m_tree->mapToScene(QPointF(0, 0)));
    checkRoom();
    QTest::qWait(100);
    saveScreenshot(QStringLiteral("tree.png"));

    filter(QString());
    QTRY_VERIFY(label(2)->isVisible());
    QVERIFY(label(8)->isVisible());
    checkRoom();
}

void TestTree::motifDrops_data()
{
    QTest::addColumn<int>("dragged");
    QTest::addColumn<int>("target");
    QTest::addColumn<bool>("canMutate");
    // -1 means that the drop must hand nothing to the undo manager; otherwise this is the parent
    // expected in the updated motif.
    QTest::addColumn<int>("newParent");

    QTest::addRow("child onto another top-level motif") << 5 << 1 << true << 1;
    // Motif 5 is on the second level, so 7 lands on the third, the deepest level these rows
    // accept.
    QTest::addRow("grandchild onto a child") << 7 << 5 << true << 5;
    // Motif 1 brings two levels below it (4, then 7). Under 2 the chain 2, 1, 4, 7 would be four
    // levels deep, so the drop is refused.
    QTest::addRow("motif with grandchildren onto a top-level motif") << 1 << 2 << true << -1;
    QTest::addRow("motif with grandchildren onto a child") << 3 << 4 << true << -1;
    // Motif 7 is already on the third level, so even a motif without children would end up on a
    // fourth.
    QTest::addRow("leaf onto a grandchild") << 5 << 7 << true << -1;
    // The same pair as in the first row, so that the missing right to change is the one
    // difference.
    QTest::addRow("read-only") << 5 << 1 << false << -1;
}

void TestTree::motifDrops()
{
    QFETCH(int, dragged);
    QFETCH(int, target);
    QFETCH(bool, canMutate);
    QFETCH(int, newParent);

    setCanMutate(canMutate);
    QQuickItem *draggedLabel = label(dragged);
    const QPointF before = draggedLabel->mapToScene(QPointF(0, 0));
    dragTo(draggedLabel, label(target));

    if (newParent < 0) {
        QCOMPARE(m_recorder.names(), QStringList());
    } else {
        QCOMPARE(m_recorder.names(), QStringList{QStringLiteral("updateMotif")});
        // The views hand over a whole motif, not just the two ids, so the title is checked as
        // well: a drop must change the parent and leave the rest.
        const Motif moved = m_recorder.calls.at(0).arguments.at(0).value<Motif>();
        QCOMPARE(moved.motifId(), dragged);
        QCOMPARE(moved.parentMotifId(), newParent);
        QCOMPARE(moved.title(), TPJFile::instance()->motif(dragged).title());
    }
    // The label is back in its place, drawn in its own colour.
    QQuickItem *body = item(QStringLiteral("treeLabelBody%1").arg(dragged));
    QTRY_COMPARE(body->parentItem(), draggedLabel);
    QTRY_COMPARE(body->mapToScene(QPointF(0, 0)), before);
    // The target's body is checked too: once the drag is over, it must show its own motif's
    // colour.
    QTRY_COMPARE(item(QStringLiteral("treeLabelBody%1").arg(target))
                     ->property("color")
                     .value<QColor>(),
                 TPJFile::instance()->motif(target).color());
}

void TestTree::textDrops_data()
{
    QTest::addColumn<bool>("canMutate");
    QTest::addRow("writable") << true;
    QTest::addRow("read-only") << false;
}

void TestTree::textDrops()
{
    QFETCH(bool, canMutate);

    setCanMutate(canMutate);
    dragTo(item(QStringLiteral("textSelection")), label(4));
    if (!canMutate) {
        QCOMPARE(m_recorder.names(), QStringList());
        return;
    }
    QCOMPARE(m_recorder.names(), QStringList{QStringLiteral("addHighlight")});
    const Highlight added = m_recorder.calls.at(0).arguments.at(0).value<Highlight>();
    // The coding covers characters 12 to 19 of the answer. Source and question must come along
    // with the range, as the drop target itself knows only the motif.
    QCOMPARE(added.start(), 12);
    QCOMPARE(added.length(), 7);
    QCOMPARE(added.sourceId(), 1);
    QCOMPARE(added.questionId(), 1);
    QCOMPARE(added.motifId(), 4);
}

// The motif that the label's tool tip shows; -1 when it shows none or has gone.
int TestTree::toolTipMotif(QQuickItem *target) const
{
    // Reads the property anew on each call, because the tip can come and go between two calls.
    auto *tip = target->property("toolTip").value<QQuickItem *>();
    return tip ? tip->property("motifId").toInt() : -1;
}

void TestTree::toolTip()
{
    QQuickItem *target = label(1);
    QTest::mouseMove(m_view, centre(target));
    // The tip must not come up at once: after a full second of rest it is still absent, and it
    // then has up to five more seconds to appear.
    QTest::qWait(1000);
    QCOMPARE(toolTipMotif(target), -1);
    QTRY_COMPARE_WITH_TIMEOUT(toolTipMotif(target), 1, 5000);
    // Fetched once the tip is known to be shown; before that the property can be null.
    auto *tip = target->property("toolTip").value<QQuickItem *>();
    QTRY_COMPARE(tip->opacity(), 1.0);
    QCOMPARE(findItem(tip, "toolTipTitle")->property("text").toString(), QStringLiteral("Title"));
    // Its top-left corner 30 units right of and below the pointer.
    QTRY_COMPARE(tip->mapToScene(QPointF(0, 0)), QPointF(centre(target) + QPoint(30, 30)));

    // Hidden while the button is down.
    QTest::mousePress(m_view, Qt::LeftButton, Qt::NoModifier, centre(target));
    QTRY_COMPARE(toolTipMotif(target), -1);
    QTest::mouseRelease(m_view, Qt::LeftButton, Qt::NoModifier, centre(target));
    QTRY_COMPARE(toolTipMotif(target), 1);

    // Hidden while the menu is open.
    QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 50);
    QTest::mouseClick(m_view, Qt::RightButton, Qt::NoModifier, centre(target));
    QObject *menu = target->property("menu").value<QObject *>();
    QVERIFY(menu);
    // The menu opens as its own popup, so its state is read from the menu object and not searched
    // for in the scene.
    QTRY_VERIFY(menu->property("__popupVisible").toBool());
    QTRY_COMPARE(toolTipMotif(target), -1);
    QMetaObject::invokeMethod(menu, "__dismissMenu");
    QTRY_VERIFY(!menu->property("__popupVisible").toBool());

    // Leaving hides it; an untitled motif's tip reads "Untitled". (A click on empty ground first
    // takes back the mouse that the menu held.)
    QTest::mouseClick(m_view, Qt::LeftButton, Qt::NoModifier, QPoint(600, 690));
    QTRY_COMPARE(toolTipMotif(target), -1);
    QQuickItem *untitled = label(2);
    // A pointer keeps moving over the label: under load a single move can come while the view is
    // still taking the pointer back from the closed menu, and is then never seen as an entry.
    for (int move = 0; move < 4 && toolTipMotif(untitled) != 2; ++move) {
        QTest::mouseMove(m_view, centre(untitled) + QPoint(2 * move, 0));
        if (QTest::qWaitFor([&] { return toolTipMotif(untitled) == 2; }, 2500))
            break;
    }
    QCOMPARE(toolTipMotif(untitled), 2);
    tip = untitled->property("toolTip").value<QQuickItem *>();
    QCOMPARE(findItem(tip, "toolTipTitle")->property("text").toString(), QStringLiteral("Untitled"));
    QTest::mouseMove(m_view, QPoint(600, 690));
    QTRY_COMPARE(toolTipMotif(untitled), -1);
}

void TestTree::dialogSelectsUntitledAndTrims()
{
    // Saved through the session and not through the recorder, so the motif really enters the model
    // and the dialog can open it. It stays there for the later cases.
    TPJFile::instance()->saveMotif(
        motif(9, -1, QStringLiteral("#ffffff"), QStringLiteral("Untitled"), QString()));
    QQuickItem *dialog = openDialog(9);
    QVERIFY(dialog);
    QQuickItem *title = findItem(dialog, "titleField");
    // Typing goes to the focused item, so the test waits for the focus. As the whole title is
    // selected, the typed text replaces it.
    QTRY_VERIFY(title->hasActiveFocus());
    QCOMPARE(title->property("selectedText").toString(), QStringLiteral("Untitled"));
    typeText(QStringLiteral("  Title  "));
    // The field keeps the spaces while the user types; they are cut off on saving, as the recorded
    // title below shows.
    QCOMPARE(title->property("text").toString(), QStringLiteral("  Title  "));
    QCOMPARE(m_recorder.names(), QStringList());

    click(findItem(dialog, "saveButton"));
    QCOMPARE(m_recorder.names(), QStringList{QStringLiteral("updateMotif")});
    const Motif saved = m_recorder.calls.at(0).arguments.at(0).value<Motif>();
    QCOMPARE(saved.motifId(), 9);
    QCOMPARE(saved.title(), QStringLiteral("Title"));
    QCOMPARE(saved.color(), QColor(QStringLiteral("#ffffff")));
    // Waits until the dialog is gone, since openDialog() finds dialogs by name and could otherwise
    // pick up the one still closing.
    QTRY_VERIFY(!item(QStringLiteral("motifPreferences")));
}

void TestTree::dialogKeys()
{
    // Return in the title saves.
    QQuickItem *dialog = openDialog(1);
    QVERIFY(dialog);
    QQuickItem *title = findItem(dialog, "titleField");
    click(title);
    QTRY_VERIFY(title->hasActiveFocus());
    // The click put the cursor somewhere in the text. End moves it behind the last character, so "
    // two" is appended and gives "Title two".
    QTest::keyClick(m_view, Qt::Key_End);
    typeText(QStringLiteral(" two"));
    // Drops whatever was recorded up to here, so that the one call found afterwards is due to the
    // key.
    m_recorder.calls.clear();
    QTest::keyClick(m_view, Qt::Key_Return);
    QCOMPARE(m_recorder.names(), QStringList{QStringLiteral("updateMotif")});
    QCOMPARE(m_recorder.calls.at(0).arguments.at(0).value<Motif>().title(),
             QStringLiteral("Title two"));
    QTRY_VERIFY(!item(QStringLiteral("motifPreferences")));

    // Shift+Return in the description breaks the line; Enter saves.
    dialog = openDialog(1);
    QVERIFY(dialog);
    QQuickItem *description = findItem(dialog, "descriptionArea");
    // Starts from an empty text so that the expected result consists of the typed characters
    // alone.
    description->setProperty("text", QString());
    click(description);
    m_recorder.calls.clear();
    typeText(QStringLiteral("a"));
    QTest::keyClick(m_view, Qt::Key_Return, Qt::ShiftModifier);
    typeText(QStringLiteral("b"));
    // The keypad's Enter is a key of its own and comes with the keypad modifier, so it is tested
    // beside Return, both with Shift and without.
    QTest::keyClick(m_view, Qt::Key_Enter, Qt::ShiftModifier | Qt::KeypadModifier);
    typeText(QStringLiteral("c"));
    QCOMPARE(description->property("text").toString(), QStringLiteral("a\nb\nc"));
    QCOMPARE(m_recorder.names(), QStringList());
    QTest::keyClick(m_view, Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(m_recorder.names(), QStringList{QStringLiteral("updateMotif")});
    QCOMPARE(m_recorder.calls.at(0).arguments.at(0).value<Motif>().description(),
             QStringLiteral("a\nb\nc"));
    QTRY_VERIFY(!item(QStringLiteral("motifPreferences")));
}

void TestTree::dialogGroupSwitchesActAtOnce()
{
    QQuickItem *dialog = openDialog(1);
    QVERIFY(dialog);
    QQuickItem *member = findItem(dialog, "groupSwitch1");
    QQuickItem *other = findItem(dialog, "groupSwitch2");
    QTRY_VERIFY(member && other);
    // Matches the seeded membership: motif 1 is in group 1 and not in group 2.
    QVERIFY(member->property("checked").toBool());
    QVERIFY(!other->property("checked").toBool());
    m_recorder.calls.clear();

    click(other);
    QTRY_VERIFY(other->property("checked").toBool());
    // The call is there before Save is pressed: switches act on their own and do not wait for the
    // dialog's buttons.
    QCOMPARE(m_recorder.names(), QStringList{QStringLiteral("addMotifGroup")});
    QCOMPARE(m_recorder.calls.at(0).arguments, (QVariantList{1, 2}));
    QVERIFY(!findItem(dialog, "noGroupsHint")->isVisible());
    // The buttons lie inside the dialog.
    QQuickItem *save = findItem(dialog, "saveButton");
    // Maps the button's rectangle into the dialog's coordinates, so the comparison holds wherever
    // the dialog stands in the window.
    QVERIFY(dialog->mapRectFromItem(save, QRectF(0, 0, save->width(), save->height())).bottom()
            <= dialog->height());
    QTest::qWait(300); // the switch's handle slides over
    saveScreenshot(QStringLiteral("motif-dialog.png"));

    click(findItem(dialog, "cancelButton"));
    QTRY_VERIFY(!item(QStringLiteral("motifPreferences")));
    // Cancel neither takes the switch back nor records a motif update: the list still has the
    // single call from the click.
    QCOMPARE(m_recorder.names(), QStringList{QStringLiteral("addMotifGroup")});
}

void TestTree::dialogKeepsMoveMadeMeanwhile()
{
    TPJFile *session = TPJFile::instance();
    const Motif before = session->motif(5);
    QQuickItem *dialog = openDialog(5);
    QVERIFY(dialog);
    // Another member moves the motif under motif 1 while the dialog is open.
    Motif moved = before;
    // Parent and x get values unlike the seeded 3 and 100, so the saved motif shows whether it was
    // built from the current motif or from a copy taken when the dialog opened.
    moved.setParentMotifId(1);
    moved.setX(321);
    session->saveMotif(moved);
    QCOMPARE(session->motif(5).parentMotifId(), 1);

    QQuickItem *title = findItem(dialog, "titleField");
    title->setProperty("text", QStringLiteral("Renamed leaf"));
    click(findItem(dialog, "saveButton"));
    QCOMPARE(m_recorder.names(), QStringList{QStringLiteral("updateMotif")});
    const Motif saved = m_recorder.calls.at(0).arguments.at(0).value<Motif>();
    QCOMPARE(saved.title(), QStringLiteral("Renamed leaf"));
    // The dialog must lay its own edits over the motif as it is at saving time. With a stale copy
    // this would be 3, and x would be 100, undoing the other member's move.
    QCOMPARE(saved.parentMotifId(), 1);
    QCOMPARE(saved.x(), 321);
    QCOMPARE(saved.description(), before.description());
    QCOMPARE(saved.color(), before.color());
    QTRY_VERIFY(!item(QStringLiteral("motifPreferences")));
    // Restores motif 5 under 3, as the session is shared with the cases that follow.
    session->saveMotif(before);
}

void TestTree::dialogWithoutGroupsShowsHint()
{
    // Empties the model in memory; the stored groups are untouched. It is not filled again, so
    // cases that need group switches must run earlier.
    TPJFile::instance()->getGroupModel()->setData({});
    QQuickItem *dialog = openDialog(2);
    QVERIFY(dialog);
    QQuickItem *hint = findItem(dialog, "noGroupsHint");
    QTRY_VERIFY(hint->isVisible());
    QCOMPARE(hint->property("text").toString(),
             QStringLiteral("No Groups - Click \"New/Change Group\" to add some."));
    click(findItem(dialog, "cancelButton"));
    QTRY_VERIFY(!item(QStringLiteral("motifPreferences")));
    QCOMPARE(m_recorder.names(), QStringList());
}

// A leaf has no list of children until a child comes; then the child shows below it.
void TestTree::childOfLeafIsListed()
{
    QQuickItem *leaf = label(5);
    QVERIFY(leaf);
    QVERIFY(!label(10));
    TPJFile::instance()->saveMotif(motif(10, 5, QStringLiteral("#607d8b"), QStringLiteral("Late"),
                                         QStringLiteral("Added later")));
    // Looks the label up on each try, because it is created some time after the motif arrives.
    QTRY_VERIFY(label(10) && label(10)->isVisible());
    // A child is indented by 15 units and starts 2 units below its parent's label.
    QTRY_COMPARE(label(10)->mapToScene(QPointF(0, 0)),
                 leaf->mapToScene(QPointF(15, leaf->height() + 2)));
}

// Entries out of the visible part of a tree build their labels only once they come into view, and
// take the same room before and after, so the columns flow alike.
void TestTree::entriesOutOfViewWaitUntilSeen()
{
    QVariant made;
    // Makes a second, small tree of 220 by 150 units, of which just the top 20 units count as
    // visible. The shared tree keeps its size.
    QMetaObject::invokeMethod(m_view->rootObject(), "makeTree", Q_RETURN_ARG(QVariant, made),
                              Q_ARG(QVariant, 220), Q_ARG(QVariant, 150),
                              Q_ARG(QVariant, QRectF(0, 0, 220, 20)));
    auto *tree = made.value<QQuickItem *>();
    QVERIFY(tree);
    auto *entries = tree->property("entries").value<QQuickItem *>();
    const int count = tree->property("model").value<QObject *>()->property("count").toInt();
    // The steps below address the first, the second, the last and the last but one entry. Fewer
    // than three would leave no entry waiting in a further column.
    QVERIFY(count >= 3);
    // All entries are loaded even when out of view. What waits is the label inside, which "built"
    // reports.
    QTRY_COMPARE(tree->property("loadedEntries").toInt(), count);

    // Goes through the loader to the item it made, and gives null as long as either is missing.
    auto entry = [entries](int index) {
        QQuickItem *loader = nullptr;
        QMetaObject::invokeMethod(entries, "itemAt", Q_RETURN_ARG(QQuickItem *, loader),
                                  Q_ARG(int, index));
        return loader ? loader->property("item").value<QQuickItem *>() : nullptr;
    };
    auto place = [tree](QQuickItem *item) { return tree->mapFromItem(item, QPointF(0, 0)); };
    // Every shown entry is built exactly when it lies in that part; a built one is as high as
    // its label and children.
    auto checkBuilt = [&](const QRectF &seen) {
        for (int index = 0; index < count; ++index) {
            QQuickItem *item = entry(index);
            QVERIFY(item);
            if (!item->isVisible())
                continue;
            const QPointF at = place(item);
            // Touching an edge does not count as being in view: with a width of 220 and a visible
            // part from 0 to 20, an entry at x = 220 or at y = 20 must still wait. The width comes
            // from the tree, the vertical range from the visible area.
            const bool inView = at.x() < tree->width() && at.y() < seen.bottom()
                                && at.y() + item->height() > seen.top();
            QCOMPARE(item->property("built").toBool(), inView);
            auto *label = item->property("label").value<QQuickItem *>();
            QCOMPARE(label != nullptr, inView);
            if (label)
                QCOMPARE(item->height(), label->parentItem()->height());
        }
    };

    // Only the first entry lies in the top 20 units; the others wait.
    QTRY_VERIFY(entry(0)->property("built").toBool());
    checkBuilt(QRectF(0, 0, 220, 20));
    QVERIFY(
        !findItem(tree, QStringLiteral("treeLabel%1").arg(entry(1)->property("motifId").toInt())));

    // Scrolling shows the whole column: its entries build at once, in the same places.
    QList<QPointF> before;
    for (int index = 0; index < count; ++index)
        before.append(place(entry(index)));
    tree->setProperty("visibleArea", QRectF(0, 0, 220, 150));
    QCoreApplication::processEvents();
    checkBuilt(QRectF(0, 0, 220, 150));
    for (int index = 0; index < count; ++index)
        QCOMPARE(place(entry(index)), before.at(index));

    // A search that leaves only the last entry brings it into view: it builds at once.
    QVERIFY(before.last().x() >= 220);
    QVERIFY(!entry(count - 1)->property("built").toBool());
    const QString lastTitle
        = entry(count - 1)->property("dataSource").value<QObject *>()->property("title").toString();
    // An empty text would switch the filter off instead of leaving one entry.
    QVERIFY(!lastTitle.isEmpty());
    filter(lastTitle);
    QTRY_COMPARE(place(entry(count - 1)), QPointF(0, 0));
    QVERIFY(entry(count - 1)->property("built").toBool());
    // Clearing the search must put each entry back where it was, although the last one has its
    // label by now.
    filter(QString());
    for (int index = 0; index < count; ++index)
        QTRY_COMPARE(place(entry(index)), before.at(index));

    // Columns beyond the right edge build once the tree is wide enough to show them.
    QVERIFY(before.at(count - 2).x() >= 220);
    QVERIFY(!entry(count - 2)->property("built").toBool());
    // 900 units make room for further columns. The entries must keep their places, so a wider tree
    // shows more columns without arranging them anew.
    tree->setWidth(900);
    QTRY_VERIFY(entry(count - 2)->property("built").toBool());
    checkBuilt(QRectF(0, 0, 900, 150));
    for (int index = 0; index < count; ++index)
        QCOMPARE(place(entry(index)), before.at(index));
    // This tree was made for the case alone, so the case deletes it while the view and the session
    // are still alive.
    delete tree;
}

// Supplies main() with the GUI application that the view needs. The moc output is included below
// it because classes with Q_OBJECT are declared in this source file.
QTEST_MAIN(TestTree)
#include "tst_tree.moc"
