// The word cloud's progress dialog on the shared display with a fixture project open: the nine
// steps with animations off, then the writer (its viewer replaced by a hook), cancelling, and the
// alert of a folder that cannot be written.

#include "apphelper.h"
#include "commandfixture.h"
#include "idmanager.h"
#include "modelinstantiator.h"
#include "qmlhost.h"
#include "qmlregistration.h"
#include "undomanager.h"

#include <QDir>
#include <QQuickItem>
#include <QSignalSpy>
#include <QtTest>

namespace {

// A fixed time in UTC, so the source and the answer saved with it do not depend on the clock or
// the time zone of the machine.
const QDateTime kStamp(QDate(2024, 3, 5), QTime(6, 7, 8, 9), Qt::UTC);

} // namespace

// The slots share one open project and one QML host, both set up in initTestCase. Qt Test runs the
// slots in the order of their declaration, so blockedFolderAlerts starts after a finished run and
// a cancelled one.
class TestWordCloudProgress : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void runWritesAndShows();
    void cancelWritesNothing();
    void blockedFolderAlerts();

private:
    QString start(const QString &folder);
    QObject *generator() const;
    bool dialogOpen() const;
    bool animationsOn() const;

    QTemporaryDir m_dir;
    // Counted up before each use, so the finished run writes into "cloud1" and the cancelled one
    // into "cloud2". The check that a cancel leaves no data file therefore cannot be upset by the
    // files of the run before.
    int m_folders = 0;
    ModelInstantiator m_instantiator;
    // The undo manager and the helper are children of the test object and go with it; the view has
    // no such parent and is deleted in cleanupTestCase.
    UndoManager *m_undoManager = nullptr;
    AppHelper *m_appHelper = nullptr;
    QQuickView *m_view = nullptr;
    QStringList m_viewed;
    // Set inside the viewer hook, since whether the dialog was still open at the moment of the
    // call cannot be found out afterwards.
    bool m_openWhileViewed = false;
};

void TestWordCloudProgress::initTestCase()
{
    registerQmlTypes();
    registerModelMetaTypes();
    QVERIFY(m_dir.isValid());
    TPJFile *session = TPJFile::instance();
    session->init();
    m_undoManager = new UndoManager(session, this);
    m_appHelper = new AppHelper(m_undoManager, session, this);
    // The hook stands in for the viewer window: it notes the page it was asked to show and samples
    // the dialog's state at that moment.
    AppHelper::setWordCloudViewer([this](const QString &page, const QString &) {
        m_viewed.append(page);
        m_openWhileViewed = dialogOpen();
    });

    tessaro::bench::ProjectSize size = emptyProjectSize();
    size.questions = 0;
    const QJsonObject info = generateTestProject(m_dir.filePath("cloud.tpj"), size);
    QVERIFY(session->dataHelper().connectToServer(false));
    QVERIFY(session->openProject(info, false, QString(), false, true));
    settle();
    QVERIFY(session->saveQuestion(Question(1, QStringLiteral("Why?"), 1), false) > 0);
    session->saveSource(Source(1, QStringLiteral("One"), QString(), "ann", kStamp));
    session->saveAnswer(QuestionAnswer(11, 1, 1, "ann", "Cat cat. cat; \"dog\"", kStamp));
    settle();
    QTRY_COMPARE(session->getSourceModel()->rowCount(), 1);

    m_view = showQmlHost(QStringLiteral(WORDCLOUD_HOST), {{"tpjFile", session},
                                                          {"appHelper", m_appHelper},
                                                          {"undoManager", m_undoManager},
                                                          {"instantiator", &m_instantiator},
                                                          {"idManager", IdManager::instance()}});
    QVERIFY(m_view);
}

void TestWordCloudProgress::cleanupTestCase()
{
    // The view goes before the project closes, because its QML was handed the session that the
    // next call resets.
    delete m_view;
    TPJFile::instance()->closeAndReset();
}

QString TestWordCloudProgress::start(const QString &folder)
{
    // Pages of an earlier run are dropped first, so m_viewed speaks for this run alone.
    m_viewed.clear();
    QMetaObject::invokeMethod(m_view->rootObject(), "start", Q_ARG(QVariant, folder));
    return folder;
}

QObject *TestWordCloudProgress::generator() const
{
    // Looked up afresh on every call and null when no such object exists, which is why the tests
    // wait with QTRY_VERIFY before they use the result.
    return m_view->rootObject()->findChild<QObject *>(QStringLiteral("wordCloudPixmapGenerator"));
}

bool TestWordCloudProgress::dialogOpen() const
{
    return m_view->rootObject()->property("dialogOpen").toBool();
}

bool TestWordCloudProgress::animationsOn() const
{
    return m_view->rootObject()->property("animationsOn").toBool();
}

