// The report's pictures on the shared display with a fixture project open: the progress dialog
// runs the pixmap generator over the canvas, hierarchy and overlap views, then the report writer
// (its viewer replaced by a hook), and closes; cancelling and a blocked folder.

#include "apphelper.h"
#include "commandfixture.h"
#include "idmanager.h"
#include "modelinstantiator.h"
#include "qmlhost.h"
#include "qmlregistration.h"
#include "undomanager.h"

#include <QDir>
#include <QImage>
#include <QQuickItem>
#include <QSignalSpy>
#include <QtTest>

namespace {

// The motifs' creation times are offsets from this one fixed UTC moment: Alpha and Beta are
// stamped with it, Gamma one day later, Delta two. The stamps therefore don't depend on when the
// test runs.
const QDateTime kStamp(QDate(2024, 3, 5), QTime(6, 7, 8, 9), Qt::UTC);

// Leaves out the report's other files in data, such as the js folder, by pattern and by type.
// Sorting by name lets callers compare with a literal list: "alpha_asc.png" comes before
// "alpha_asc_num.png" because a full stop sorts before an underscore. A folder that does not exist
// gives an empty list.
QStringList pictures(const QString &folder)
{
    return QDir(folder + "/data")
        .entryList({"main_canvas_*.png", "hierarchy_*.png", "overlap_*.png"}, QDir::Files,
                   QDir::Name);
}

} // namespace

// The test functions share one project, one window and one recorder of opened pages, all set up in
// initTestCase. Each run gets a report folder of its own, so pictures of an earlier run can't be
// counted in a later one.
class TestReportImages : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void canvasPicturesOnly();
    void hierarchyAndOverlapPictures();
    void cancelDuringHierarchies();
    void blockedFolderAlerts();

private:
    // Opens the dialog on a new folder; the folder.
    QString start(bool hierarchies, bool overlaps, const QVariant &criteria = QVariant());
    QObject *generator() const;
    bool dialogOpen() const;

    QTemporaryDir m_dir;
    int m_folders = 0;
    // A member whose address goes to the QML host, so it has to outlive m_view; cleanupTestCase
    // deletes the view while this object still exists.
    ModelInstantiator m_instantiator;
    UndoManager *m_undoManager = nullptr;
    AppHelper *m_appHelper = nullptr;
    QQuickView *m_view = nullptr;
    // Filled by the viewer hook with the path of each page that would have been opened. It is
    // cleared before each run, so its content belongs to the latest run alone.
    QStringList m_viewed;
};

void TestReportImages::initTestCase()
{
    registerQmlTypes();
    registerModelMetaTypes();
    QVERIFY(m_dir.isValid());
    TPJFile *session = TPJFile::instance();
    session->init();
    m_undoManager = new UndoManager(session, this);
    m_appHelper = new AppHelper(m_undoManager, session, this);
    // The hook is static and captures this test object. It has to be in place before the first
    // report is written, otherwise a run would open the real viewer.
    AppHelper::setReportViewer(
        [this](const QString &page, const QString &) { m_viewed.append(page); });

    tessaro::bench::ProjectSize size = emptyProjectSize();
    size.questions = 0;
    const QJsonObject info = generateTestProject(m_dir.filePath("images.tpj"), size);
    QVERIFY(session->dataHelper().connectToServer(false));
    QVERIFY(session->openProject(info, false, QString(), false, true));
    settle();
    QVERIFY(session->saveQuestion(Question(1, QStringLiteral("Why?"), 1), false) > 0);
    // Alpha has a child; Alpha and Gamma overlap in the one answer.
    session->saveMotif(Motif(1, -1, Qt::red, "Alpha", QString(), kStamp, "ann", 100, 100));
    session->saveMotif(Motif(2, 1, Qt::blue, "Beta", QString(), kStamp, "ann", 100, 100));
    session->saveMotif(
        Motif(3, -1, Qt::green, "Gamma", QString(), kStamp.addDays(1), "ann", 400, 300));
    session->saveMotif(
        Motif(4, -1, Qt::yellow, "Delta", QString(), kStamp.addDays(2), "ann", 250, 200));
    session->saveSource(Source(1, QStringLiteral("One"), QString(), "ann", kStamp));
    session->saveAnswer(QuestionAnswer(11, 1, 1, "ann", "abcdefghijklmnop", kStamp));
    // Gamma's 4 to 12 meets Alpha's 0 to 8 in 4 to 8, although the two have different authors. It
    // also meets Beta's 10 to 14 in 10 to 12.
    storeCodings({coding(1, 1, 1, 0, 8, "ann"), coding(3, 1, 1, 4, 12, "bob"),
                  coding(2, 1, 1, 10, 14, "ann")});
    settle();
    // The source model fills through the event loop, so the window is shown only once the source
    // has arrived.
    QTRY_COMPARE(session->getSourceModel()->rowCount(), 1);

    m_view = showQmlHost(QStringLiteral(IMAGES_HOST), {{"tpjFile", session},
                                                       {"appHelper", m_appHelper},
                                                       {"undoManager", m_undoManager},
                                                       {"instantiator", &m_instantiator},
                                                       {"idManager", IdManager::instance()}});
    QVERIFY(m_view);
}

