// The motif hierarchy view on the shared display, over the session's motif model on a seeded
// project of the real local service, driven by real mouse events: selection and the parent of new
// motifs, what the panels are given, the menu, closing by double click, coding by a text drop,
// following a new child, the connectors and the picture.

#include "dataaccess.h"
#include "motifmodel.h"
#include "motifsession_p.h"
#include "testprogram.h"
#include "tpjfile.h"
#include "viewsession_p.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QTemporaryDir>

namespace {

Motif motif(int id, int parentId, const QColor &colour)
{
    return seededMotif(id, parentId, colour);
}

// A (1) with children B (2), C (3) and D (4); E (5) and F (6) under B, G (7) under C, H (8)
// under D; and the top-level Z (9).
QList<Motif> tree()
{
    return {motif(1, -1, QColor("#c0392b")), motif(2, 1, QColor("#2980b9")),
            motif(3, 1, QColor("#27ae60")),  motif(4, 1, QColor("#8e44ad")),
            motif(5, 2, QColor("#d35400")),  motif(6, 2, QColor("#16a085")),
            motif(7, 3, QColor("#f39c12")),  motif(8, 4, QColor("#7f8c8d")),
            motif(9, -1, QColor("#2c3e50"))};
}

// Motif m codes (m % 3) + 1 disjoint passages of the first source's answer.
QList<Highlight> codings()
{
    QList<Highlight> all;
    int id = 1;
    for (int m = 1; m <= 8; ++m) {
        for (int k = 0; k <= m % 3; ++k)
            all.append(seededCoding(id++, m, 1, m * 20 + k * 6, 4));
    }
    return all;
}

QList<int> ints(const QVariant &list)
{
    if (list.userType() == qMetaTypeId<QList<int>>())
        return list.value<QList<int>>();
    QList<int> values;
    for (const QVariant &value : list.toList())
        values.append(value.toInt());
    return values;
}

} // namespace

class TestHierarchyView : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void panelsGetTheShownMotifs();
    void clicksSelectAndSetTheParentForNew();
    void noBindingsLeavesThePanels();
    void menuOfEachCircle();
    void toolTipFollowsTheHoveredCircle();
    void textDropCodesTheCircle();
    void newChildBelowIsScrolledIntoView();
    void connectorsAndPicture();
    void doubleClickOnTheFirstCircleCloses();

private:
    QObject *view() const { return m_root->property("view").value<QObject *>(); }
    QObject *partialPanel() const { return m_root->property("partialPanel").value<QObject *>(); }
    QObject *summaryPanel() const { return m_root->property("summaryPanel").value<QObject *>(); }
    QQuickItem *circle(int motifId) const;
    QList<int> shownIds() const
    {
        return ints(view()->property("hierarchyModel").value<QObject *>()->property("motifIds"));
    }
    int shownForOne() const { return view()->property("_showForOne").toInt(); }
    int callInt(const char *function) const;
    // The number of passages the session gives for these motifs.
    int passagesOf(const QList<int> &motifIds) const
    {
        return TPJFile::instance()->partialAnswersForMotifs(motifIds).size();
    }
    // Waits until every row of the shown hierarchy has its circle.
    bool allRowsLoaded(int rows) const;

    QTemporaryDir m_dir;
    UndoRecorder m_undo;
    ModelInstantiator m_instantiator;
    QQuickView *m_window = nullptr;
    QQuickItem *m_root = nullptr;
};

void TestHierarchyView::initTestCase()
{
    QCoreApplication::setOrganizationName(QStringLiteral("TessaroTests"));
    QCoreApplication::setApplicationName(QStringLiteral("tst_hierarchyview"));
    QVERIFY(m_dir.isValid());
    QVERIFY(openMotiflessProject(m_dir.filePath(QStringLiteral("hierarchyview.tpj"))));
    QVERIFY(seedProject(tree(), codings()));
    QTRY_COMPARE(TPJFile::instance()->getMotifModel()->highlightsCount(2), 3);

    m_window = hostView(QStringLiteral(HIERARCHY_HOST), &m_undo, &m_instantiator);
    QVERIFY(m_window);
    m_root = m_window->rootObject();
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    QMetaObject::invokeMethod(m_root, "setCanMutate", Q_ARG(QVariant, true));
}

void TestHierarchyView::cleanupTestCase()
{
    delete m_window;
    closeProject();
}

void TestHierarchyView::init()
{
    view()->setProperty("noBindings", false);
    if (callInt("shownMotif") != 1)
        QMetaObject::invokeMethod(m_root, "show", Q_ARG(QVariant, 1));
    if (shownForOne() != 0)
        view()->setProperty("_showForOne", 0);
    QVERIFY(allRowsLoaded(8));
}

int TestHierarchyView::callInt(const char *function) const
{
    QVariant result;
    QMetaObject::invokeMethod(m_root, function, Q_RETURN_ARG(QVariant, result));
    return result.toInt();
}

QQuickItem *TestHierarchyView::circle(int motifId) const
{
    return findItem(m_root, QStringLiteral("hierarchyCircle%1").arg(motifId));
}

