// The session's motifs and codings against the real local service on a generated project: the
// reads with no project open, the synchronous motif save and its push, removals through their
// pushes, the manual child order and the flattened subtree.

#include "dataaccess.h"
#include "idmanager.h"
#include "projectgenerator.h"
#include "tpjfile.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

class TestSessionMotifs : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void readsWithoutProject();
    void savedMotifSignals();
    void removalsComeBackThroughPushes();
    void manualChildOrder();
    void hierarchyLevels();
    void positionsCountedOnce();

private:
    QTemporaryDir m_dir;
};

void TestSessionMotifs::initTestCase()
{
    QVERIFY(m_dir.isValid());
    TPJFile *session = TPJFile::instance();
    session->init();
    QVERIFY(session->dataHelper().connectToServer(false));
}

void TestSessionMotifs::cleanupTestCase()
{
    TPJFile::instance()->closeAndReset();
}

void TestSessionMotifs::readsWithoutProject()
{
    TPJFile *session = TPJFile::instance();
    QVERIFY(!session->isOpened());
    QVERIFY(session->highlights().isEmpty());
    QVERIFY(session->highlights(1).isEmpty());
    QVERIFY(session->highlights(1, 1).isEmpty());
    QVERIFY(session->highlights(1, 1, 0, 10).isEmpty());
    QCOMPARE(session->highlightsCount(1), 0);
    QVERIFY(!session->memo(5).isValid());
    QVERIFY(session->memos(1).isEmpty());
    QVERIFY(!session->motifHasChildren(1));
    QVERIFY(session->motifIds(2, {7, 9, 4}, 0).isEmpty());
    QVERIFY(session->hierarchyModelForMotif(1).isEmpty());
    QCOMPARE(session->sourceTitle(12345), QString());
    QCOMPARE(session->saveHighlight(Highlight()), -1);
    QCOMPARE(session->saveSource(Source()), -1);
    QVERIFY(!session->deleteHighlight(Highlight()));
    QVERIFY(session->deleteSource(12345));

    // Then open a generated project for the other cases.
    const QString path = m_dir.filePath(QStringLiteral("motifs.tpj"));
    tessaro::bench::ProjectSize size;
    size.sources = 3;
    size.questions = 1;
    size.motifs = 12;
    size.codings = 30;
    size.memos = 3;
    size.answerLength = 200;
    size.metadataKeys = 1;
    size.groups = 1;
    size.chatMessages = 1;
    tessaro::bench::generateProject(path.toStdString(), size);
    QVERIFY(session->openProject(QJsonObject{{QStringLiteral("name"), path}}, false, QString(),
                                 false, true));
    QTRY_VERIFY(session->getMotifModel()->rowCount() == size.motifs);
}

void TestSessionMotifs::savedMotifSignals()
{
    TPJFile *session = TPJFile::instance();
    QSignalSpy added(session, &TPJFile::newMotifAdded);
    QSignalSpy updated(session, &TPJFile::motifUpdated);
    const int id = IdManager::instance()->nextMotifId();
    QVERIFY(id > 0);
    const Motif motif(id, 0, Qt::red, QStringLiteral("new"), QString(),
                      QDateTime::currentDateTime(), QStringLiteral("me"), 10, 20);
    session->saveMotif(motif);
    QCOMPARE(added.count(), 1);
    QCOMPARE(added.at(0).at(0).toInt(), id);
    QCOMPARE(updated.count(), 1);
    QCOMPARE(session->motif(id).title(), QStringLiteral("new"));
    // The push of the same save finds the motif in the model: only motifUpdated.
    QVERIFY(updated.wait());
    QCOMPARE(added.count(), 1);
    QCOMPARE(updated.last().at(0).toInt(), id);

    // A pushed removal of an id the model lacks emits nothing.
    QSignalSpy deleted(session, &TPJFile::motifDeleted);
    session->onMotifDeleted(QJsonObject{{QStringLiteral("id"), 99999}});
    QCOMPARE(deleted.count(), 0);
    QVERIFY(session->deleteMotif(motif));
    QVERIFY(deleted.wait());
    QCOMPARE(deleted.at(0).at(0).toInt(), id);
    QVERIFY(!session->motif(id).isValid());
}