void TestReportImages::cleanupTestCase()
{
    // The view goes first: its QML was handed pointers to the session, the helper and the undo
    // manager, and must not see the project close under it.
    delete m_view;
    TPJFile::instance()->closeAndReset();
}

// Calls the QML function "start" of the host's root item, whose parameters travel as QVariant. The
// call does not wait for the run to end: callers poll dialogOpen() for that. Without criteria an
// invalid QVariant is passed.
QString TestReportImages::start(bool hierarchies, bool overlaps, const QVariant &criteria)
{
    const QString folder = m_dir.filePath(QStringLiteral("report%1").arg(++m_folders));
    QDir().mkpath(folder);
    m_viewed.clear();
    QMetaObject::invokeMethod(m_view->rootObject(), "start", Q_ARG(QVariant, folder),
                              Q_ARG(QVariant, hierarchies), Q_ARG(QVariant, overlaps),
                              Q_ARG(QVariant, criteria));
    return folder;
}

// Searches the host's object tree by object name and returns null while there is no generator, so
// callers wait for it before they use it.
QObject *TestReportImages::generator() const
{
    return m_view->rootObject()->findChild<QObject *>(QStringLiteral("reportPixmapGenerator"));
}

// Turns false however a run ends, be it finished, cancelled or failed. What distinguishes these
// ends is the files, m_viewed and the alerts.
bool TestReportImages::dialogOpen() const
{
    return m_view->rootObject()->property("dialogOpen").toBool();
}

void TestReportImages::canvasPicturesOnly()
{
    const QString folder = start(false, false);
    QTRY_VERIFY(generator());
    // The spy must be attached before the first picture is reported, because the list of
    // percentages below is compared from 10 on.
    QSignalSpy progress(generator(), SIGNAL(progress(int, QString)));
    // The dialog mid-run, for the eye.
    QTRY_VERIFY_WITH_TIMEOUT(progress.size() >= 4 || !dialogOpen(), 60000);
    const QString shots = qEnvironmentVariable("TESSARO_SCREENSHOT_DIR");
    if (!shots.isEmpty() && dialogOpen()) {
        QDir().mkpath(shots);
        QVERIFY(m_view->grabWindow().save(QDir(shots).filePath("report-images-progress.png")));
    }
    QTRY_VERIFY_WITH_TIMEOUT(!dialogOpen(), 60000);
    // Five orders of the canvas, each once plain and once with numbers, make ten pictures. They
    // are listed in the order in which pictures() sorts them.
    const QStringList expected = {"main_canvas_alpha_asc.png",  "main_canvas_alpha_asc_num.png",
                                  "main_canvas_alpha_desc.png", "main_canvas_alpha_desc_num.png",
                                  "main_canvas_default.png",    "main_canvas_default_num.png",
                                  "main_canvas_time_asc.png",   "main_canvas_time_asc_num.png",
                                  "main_canvas_time_desc.png",  "main_canvas_time_desc_num.png"};
    QCOMPARE(pictures(folder), expected);
    QList<int> percents;
    for (const QList<QVariant> &signal : qAsConst(progress))
        percents.append(signal.at(0).toInt());
    // One signal for each of the ten pictures, in steps of ten. The extra parentheses keep the
    // macro from splitting the list at its commas.
    QCOMPARE(percents, (QList<int>{10, 20, 30, 40, 50, 60, 70, 80, 90, 100}));
    QCOMPARE(progress.last().at(1).toString(), QStringLiteral("Generating main canvas views..."));
    // The titles in ascending and descending order are different pictures.
    const QImage ascending(folder + "/data/main_canvas_alpha_asc.png");
    const QImage descending(folder + "/data/main_canvas_alpha_desc.png");
    QVERIFY(!ascending.isNull() && !descending.isNull());
    QVERIFY(ascending != descending);
    // Each picture with numbers shows them: it differs from its picture without.
    for (const char *order : {"default", "alpha_asc", "time_desc"}) {
        const QString base = folder + "/data/main_canvas_" + order;
        QVERIFY2(QImage(base + ".png") != QImage(base + "_num.png"), order);
    }
    // The data file and the single opened page show that the report writer ran after the pictures
    // and succeeded.
    QVERIFY(QFile::exists(folder + "/data/js/data.js"));
    QCOMPARE(m_viewed, QStringList{folder + "/report.html"});
    QVERIFY(m_view->rootObject()->property("criteria").isNull());
}

