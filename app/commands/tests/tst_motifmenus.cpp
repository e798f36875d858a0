// The motif menus of a canvas circle and of a tree label, and the tool bar's Undo on the shared Xvfb, driven by real mouse and key
// events, with the real undo manager on the real local service: each menu command is one step,
// and Undo brings the stored rows back.

#include "apphelper.h"
#include "commandfixture.h"
#include "dialoghost.h"
#include "modelinstantiator.h"
#include "qmlregistration.h"
#include "quickitems.h"
#include "undomanager.h"

#include <QGuiApplication>
#include <QPointer>
#include <QQuickItem>
#include <QQuickView>
#include <QStyleHints>
#include <QtTest>

// Opens a motif's context menu with a right click, walks down it with the Down key, runs the entry
// with Return, and then clicks the tool bar's Undo. The project, the window and its undo manager
// are built once and shared by the data rows. A row therefore has to end as it began: with the
// same three motifs and the same stored state, which its last checks compare, and with a cleared
// stack. Polling checks bridge the gaps between an input event and its effect.
class MotifMenusTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void menuCommandIsOneStepAndUndoRestores_data();
    void menuCommandIsOneStepAndUndoRestores();

private:
    QQuickItem *item(const QString &name) const
    {
        return findItem(m_host.view->rootObject(), name);
    }
    // Asks the QML root for the circle's place in the view; the test takes a negative x to mean
    // that the circle cannot be clicked yet.
    QPoint circleCentre(int motifId) const
    {
        QVariant point;
        QMetaObject::invokeMethod(m_host.view->rootObject(), "circleCentre",
                                  Q_RETURN_ARG(QVariant, point), Q_ARG(QVariant, motifId));
        return point.toPointF().toPoint();
    }

    QTemporaryDir m_dir;
    // The host's QML gets this by pointer. It is declared before m_host, so it is destroyed after
    // it.
    ModelInstantiator m_instantiator;
    DialogHost m_host;
};

void MotifMenusTest::initTestCase()
{
    startDialogSession("tst_motifmenus");
    QVERIFY(m_dir.isValid());
    TPJFile *session = TPJFile::instance();
    FileManipulationCommand::setCurrentAuthor(QStringLiteral("ann"));
    QVERIFY(openFreshProject(m_dir, QStringLiteral("menus.tpj")));
    // The arguments start with motif, source and question: motif 1 is coded in sources 1 and 2,
    // motif 3 in source 1, and motif 2 has no coding of its own.
    storeCodings({coding(1, 1, 1, 0, 10, "bob"), coding(1, 2, 2, 5, 9, "bob"),
                  coding(3, 1, 2, 0, 4, "bob")});
    // The top-level circles on the canvas.
    const QList<QPoint> places{{150, 150}, {450, 300}};
    // Motif id n takes places[n - 1], so motif 2 goes to (450, 300). The places are saved and
    // settled before the window is shown.
    for (int id = 1; id <= 2; ++id) {
        Motif motif = session->motif(id);
        motif.setX(places.at(id - 1).x());
        motif.setY(places.at(id - 1).y());
        session->saveMotif(motif);
    }
    settle();
    m_host = showDialogHost(QStringLiteral(MENUS_HOST), this, {{"instantiator", &m_instantiator}});
    QVERIFY(m_host.view);
}

void MotifMenusTest::cleanupTestCase()
{
    closeDialogHost(m_host);
}

void MotifMenusTest::menuCommandIsOneStepAndUndoRestores_data()
{
    QTest::addColumn<bool>("onCanvas");
    QTest::addColumn<int>("motifId");
    // Downs from the menu's top: Overview, Overlap, Edit, Merge, Duplicate, Delete.
    QTest::addColumn<int>("downs");
    QTest::addColumn<QList<int>>("motifsAfter");
    // The first Down lands on the first entry, so five reach Duplicate, the fifth. The copy of
    // motif 1 becomes motif 4.
    QTest::addRow("tree's Duplicate") << false << 1 << 5 << QList<int>{1, 2, 3, 4};
    // Motif 3 goes along with motif 2, which leaves only motif 1.
    QTest::addRow("tree's Delete") << false << 2 << 6 << QList<int>{1};
    QTest::addRow("circle's Delete") << true << 2 << 6 << QList<int>{1};
}