void TestWordCloudProgress::runWritesAndShows()
{
    const QString folder = m_dir.filePath(QStringLiteral("cloud%1").arg(++m_folders));
    QDir().mkpath(folder);
    start(folder);
    QTRY_VERIFY(generator());
    QObject *steps = generator();
    QCOMPARE(steps->property("totalSteps").toInt(), 9);
    // The generator is known here as a plain QObject, so its signals are named by string rather
    // than by member pointer.
    QSignalSpy progress(steps, SIGNAL(progress(int, QString)));
    QSignalSpy completed(steps, SIGNAL(completed(bool)));
    // The dialog mid-run, for the eye; the shell's animations are off while the steps run.
    QTRY_VERIFY_WITH_TIMEOUT(steps->property("step").toInt() >= 4 || !completed.isEmpty(), 20000);
    // The wait above also ends when the run completes. This check makes sure that it ended at step
    // four or later with the run still going, so the picture shows a working dialog.
    QVERIFY(completed.isEmpty());
    QVERIFY(!animationsOn());
    const QString shots = qEnvironmentVariable("TESSARO_SCREENSHOT_DIR", QDir::currentPath());
    QDir().mkpath(shots);
    QVERIFY(m_view->grabWindow().save(QDir(shots).filePath("wordcloud-progress.png")));

    QTRY_VERIFY_WITH_TIMEOUT(!dialogOpen(), 20000);
    // The signal's argument tells whether the run was cancelled: false here, true in
    // cancelWritesNothing.
    QCOMPARE(completed.size(), 1);
    QCOMPARE(completed.first().first().toBool(), false);
    QCOMPARE(m_viewed, QStringList{folder + "/wordcloud.html"});
    QVERIFY(m_openWhileViewed);
    QVERIFY(QFile::exists(folder + "/data/js/data.js"));
    QVERIFY(animationsOn());
    // The last steps of the run: the 500 ms start sets the step to 1 again, so the count ends
    // with the nine steps in order.
    QList<int> percents;
    // The const view keeps the range loop from detaching the spy's list.
    for (const QList<QVariant> &signal : qAsConst(progress))
        percents.append(signal.at(0).toInt());
    QVERIFY(percents.size() >= 9);
    // Each value is step * 100 / 9 rounded to the nearest whole number: step 4 gives 44.4, so 44,
    // and step 5 gives 55.6, so 56. With eleven signals recorded, the comparison would begin at
    // index 2.
    QCOMPARE(percents.mid(percents.size() - 9), (QList<int>{11, 22, 33, 44, 56, 67, 78, 89, 100}));
    QCOMPARE(progress.last().at(1).toString(), QStringLiteral("Generating WordCloud..."));
    QVERIFY(m_view->rootObject()->property("alerts").toStringList().isEmpty());
}

void TestWordCloudProgress::cancelWritesNothing()
{
    const QString folder = m_dir.filePath(QStringLiteral("cloud%1").arg(++m_folders));
    QDir().mkpath(folder);
    start(folder);
    QTRY_VERIFY(generator());
    // The spy is attached before the click, so the completion that the click causes cannot be
    // missed.
    QSignalSpy completed(generator(), SIGNAL(completed(bool)));
    QQuickItem *cancel = m_view->rootObject()->findChild<QQuickItem *>(
        QStringLiteral("wordCloudCancelButton"));
    QVERIFY(cancel);
    // The button's centre is mapped from its own coordinates to the scene's, which are those of
    // the window that receives the click.
    QTest::mouseClick(m_view, Qt::LeftButton, Qt::NoModifier,
                      cancel->mapToScene(QPointF(cancel->width() / 2, cancel->height() / 2))
                          .toPoint());
    QTRY_VERIFY(!dialogOpen());
    QCOMPARE(completed.size(), 1);
    QCOMPARE(completed.first().first().toBool(), true);
    // The count does not go on after a cancel.
    QTest::qWait(800);
    QCOMPARE(completed.size(), 1);
    QVERIFY(!QFile::exists(folder + "/data/js/data.js"));
    QVERIFY(m_viewed.isEmpty());
    QVERIFY(animationsOn());
}

void TestWordCloudProgress::blockedFolderAlerts()
{
    // An ordinary file takes the path where the folder should be. No directory can be made below a
    // file, so the write fails even for a user whom permissions would not stop.
    const QString folder = m_dir.filePath("blocked");
    QFile blocker(folder);
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    start(folder);
    QTRY_VERIFY_WITH_TIMEOUT(!dialogOpen(), 20000);
    // The whole list is compared, so a second alert would fail the test as well. Each entry holds
    // the title and the text joined by a bar.
    QCOMPARE(m_view->rootObject()->property("alerts").toStringList(),
             QStringList{QStringLiteral("WordCloud Error|Failed to write data. Please make sure "
                                        "you have write permissions. Alternatively try a "
                                        "different folder.\n\nOutput path: ")
                         + folder});
    QVERIFY(m_viewed.isEmpty());
}

QTEST_MAIN(TestWordCloudProgress)
#include "tst_wordcloudprogress.moc"