bool TestHierarchyView::allRowsLoaded(int rows) const
{
    for (int i = 0; i < 200; ++i) {
        const QList<int> ids = shownIds();
        bool loaded = ids.size() == rows;
        for (int id : ids)
            loaded = loaded && circle(id);
        if (loaded) {
            QTest::qWait(50);
            return true;
        }
        QTest::qWait(50);
    }
    return false;
}

void TestHierarchyView::panelsGetTheShownMotifs()
{
    const QList<int> shown{1, 2, 5, 6, 3, 7, 4, 8};
    QCOMPARE(shownIds(), shown);
    const QVariantList summaries = summaryPanel()->property("received").toList();
    QVERIFY(!summaries.isEmpty());
    QCOMPARE(ints(summaries.last()), shown);
    const QVariantList passages = partialPanel()->property("received").toList();
    QVERIFY(!passages.isEmpty());
    QCOMPARE(passages.last().toInt(), passagesOf(shown));
    // Each motif codes its own passages: the counts tell which motifs were asked for.
    QCOMPARE(passagesOf(shown), 17);
    QCOMPARE(passagesOf({3}), 1);
    QCOMPARE(passagesOf({7}), 2);
    QVERIFY(partialPanel()->property("resets").toInt() >= 1);
}

void TestHierarchyView::clicksSelectAndSetTheParentForNew()
{
    const int resets = partialPanel()->property("resets").toInt();
    // A child: selected, and the parent of new motifs.
    clickAt(m_window, centreOf(circle(3)));
    QTRY_COMPARE(shownForOne(), 3);
    QCOMPARE(callInt("parentForNew"), 3);
    QCOMPARE(ints(summaryPanel()->property("received").toList().last()), QList<int>{3});
    QCOMPARE(partialPanel()->property("received").toList().last().toInt(), passagesOf({3}));
    QCOMPARE(partialPanel()->property("resets").toInt(), resets + 1);

    // A grandchild: selected, and its parent takes the new motifs.
    clickAt(m_window, centreOf(circle(7)));
    QTRY_COMPARE(shownForOne(), 7);
    QCOMPARE(callInt("parentForNew"), 3);
    QCOMPARE(ints(summaryPanel()->property("received").toList().last()), QList<int>{7});

    // The selected circle again: nothing selected, the shown motif takes the new motifs and the
    // panels show all motifs again.
    QTest::qWait(400);
    clickAt(m_window, centreOf(circle(7)));
    QTRY_COMPARE(shownForOne(), 0);
    QCOMPARE(callInt("parentForNew"), 1);
    QCOMPARE(ints(summaryPanel()->property("received").toList().last()), shownIds());
    QCOMPARE(partialPanel()->property("received").toList().last().toInt(), passagesOf(shownIds()));
}

void TestHierarchyView::noBindingsLeavesThePanels()
{
    view()->setProperty("noBindings", true);
    const int summaries = summaryPanel()->property("received").toList().size();
    const int passages = partialPanel()->property("received").toList().size();
    const int resets = partialPanel()->property("resets").toInt();
    clickAt(m_window, centreOf(circle(2)));
    QTRY_COMPARE(shownForOne(), 2);
    QCOMPARE(callInt("parentForNew"), 2);
    QTest::qWait(100);
    QCOMPARE(summaryPanel()->property("received").toList().size(), summaries);
    QCOMPARE(partialPanel()->property("received").toList().size(), passages);
    QCOMPARE(partialPanel()->property("resets").toInt(), resets);
}

void TestHierarchyView::menuOfEachCircle()
{
    QObject *firstDelete = circle(1)->parentItem()->findChild<QObject *>(
        QStringLiteral("deleteItem"));
    QObject *childDelete = circle(4)->parentItem()->findChild<QObject *>(
        QStringLiteral("deleteItem"));
    QObject *childEdit = circle(4)->parentItem()->findChild<QObject *>(QStringLiteral("editItem"));
    QVERIFY(firstDelete && childDelete && childEdit);
    QCOMPARE(firstDelete->property("enabled").toBool(), false);
    QCOMPARE(childDelete->property("enabled").toBool(), true);
    QCOMPARE(childEdit->property("enabled").toBool(), true);

    // Deleting the selected motif clears the selection and goes to the undo manager.
    clickAt(m_window, centreOf(circle(4)));
    QTRY_COMPARE(shownForOne(), 4);
    QMetaObject::invokeMethod(childDelete, "trigger");
    QCOMPARE(m_undo.deletedMotifs, QList<int>{4});
    QCOMPARE(shownForOne(), 0);

    // Without the write right neither item is enabled.
    QMetaObject::invokeMethod(m_root, "setCanMutate", Q_ARG(QVariant, false));
    QCOMPARE(childDelete->property("enabled").toBool(), false);
    QCOMPARE(childEdit->property("enabled").toBool(), false);
    QMetaObject::invokeMethod(m_root, "setCanMutate", Q_ARG(QVariant, true));
}

