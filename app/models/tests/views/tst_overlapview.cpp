// The motif overlap view on the shared display, 600 by 600, over the session's motif model on a
// project of the real local service seeded with chosen overlaps, driven by real mouse events: the
// placement of the circles, the rings, the tool tip and its side, the selection with what the
// panel is given, coding by a text drop and the picture.

#include "dataaccess.h"
#include "motifmodel.h"
#include "motifsession_p.h"
#include "testprogram.h"
#include "tpjfile.h"
#include "viewsession_p.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <QtMath>

// Checks a view that places motif circles around a central one by how strongly they overlap it,
// comparing positions, rings, tool tip, selection and drops with values worked out from a seeded
// project. The window, the project and the recorder are set up once and shared, so before each
// test init() puts the selection and the panel switch back and waits for the circles. Input goes
// in as mouse events at scene points; results are read back from QML properties, the overlap
// model, the recording undo manager and the grabbed picture.
class TestOverlapView : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void circlesPlacedByOverlap();
    void ringsAndPicture();
    void toolTipOnTheSideOfItsCorner();
    void clicksSelectAndFeedThePanel();
    void noBindingsLeavesThePanel();
    void textDropCodesTheCircle();

private:
    QObject *view() const { return m_root->property("view").value<QObject *>(); }
    QObject *model() const { return view()->property("overlapModel").value<QObject *>(); }
    QObject *panel() const { return m_root->property("partialPanel").value<QObject *>(); }
    QObject *toolTip() const { return view()->property("toolTip").value<QObject *>(); }
    // Null while no item of that name exists. The tests use the result unchecked, relying on
    // init() having waited for the circles 1 to 6.
    QQuickItem *circle(int motifId) const
    {
        return findItem(m_root, QStringLiteral("overlapCircle%1").arg(motifId));
    }
    // -1 means that no circle is selected.
    int secondMotif() const { return view()->property("_secondMotifId").toInt(); }
    // Needs a panel that has been given something: last() must not be called on an empty list.
    int lastPassages() const { return panel()->property("received").toList().last().toInt(); }
    // With the same id twice this gives the motif's own codings, which is what the panel shows
    // while nothing is selected.
    int passagesBetween(int first, int second) const
    {
        return TPJFile::instance()->partialAnswersForOverlapsBetweenMotifs(first, second).size();
    }

    QTemporaryDir m_dir;
    // Handed to the QML context as plain pointers, this and the instantiator must outlive the
    // window. The recorder only keeps lists, so a drop in one test adds no coding to the project
    // that the others count on.
    UndoRecorder m_undo;
    ModelInstantiator m_instantiator;
    QQuickView *m_window = nullptr;
    QQuickItem *m_root = nullptr;
};

// A failed check here makes Qt Test skip all test functions, so none of them runs with a null
// window or root.
void TestOverlapView::initTestCase()
{
    QCoreApplication::setOrganizationName(QStringLiteral("TessaroTests"));
    QCoreApplication::setApplicationName(QStringLiteral("tst_overlapview"));
    QVERIFY(m_dir.isValid());
    QVERIFY(openMotiflessProject(m_dir.filePath(QStringLiteral("overlapview.tpj"))));
    const QList<QColor> colours{QColor("#c0392b"), QColor("#2980b9"), QColor("#27ae60"),
                                QColor("#8e44ad"), QColor("#d35400"), QColor("#16a085")};
    QList<Motif> motifs;
    for (int id = 1; id <= 6; ++id)
        motifs.append(seededMotif(id, -1, colours.at(id - 1)));
    QVERIFY(seedProject(motifs, overlapCodings()));
    // The count is polled because it need not be there as soon as seeding returns; the view is
    // loaded only once the model has it.
    QTRY_COMPARE(TPJFile::instance()->getMotifModel()->highlightsCount(2), 4);

    m_window = hostView(QStringLiteral(OVERLAP_HOST), &m_undo, &m_instantiator);
    QVERIFY(m_window);
    m_root = m_window->rootObject();
    QMetaObject::invokeMethod(m_root, "show", Q_ARG(QVariant, 1));
    QMetaObject::invokeMethod(m_root, "setCanMutate", Q_ARG(QVariant, true));
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    // The tests use fixed scene points, such as the centre (300, 300), which hold only at this
    // size.
    QCOMPARE(m_window->width(), 600);
    QCOMPARE(m_window->height(), 600);
}

void TestOverlapView::cleanupTestCase()
{
    // The window goes before the project closes, since its QML still refers to the session.
    // Deleting null is harmless if setup failed early.
    delete m_window;
    closeProject();
}