void MotifMenusTest::menuCommandIsOneStepAndUndoRestores()
{
    QFETCH(bool, onCanvas);
    QFETCH(int, motifId);
    QFETCH(int, downs);
    QFETCH(QList<int>, motifsAfter);
    TPJFile *session = TPJFile::instance();
    settle();
    const QStringList before = storedState();
    const int count = m_host.undoManager->count();

    // Waiting longer than the double-click interval keeps this row's clicks apart from the last
    // click of the row before.
    QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 50);
    QObject *menu = nullptr;
    if (onCanvas) {
        QPoint point;
        QTRY_VERIFY((point = circleCentre(motifId)).x() >= 0);
        QObject *mouse = m_host.view->rootObject()->property("canvasMouse").value<QObject *>();
        // The pointer has to arrive first: the click waits until the canvas reports this motif as
        // the one under the mouse.
        QTest::mouseMove(m_host.view, point);
        QTRY_COMPARE(mouse->property("level0MotifId").toInt(), motifId);
        QTest::mouseClick(m_host.view, Qt::RightButton, Qt::NoModifier, point);
        QVariant circle;
        QMetaObject::invokeMethod(m_host.view->rootObject(), "circle",
                                  Q_RETURN_ARG(QVariant, circle), Q_ARG(QVariant, motifId),
                                  Q_ARG(QVariant, QVariant()));
        QTRY_VERIFY((menu = circle.value<QObject *>()->property("_menu").value<QObject *>()));
    } else {
        QQuickItem *label = nullptr;
        QTRY_VERIFY((label = item(QStringLiteral("treeLabel%1").arg(motifId))));
        QTest::mouseClick(m_host.view, Qt::RightButton, Qt::NoModifier, centreOf(label));
        menu = label->property("menu").value<QObject *>();
    }
    QVERIFY(menu);
    QTRY_VERIFY(menu->property("__popupVisible").toBool());
    QTest::qWait(200);
    // The menu's window goes as the command runs: the release follows only while it stands.
    QPointer<QWindow> popup(QGuiApplication::focusWindow() ? QGuiApplication::focusWindow()
                                                           : m_host.view);
    for (int i = 0; i < downs && popup; ++i)
        QTest::keyClick(popup, Qt::Key_Down);
    QVERIFY(popup);
    QTest::keyPress(popup, Qt::Key_Return);
    if (popup)
        QTest::keyRelease(popup, Qt::Key_Return);
    QTRY_COMPARE(m_host.undoManager->count(), count + 1);
    settle();
    VERIFY_PROJECT_INVARIANT();
    QList<int> ids;
    for (const Motif &motif : session->dataHelper().findAll<Motif>())
        ids.append(motif.motifId());
    std::sort(ids.begin(), ids.end());
    QCOMPARE(ids, motifsAfter);

    // A click on empty ground first takes back the mouse that the menu held.
    QTest::mouseClick(m_host.view, Qt::LeftButton, Qt::NoModifier, QPoint(1300, 640));
    QQuickItem *undo = item(QStringLiteral("undoButton"));
    QVERIFY(undo);
    QTRY_VERIFY(undo->isEnabled());
    QTest::mouseClick(m_host.view, Qt::LeftButton, Qt::NoModifier, centreOf(undo));
    // Undo moves the index back but leaves the undone step on the stack for redo, so the index is
    // compared, not the count: here it goes from 1 to 0.
    QTRY_COMPARE(m_host.undoManager->index(), count);
    settle();
    VERIFY_PROJECT_INVARIANT();
    QCOMPARE(storedState(), before);
    QCOMPARE(session->dataHelper().findAll<Motif>().size(), 3);
    m_host.undoManager->clearStack();
}

QTEST_MAIN(MotifMenusTest)
#include "tst_motifmenus.moc"