void TestSessionMotifs::removalsComeBackThroughPushes()
{
    TPJFile *session = TPJFile::instance();
    const QVariantList codings = session->highlights();
    QVERIFY(!codings.isEmpty());
    for (int i = 1; i < codings.size(); ++i) {
        QVERIFY(codings.at(i - 1).toMap().value(QStringLiteral("motifId")).toInt()
                <= codings.at(i).toMap().value(QStringLiteral("motifId")).toInt());
    }
    const int highlightId = codings.first().toMap().value(QStringLiteral("highlightId")).toInt();
    const Highlight coding = session->highlight(highlightId);
    QVERIFY(coding.isValid());
    QSignalSpy removed(session, &TPJFile::highlightDeleted);
    QVERIFY(session->deleteHighlight(coding));
    QVERIFY(removed.wait());
    QCOMPARE(removed.at(0).at(0).value<Highlight>().highlightId(), highlightId);
    QCOMPARE(session->totalHighlightsCount(), codings.size() - 1);
}

void TestSessionMotifs::manualChildOrder()
{
    TPJFile *session = TPJFile::instance();
    const QVariantList parents = session->motifIdsForMotifsWithChildren();
    QVERIFY(!parents.isEmpty());
    const QVariant parent = parents.first();
    const QVariantList children = session->motifIds(parent);
    QVERIFY(!children.isEmpty());
    QVERIFY(session->motifHasChildren(parent));
    QVariantList reversed;
    for (const QVariant &child : children)
        reversed.prepend(child);
    QCOMPARE(session->motifIds(parent, reversed + QVariantList{99999}, 0), reversed);
    QCOMPARE(session->motifIds(parent, {children.last()}, 0).first(), children.last());
    QVERIFY(session->motifIds(parent, {}, 0).isEmpty());
    QVERIFY(session->motifIds(parent, reversed, 260).isEmpty());
    const QVariantList byCount = session->motifIds(parent, {}, 266, 1);
    QCOMPARE(byCount.size(), children.size());
    for (int i = 1; i < byCount.size(); ++i) {
        QVERIFY(session->highlightsCountForMotif(byCount.at(i - 1).toInt())
                >= session->highlightsCountForMotif(byCount.at(i).toInt()));
    }
}

void TestSessionMotifs::hierarchyLevels()
{
    TPJFile *session = TPJFile::instance();
    const QVariantList top = session->motifIds(0);
    QVERIFY(!top.isEmpty());
    // The one-request form gives what a children query per node gives.
    for (const QVariant &motifId : top) {
        QVariantList expected{QVariantMap{{"motifId", motifId}, {"level", 0}}};
        for (const QVariant &child : session->motifIds(motifId)) {
            expected.append(QVariantMap{{"motifId", child}, {"level", 1}});
            for (const QVariant &grandchild : session->motifIds(child))
                expected.append(QVariantMap{{"motifId", grandchild}, {"level", 2}});
        }
        QCOMPARE(session->hierarchyModelForMotif(motifId), expected);
    }
}

void TestSessionMotifs::positionsCountedOnce()
{
    TPJFile *session = TPJFile::instance();
    const QList<QPoint> positions = session->motifPositionsOfMotifsWithoutParent();
    for (int i = 0; i < positions.size(); ++i)
        QCOMPARE(positions.lastIndexOf(positions.at(i)), i);
    int topLevel = 0;
    for (const Motif &motif : session->getMotifModel()->items())
        topLevel += motif.parentMotifId() < 1 ? 1 : 0;
    QCOMPARE(session->motifsWithoutParent().size(), topLevel);
    const QVariantList firstExcluded{
        session->motifsWithoutParent().first().value<Motif>().motifId()};
    QCOMPARE(session->motifsWithoutParent(firstExcluded).size(), topLevel - 1);
}

QTEST_MAIN(TestSessionMotifs)
#include "tst_sessionmotifs.moc"