void TestOverlapView::init()
{
    // The switch is put back before the selection, so that clearing a selection left by the
    // previous test happens with the panel connected again.
    view()->setProperty("noBindings", false);
    view()->setProperty("_secondMotifId", -1);
    for (int id = 1; id <= 6; ++id)
        QTRY_VERIFY(circle(id));
    QTest::qWait(50);
}

void TestOverlapView::circlesPlacedByOverlap()
{
    QCOMPARE(model()->property("motifId").toInt(), 1);
    const QPointF centre(300, 300);
    const QPointF central = circle(1)->mapToScene(
        QPointF(circle(1)->width() / 2, circle(1)->height() / 2));
    QVERIFY(qAbs(central.x() - centre.x()) <= 1 && qAbs(central.y() - centre.y()) <= 1);

    auto *rows = qobject_cast<QAbstractItemModel *>(model());
    QVERIFY(rows);
    QCOMPARE(rows->rowCount(), 6);
    const QHash<int, QByteArray> names = rows->roleNames();
    // Roles are looked up by name because their numbers are the model's own. key() gives 0 for an
    // unknown name, which would silently read another role.
    const int idRole = names.key("motifId");
    const int overlapsRole = names.key("overlaps");
    const int factorRole = names.key("overlapFactor");
    // By row, not by motif id: rows run from the most overlaps to the fewest, and the central
    // motif has a row too, skipped below as it has no place on the orbit.
    const QList<int> expectedCounts{4, 2, 2, 0, 0, 0};
    for (int row = 0; row < rows->rowCount(); ++row) {
        const QModelIndex index = rows->index(row, 0);
        const int id = index.data(idRole).toInt();
        const int overlaps = index.data(overlapsRole).toInt();
        QCOMPARE(overlaps, expectedCounts.at(row));
        if (id == 1)
            continue;
        const double factor = index.data(factorRole).toDouble();
        int angle = 0;
        QMetaObject::invokeMethod(model(), "getAngleForOverlap", Q_RETURN_ARG(int, angle),
                                  Q_ARG(int, overlaps));
        QQuickItem *item = circle(id);
        // The distance from the centre shrinks as the factor grows: for a circle 60 wide, factor 1
        // gives 60, factor 0.5 gives 180 * 0.5 + 60 = 150, and factor 0 gives 240, which keeps the
        // circle inside the window.
        const double r1 = (300 - 2 * item->width()) * (1 - factor) + item->width();
        const double r2 = (300 - 2 * item->height()) * (1 - factor) + item->height();
        // The step depends on the overlap count, and the row multiplies it: with a step of 40, row
        // 2 stands at 120 degrees. Scene y grows downwards, so angles run clockwise.
        const double theta = qDegreesToRadians(double((row + 1) * angle));
        const QPointF expected(r1 * qCos(theta) + 300, r2 * qSin(theta) + 300);
        const QPointF actual = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QVERIFY2(qAbs(actual.x() - expected.x()) <= 1 && qAbs(actual.y() - expected.y()) <= 1,
                 qPrintable(QStringLiteral("motif %1 at (%2, %3), expected (%4, %5)")
                                .arg(id)
                                .arg(actual.x())
                                .arg(actual.y())
                                .arg(expected.x())
                                .arg(expected.y())));
    }
}

void TestOverlapView::ringsAndPicture()
{
    // One ring each for 4, 2 and 0 overlaps: the motifs 2, 4 and 6, the last of each count.
    for (int id = 1; id <= 6; ++id) {
        QQuickItem *ring = findItem(m_root, QStringLiteral("overlapRing%1").arg(id));
        QVERIFY(ring);
        QCOMPARE(ring->isVisible(), id == 2 || id == 4 || id == 6);
    }
    const QImage image = grabAndSave(m_window, QStringLiteral("overlap.png"));
    // The innermost ring (4 overlaps) is one circle width from the centre; read its left side.
    QQuickItem *ring = findItem(m_root, QStringLiteral("overlapRing2"));
    // A point 1.5 inside the left edge at half height lies on the ring's line rather than beside
    // it. The picture is in device pixels, hence the scaling by the ratio before reading the
    // colour.
    const QPointF left = ring->mapToScene(QPointF(1.5, ring->height() / 2));
    const qreal ratio = m_window->effectiveDevicePixelRatio();
    QCOMPARE(image.pixelColor((left * ratio).toPoint()).name(), QStringLiteral("#21354e"));
}

