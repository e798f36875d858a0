// The reload protocol against the real local service on a generated project: a model's rows are
// installed when asyncReload returns, a refused reload sends nothing, and after the project
// closes the next install raises initialDataSet again.

#include "modelfixture_p.h"
#include "source.h"
#include "testprogram.h"
#include "testproject.h"

#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

namespace {

constexpr int Sources = 12;
constexpr int Motifs = 40;

// A model that loads itself when a project opens, as the session's models do, and counts the
// list queries it runs.
template<typename T, typename K, typename F>
class ReloadingList : public LoggingList<T, K, F>
{
public:
    QList<T> findAllItems() const override
    {
        ++this->queries;
        return IModelList<T, K, F>::findAllItems();
    }
};

} // namespace

class TestModelReload : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void openLoadsEveryModel();
    void refusedReloadSendsNothing();
    void closeThenReload();

private:
    QTemporaryDir m_dir;
    QJsonObject m_project;
};

void TestModelReload::initTestCase()
{
    QVERIFY(m_dir.isValid());
    const QString path = m_dir.filePath(QStringLiteral("seeded.tpj"));
    tessaro::bench::ProjectSize size = emptyProjectSize();
    size.sources = Sources;
    size.motifs = Motifs;
    size.codings = 60;
    size.memos = 5;
    size.metadataKeys = 1;
    size.groups = 2;
    size.chatMessages = 3;
    m_project = generateTestProject(path, size);
    QVERIFY(openTestProject(TPJFile::instance()->dataHelper(), m_project));
}

void TestModelReload::cleanupTestCase()
{
    DataHelper &helper = TPJFile::instance()->dataHelper();
    helper.closeProject();
    helper.closeConnection();
}

void TestModelReload::openLoadsEveryModel()
{
    ReloadingList<Source, int, SourceField> sources;
    ReloadingList<Motif, int, MotifField> motifs;
    ModelSpies sourceSpies(&sources);
    ModelSpies motifSpies(&motifs);

    emit TPJFile::instance()->fileOpened();
    // Both reloads ran inside the emission: the rows are there without an event loop turn.
    QCOMPARE(sources.queries, 1);
    QCOMPARE(sources.rowCount(), Sources);
    QCOMPARE(motifs.rowCount(), Motifs);
    QCOMPARE(sourceSpies.counts(),
             QStringLiteral("reset=1 ins=0 rem=0 dc=0 init=1 upd=1 del=0 fetch=1"));
    QCOMPARE(motifSpies.counts(),
             QStringLiteral("reset=1 ins=0 rem=0 dc=0 init=1 upd=1 del=0 fetch=1"));
    QVERIFY(sources.hasInitialDataSet());
    for (int row = 0; row < Sources; ++row) {
        QVERIFY(sources.get(row).isValid());
        QCOMPARE(sources.findIndexOfItemWithId(sources.get(row).getId()), row);
    }
}

void TestModelReload::refusedReloadSendsNothing()
{
    ReloadingList<Source, int, SourceField> sources;
    ModelSpies spies(&sources);
    sources.reloadAllowed = false;
    sources.asyncReload();
    QCOMPARE(sources.queries, 0);
    QCOMPARE(sources.rowCount(), 0);
    QCOMPARE(spies.counts(), noSignals());
}

void TestModelReload::closeThenReload()
{
    DataHelper &helper = TPJFile::instance()->dataHelper();
    TPJFile *session = TPJFile::instance();
    ReloadingList<Motif, int, MotifField> motifs;
    ModelSpies spies(&motifs);
    motifs.asyncReload();
    QCOMPARE(motifs.rowCount(), Motifs);
    spies.counts();

    QSignalSpy closed(session, &TPJFile::fileClosed);
    session->close();
    QCOMPARE(closed.count(), 1);
    QVERIFY(!session->isOpened());
    QVERIFY(!motifs.hasInitialDataSet());
    QCOMPARE(spies.counts(), noSignals());

    // With the project closed the query finds nothing: the rows go, and the flag comes back.
    motifs.asyncReload();
    QCOMPARE(motifs.rowCount(), 0);
    QCOMPARE(spies.counts(), QStringLiteral("reset=0 ins=0 rem=1 dc=0 init=1 upd=1 del=0 fetch=1"));

    QVERIFY(helper.openProject(m_project));
    emit session->fileOpened();
    QCOMPARE(motifs.rowCount(), Motifs);
    QCOMPARE(spies.counts(), QStringLiteral("reset=1 ins=0 rem=0 dc=0 init=0 upd=1 del=0 fetch=1"));
}

TESSARO_TEST_GUILESS_MAIN(TestModelReload)
#include "tst_modelreload.moc"