void TestReportImages::hierarchyAndOverlapPictures()
{
    const QVariantList hierarchies = TPJFile::instance()->motifIdsForMotifsWithChildren();
    const QVariantList overlaps = TPJFile::instance()->motifIdsForMotifsWithOverlaps();
    // Alpha is the only motif with a child. For the overlaps only Alpha and Gamma are required,
    // and the count of files below follows the length of the list.
    QCOMPARE(hierarchies, QVariantList{1});
    QVERIFY(overlaps.contains(1) && overlaps.contains(3));
    const QString folder = start(true, true);
    QTRY_VERIFY_WITH_TIMEOUT(!dialogOpen(), 90000);
    const QStringList files = pictures(folder);
    // Ten canvas pictures, plus a plain and a numbered one for each entry of both lists: one
    // hierarchy and two overlaps, for example, would make 10 + 2 * 3 = 16.
    QCOMPARE(files.size(), 10 + 2 * (hierarchies.size() + overlaps.size()));
    // Motif 1 is in both lists and gets both pairs.
    for (const char *name : {"hierarchy_1.png", "hierarchy_1_num.png", "overlap_1.png",
                             "overlap_1_num.png", "overlap_3.png", "overlap_3_num.png"})
        QVERIFY2(files.contains(name), name);
    if (!qEnvironmentVariableIsEmpty("TESSARO_SCREENSHOT_DIR")) {
        const QString shots = qEnvironmentVariable("TESSARO_SCREENSHOT_DIR");
        QDir().mkpath(shots);
        for (const char *name :
             {"main_canvas_alpha_asc_num.png", "hierarchy_1_num.png", "overlap_1_num.png"})
            QFile::copy(folder + "/data/" + name, shots + "/report-" + name);
    }
}

void TestReportImages::cancelDuringHierarchies()
{
    const QString folder = start(true, false, QVariantList{QVariantMap{{"level", 0}}});
    QTRY_VERIFY(generator());
    QObject *pixmaps = generator();
    // Waits until the canvas stage is over, so that the click interrupts the run in the middle of
    // the hierarchy pictures.
    QTRY_VERIFY_WITH_TIMEOUT(pixmaps->property("isDoingHierarchies").toBool(), 60000);
    QQuickItem *cancel = m_view->rootObject()->findChild<QQuickItem *>(
        QStringLiteral("reportCancelButton"));
    QVERIFY(cancel);
    // A real click on the centre of the button. Scene coordinates serve as window coordinates here
    // because the view's scene fills the window.
    QTest::mouseClick(m_view, Qt::LeftButton, Qt::NoModifier,
                      cancel->mapToScene(QPointF(cancel->width() / 2, cancel->height() / 2))
                          .toPoint());
    QTRY_VERIFY(!dialogOpen());
    // No data file and no opened page: cancelling the pictures also keeps the report writer from
    // running. The criteria are null afterwards although this run was started with a list.
    QVERIFY(!QFile::exists(folder + "/data/js/data.js"));
    QVERIFY(m_view->rootObject()->property("criteria").isNull());
    QVERIFY(m_viewed.isEmpty());
}

void TestReportImages::blockedFolderAlerts()
{
    // A plain file takes the path of the report folder, so no data folder can be created below it.
    // start() can't be used here, as it would make the folder itself.
    const QString folder = m_dir.filePath("blocked");
    QFile blocker(folder);
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    m_viewed.clear();
    QMetaObject::invokeMethod(m_view->rootObject(), "start", Q_ARG(QVariant, folder),
                              Q_ARG(QVariant, false), Q_ARG(QVariant, false),
                              Q_ARG(QVariant, QVariant()));
    QTRY_VERIFY_WITH_TIMEOUT(!dialogOpen(), 60000);
    const QStringList alerts = m_view->rootObject()->property("alerts").toStringList();
    // Exactly one alert, recorded as title and text joined by a bar, and the text ends with the
    // path that could not be written.
    QCOMPARE(alerts,
             QStringList{QStringLiteral(
                             "Report Error|Failed to write report. Please make sure you have write "
                             "permissions. Alternatively try a different folder.\n\nOutput path: ")
                         + folder});
    QVERIFY(m_viewed.isEmpty());
}

QTEST_MAIN(TestReportImages)
#include "tst_reportimages.moc"