void TestOverlapView::toolTipOnTheSideOfItsCorner()
{
    // Motif 3 lies right of the centre, its top left corner in the top half: corner 2, the tool
    // tip opens left of the pointer and below it.
    const QPoint onRight = centreOf(circle(3));
    // Two moves inside the circle, so that the pointer enters it and then moves to the exact point
    // the tip is measured against.
    QTest::mouseMove(m_window, onRight - QPoint(5, 5));
    QTest::mouseMove(m_window, onRight);
    QTRY_COMPARE(toolTip()->property("motifId").toInt(), 3);
    QCOMPARE(view()->property("_corner").toInt(), 2);
    QCOMPARE(toolTip()->property("overlap").toInt(), 2);
    QTRY_VERIFY(toolTip()->property("visible").toBool());
    auto *tip = qobject_cast<QQuickItem *>(toolTip());
    QTRY_VERIFY(tip->x() + tip->width() < onRight.x());
    QVERIFY(tip->y() > onRight.y());

    // Motif 4 lies left of the centre: corner 1, the tool tip opens right of the pointer.
    const QPoint onLeft = centreOf(circle(4));
    // A point below the centre and outside the circles: the id must fall back to -1 first, so the
    // next check cannot pass on a leftover value.
    QTest::mouseMove(m_window, QPoint(300, 450));
    QTRY_COMPARE(toolTip()->property("motifId").toInt(), -1);
    QTest::mouseMove(m_window, onLeft);
    QTRY_COMPARE(toolTip()->property("motifId").toInt(), 4);
    QCOMPARE(view()->property("_corner").toInt(), 1);
    // Polled, as the tip that was already shown for motif 3 has to move to the other side.
    QTRY_VERIFY(tip->x() > onLeft.x());
    QVERIFY(tip->y() > onLeft.y());

    // Leaving the circle hides it.
    QTest::mouseMove(m_window, QPoint(300, 450));
    QTRY_COMPARE(toolTip()->property("motifId").toInt(), -1);
    QTRY_VERIFY(!toolTip()->property("visible").toBool());
}

void TestOverlapView::clicksSelectAndFeedThePanel()
{
    // The central motif's two codings, and the one passage where motif 3 meets it.
    QCOMPARE(passagesBetween(1, 1), 2);
    QCOMPARE(passagesBetween(1, 3), 1);
    // The resets are compared relative to this value because the panel is shared and earlier tests
    // have already raised its counter.
    const int resets = panel()->property("resets").toInt();
    clickAt(m_window, centreOf(circle(3)));
    QTRY_COMPARE(secondMotif(), 3);
    QCOMPARE(lastPassages(), passagesBetween(1, 3));
    QCOMPARE(panel()->property("resets").toInt(), resets + 1);

    // The pause keeps the second click on the same point from counting as a double click with the
    // first.
    QTest::qWait(400);
    clickAt(m_window, centreOf(circle(3)));
    QTRY_COMPARE(secondMotif(), -1);
    QCOMPARE(lastPassages(), passagesBetween(1, 1));
    QCOMPARE(panel()->property("resets").toInt(), resets + 2);
}

void TestOverlapView::noBindingsLeavesThePanel()
{
    view()->setProperty("noBindings", true);
    // Read after the switch is set, so that whatever init() or the switch itself sent to the panel
    // is not counted against the click.
    const int received = panel()->property("received").toList().size();
    const int resets = panel()->property("resets").toInt();
    clickAt(m_window, centreOf(circle(2)));
    QTRY_COMPARE(secondMotif(), 2);
    // Nothing signals that an update did not come, so the test gives a late one time to arrive
    // before comparing.
    QTest::qWait(100);
    QCOMPARE(panel()->property("received").toList().size(), received);
    QCOMPARE(panel()->property("resets").toInt(), resets);
}

void TestOverlapView::textDropCodesTheCircle()
{
    QQuickItem *textDrag = findItem(m_root, QStringLiteral("textDrag"));
    QVERIFY(textDrag);
    // The recorder is shared by the tests, and the size check below expects this drop alone.
    m_undo.addedHighlights.clear();
    dragTextTo(m_window, textDrag, centreOf(circle(5)));
    QTRY_COMPARE(m_undo.addedHighlights.size(), 1);
    const Highlight coding = m_undo.addedHighlights.first();
    // The motif comes from the circle under the drop; the range, source and question belong to the
    // dragged text.
    QCOMPARE(coding.motifId(), 5);
    QCOMPARE(coding.start(), 5);
    QCOMPARE(coding.length(), 9);
    QCOMPARE(coding.sourceId(), 2);
    QCOMPARE(coding.questionId(), 1);
}

TESSARO_TEST_MAIN(TestOverlapView)
#include "tst_overlapview.moc"
