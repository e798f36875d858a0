// The merge dialog on the shared Xvfb, driven by real mouse and key events, with the real undo
// manager on the real local service.

#include "apphelper.h"
#include "commandfixture.h"
#include "dialoghost.h"
#include "qmlregistration.h"
#include "quickitems.h"
#include "undomanager.h"

#include <QPointer>
#include <QQuickItem>
#include <QQuickView>
#include <QtTest>

class MergeDialogTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void proposesNameAndMergesInOneStep();

private:
    QQuickItem *item(const QString &name) const
    {
        return findItem(m_host.view->rootObject(), name);
    }

    QTemporaryDir m_dir;
    DialogHost m_host;
};

void MergeDialogTest::initTestCase()
{
    startDialogSession("tst_mergedialog");
    QVERIFY(m_dir.isValid());
    TPJFile *session = TPJFile::instance();
    FileManipulationCommand::setCurrentAuthor(QStringLiteral("ann"));
    QVERIFY(openFreshProject(m_dir, QStringLiteral("merge.tpj")));
    // Titles that sort apart from the ids: 3 "Alpha" first, 1 "<b>Zeta</b>" shown as written.
    const QStringList titles{QStringLiteral("<b>Zeta</b>"), QStringLiteral("Mid"),
                             QStringLiteral("Alpha")};
    for (int id = 1; id <= 3; ++id) {
        Motif motif = session->motif(id);
        motif.setTitle(titles.at(id - 1));
        session->saveMotif(motif);
    }
    settle();
    m_host = showDialogHost(QStringLiteral(MERGE_HOST), this);
    QVERIFY(m_host.view);
}

void MergeDialogTest::cleanupTestCase()
{
    closeDialogHost(m_host);
}

void MergeDialogTest::proposesNameAndMergesInOneStep()
{
    QMetaObject::invokeMethod(m_host.view->rootObject(), "openDialog", Q_ARG(QVariant, 1));
    QTRY_VERIFY(item(QStringLiteral("mergeMotifs"))
                && item(QStringLiteral("mergeMotifs"))->opacity() == 1.0);
    QQuickItem *dialog = item(QStringLiteral("mergeMotifsDialog"));
    QVERIFY(dialog);
    QQuickItem *header = item(QStringLiteral("mergeHeader"));
    QCOMPARE(header->property("text").toString(),
             QStringLiteral("Merge Motifs: <i>&lt;b&gt;Zeta&lt;/b&gt;</i>"));
    QQuickItem *box = item(QStringLiteral("mergeIntoBox"));
    QQuickItem *name = item(QStringLiteral("mergedNameField"));
    QQuickItem *ok = item(QStringLiteral("okButton"));
    QVERIFY(box && name && ok);
    // The list is sorted by title, without the dialog's motif; its first entry is chosen.
    QTRY_COMPARE(box->property("currentText").toString(), QStringLiteral("Alpha"));
    QCOMPARE(name->property("text").toString(), QStringLiteral("Alpha (merged)"));
    QVERIFY(ok->isEnabled());
    QVERIFY(name->hasActiveFocus());

    // Choosing another entry with the mouse and the keys proposes its name.
    QPointer<QQuickItem> watched(dialog);
    clickCentre(m_host.view, box);
    QTest::qWait(300);
    // Escape closes the list; the box keeps the focus.
    QTest::keyClick(m_host.view, Qt::Key_Escape);
    QTest::qWait(100);
    QTRY_VERIFY(box->hasActiveFocus());
    QTest::keyClick(m_host.view, Qt::Key_Down);
    QVERIFY(watched);
    QTRY_COMPARE(box->property("currentText").toString(), QStringLiteral("Mid"));
    QCOMPARE(name->property("text").toString(), QStringLiteral("Mid (merged)"));
    saveScreenshot(m_host.view, QStringLiteral("merge-dialog.png"));

    // A blank name disables OK.
    clickCentre(m_host.view, name);
    QTest::keySequence(m_host.view, QKeySequence::SelectAll);
    QTest::keyClick(m_host.view, Qt::Key_Space);
    QTRY_VERIFY(!ok->isEnabled());
    QTest::keyClick(m_host.view, Qt::Key_Backspace);
    for (const char character : QByteArray("Joined"))
        QTest::keyClick(m_host.view, character);
    QTRY_VERIFY(ok->isEnabled());

    clickCentre(m_host.view, ok);
    QTRY_VERIFY(!item(QStringLiteral("mergeMotifsDialog")));
    QCOMPARE(m_host.undoManager->count(), 1);
    settle();
    TPJFile *session = TPJFile::instance();
    QVERIFY(!session->motif(1).isValid());
    QVERIFY(!session->motif(2).isValid());
    QCOMPARE(session->motif(4).title(), QStringLiteral("Joined"));
    VERIFY_PROJECT_INVARIANT();
}

QTEST_MAIN(MergeDialogTest)
#include "tst_mergedialog.moc"