void TestHierarchyView::toolTipFollowsTheHoveredCircle()
{
    QObject *tip = view()->property("toolTip").value<QObject *>();
    QVERIFY(tip);
    // Inside the circle of the fourth row (F): the tip at that point of the circle, 20 to the left
    // and 3 rows of 60 down.
    QQuickItem *hovered = circle(6);
    QVERIFY(waitUntilStill(hovered));
    const QPoint inside = centreOf(hovered);
    QTest::mouseMove(m_window, inside - QPoint(3, 3));
    QTest::mouseMove(m_window, inside);
    QTRY_COMPARE(tip->property("motifId").toInt(), 6);
    const QPointF local = hovered->mapFromScene(QPointF(inside));
    QCOMPARE(tip->property("x").toReal(), local.x() - 20);
    QCOMPARE(tip->property("y").toReal(), local.y() + 3 * 60);
    QTRY_VERIFY(tip->property("visible").toBool());

    // Leaving the circle hides it.
    QTest::mouseMove(m_window, QPoint(20, inside.y()));
    QTRY_COMPARE(tip->property("motifId").toInt(), -1);
    QTRY_VERIFY(!tip->property("visible").toBool());
}

void TestHierarchyView::textDropCodesTheCircle()
{
    QQuickItem *textDrag = findItem(m_root, QStringLiteral("textDrag"));
    QVERIFY(textDrag);
    m_undo.addedHighlights.clear();
    dragTextTo(m_window, textDrag, centreOf(circle(6)));
    QTRY_COMPARE(m_undo.addedHighlights.size(), 1);
    const Highlight coding = m_undo.addedHighlights.first();
    QCOMPARE(coding.motifId(), 6);
    QCOMPARE(coding.start(), 3);
    QCOMPARE(coding.length(), 7);
    QCOMPARE(coding.sourceId(), 1);
    QCOMPARE(coding.questionId(), 1);
}

void TestHierarchyView::newChildBelowIsScrolledIntoView()
{
    QQuickItem *flickable = qobject_cast<QQuickItem *>(view());
    QVERIFY(flickable->property("contentHeight").toReal() > flickable->height());
    QCOMPARE(flickable->property("contentY").toReal(), 0.0);

    // A new child of D, the last child: its row is the last one, below the visible area.
    TPJFile::instance()->saveMotif(motif(10, 4, QColor("#e67e22")));
    QCOMPARE(view()->property("latestMotif").toInt(), 10);
    QTRY_VERIFY(circle(10));
    QTRY_VERIFY(flickable->property("contentY").toReal() > 0);
    const qreal contentY = flickable->property("contentY").toReal();
    const qreal rowY = circle(10)
                           ->parentItem()
                           ->mapToItem(flickable->property("contentItem").value<QQuickItem *>(),
                                       QPointF(0, 0))
                           .y();
    QVERIFY2(rowY >= contentY && rowY < contentY + flickable->height(),
             qPrintable(QStringLiteral("row at %1, view from %2").arg(rowY).arg(contentY)));
    QVERIFY(contentY <= flickable->property("contentHeight").toReal() - flickable->height() + 0.5);

    TPJFile::instance()->deleteMotif(motif(10, 4, QColor("#e67e22")));
    QTRY_VERIFY(!circle(10));
    flickable->setProperty("contentY", 0);
}

void TestHierarchyView::connectorsAndPicture()
{
    clickAt(m_window, centreOf(circle(3)));
    QTRY_COMPARE(shownForOne(), 3);
    QTest::qWait(600); // the arrow fades in
    const QImage image = grabAndSave(m_window, QStringLiteral("hierarchy.png"));
    // Above each circle but the first, its row shows only the vertical connector.
    QQuickItem *row = circle(2)->parentItem();
    const QPointF onConnector = row->mapToScene(QPointF(row->width() / 2 + 1.5, 6));
    const qreal ratio = m_window->effectiveDevicePixelRatio();
    const QColor pixel = image.pixelColor((onConnector * ratio).toPoint());
    QCOMPARE(pixel.name(), QStringLiteral("#6d7f93"));
    QQuickItem *arrow = findItem(circle(3)->parentItem(), QStringLiteral("selectionArrow"));
    QVERIFY(arrow);
    QTRY_COMPARE(arrow->opacity(), 0.8);
}

void TestHierarchyView::doubleClickOnTheFirstCircleCloses()
{
    // A double click on another circle closes nothing.
    const QPoint child = centreOf(circle(2));
    QTest::mouseDClick(m_window, Qt::LeftButton, Qt::NoModifier, child);
    QTest::qWait(100);
    QCOMPARE(callInt("shownMotif"), 1);

    const QPoint first = centreOf(circle(1));
    QTest::qWait(400);
    QTest::mouseDClick(m_window, Qt::LeftButton, Qt::NoModifier, first);
    QTRY_COMPARE(callInt("shownMotif"), -1);
    QTRY_COMPARE(shownIds(), QList<int>());
}

TESSARO_TEST_MAIN(TestHierarchyView)
#include "tst_hierarchyview.moc"
