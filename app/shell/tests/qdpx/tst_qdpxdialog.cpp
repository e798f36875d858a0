// The controller's REFI-QDA export and its dialog on the shared Xvfb, driven by real mouse
// events, against the real local service and the controller's own DOCX export.

#include "../urlrecorder.h"
#include "apphelper.h"
#include "chooserhook.h"
#include "dialoghost.h"
#include "qdpxfixtures.h"
#include "qmlregistration.h"
#include "quickitems.h"
#include "undomanager.h"

#include <QDesktopServices>
#include <QQuickItem>
#include <QQuickView>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace qdpxtest;

// One project session and one dialog host serve all the tests, so a test that opens the dialog
// must leave it closed for the next. exportThroughDialog() covers the path up to the chooser's
// answer; the tests then check what the dialog shows.
class QDPXDialogTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void suffixes_data();
    void suffixes();
    void refusesAFolderInTheWay();
    void dialogExports();
    void dialogReportsFailure();
    void cancelledChooserClosesTheDialog();

private:
    QQuickItem *item(const QString &name) const
    {
        return findItem(m_host.view->rootObject(), name);
    }
    // Opens the dialog, answers the chooser with the path and presses "Save QDPX".
    void exportThroughDialog(const QString &path);

    QTemporaryDir m_dir;
    DialogHost m_host;
    // What the chooser was asked since exportThroughDialog() last cleared the list.
    QList<ChooserHook::Request> m_asked;
};

void QDPXDialogTest::initTestCase()
{
    startDialogSession("tst_qdpxdialog");
    QVERIFY(m_dir.isValid());
    TPJFile *session = TPJFile::instance();
    QVERIFY(session->dataHelper().connectToServer(false));
    Document document;
    const int source = document.source(QStringLiteral("Interview"), QStringLiteral("ann"));
    document.answer(source, 1, QStringLiteral("Some text to code."));
    document.coding(document.motif(QStringLiteral("Motif"), -1), source, 1, 5, 4,
                    QStringLiteral("ann"));
    // The same name goes to the upload and to the opening, so the session opens the project that
    // was just stored.
    const QJsonObject info{{"name", m_dir.filePath(QStringLiteral("dialog.tpj"))}};
    QVERIFY(session->dataHelper().uploadProjectAsJSON(info, document.json()).status);
    QVERIFY(session->openProject(info, false, QString(), true, true));
    session->setCurrentAuthor(QStringLiteral("ann"));

    m_host = showDialogHost(QStringLiteral(QDPX_HOST), this);
    QVERIFY(m_host.view);
}

void QDPXDialogTest::cleanupTestCase()
{
    // The stored answer captures this test object, so it is dropped before the object goes.
    ChooserHook::setAnswerForTesting({});
    closeDialogHost(m_host);
}

void QDPXDialogTest::suffixes_data()
{
    // A plain name is taken inside the temporary directory; in an address, DIR stands for that
    // directory. The second column is the file name expected there.
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("written");
    QTest::addRow("added") << "plain"
                           << "plain.qdpx";
    QTest::addRow("upper case kept") << "upper.QDPX"
                                     << "upper.QDPX";
    QTest::addRow("address") << "file://DIR/address.qdpx"
                             << "address.qdpx";
    QTest::addRow("replaced") << "again.qdpx"
                              << "again.qdpx";
}

void QDPXDialogTest::suffixes()
{
    QFETCH(QString, given);
    QFETCH(QString, written);
    // Each row starts with an again.qdpx that holds "old". Only the last row exports onto it, and
    // reading the archive afterwards shows that the old content was replaced.
    QFile::remove(m_dir.filePath("again.qdpx"));
    QFile existing(m_dir.filePath("again.qdpx"));
    QVERIFY(existing.open(QIODevice::WriteOnly));
    existing.write("old");
    existing.close();
    const QString path = given.startsWith("file://") ? given.replace("DIR", m_dir.path())
                                                     : m_dir.filePath(given);
    QVERIFY(m_host.appHelper->exportQDPX(path));
    Archive archive;
    QVERIFY(archive.read(m_dir.filePath(written)));
    QVERIFY(archive.document.startsWith("<?xml"));
    // A suffix added to a name that already has one would leave a file such as upper.QDPX.qdpx.
    QVERIFY(!QFile::exists(m_dir.filePath(written + ".qdpx")));
}

void QDPXDialogTest::refusesAFolderInTheWay()
{
    // The export adds the suffix, so "folder" leads to this directory: the export has to fail and
    // leave the directory in place.
    QVERIFY(QDir(m_dir.path()).mkdir("folder.qdpx"));
    QVERIFY(!m_host.appHelper->exportQDPX(m_dir.filePath("folder")));
    QVERIFY(QFileInfo(m_dir.filePath("folder.qdpx")).isDir());
}

// A null path stands for a cancelled chooser, which answers with an empty list. The function
// returns once the chooser has been asked, so the caller waits for the outcome itself. A failed
// check in here leaves only this function, not the test that called it.
void QDPXDialogTest::exportThroughDialog(const QString &path)
{
    m_asked.clear();
    ChooserHook::setAnswerForTesting([this, path](const ChooserHook::Request &request) {
        m_asked.append(request);
        return path.isNull() ? QStringList() : QStringList{path};
    });
    QMetaObject::invokeMethod(m_host.view->rootObject(), "openDialog");
    // Existing is not enough: the click waits for full opacity, so that it does not meet a dialog
    // that is still appearing.
    QTRY_VERIFY(item("exportQDPX") && item("exportQDPX")->opacity() == 1.0);
    QQuickItem *save = item("saveButton");
    QVERIFY(save && save->isVisible());
    QCOMPARE(item("closeButton")->property("text").toString(), QStringLiteral("Cancel"));
    clickCentre(m_host.view, save);
    QTRY_COMPARE(m_asked.size(), 1);
    QCOMPARE(m_asked.first().kind, ChooserHook::Kind::SaveFile);
    QCOMPARE(m_asked.first().caption, QStringLiteral("Save Project as QDPX archive"));
    QCOMPARE(m_asked.first().filter, QStringLiteral("QDPX archives (*.QDPX *qdpx)"));
    QCOMPARE(m_asked.first().folder,
             QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
}

void QDPXDialogTest::dialogExports()
{
    QMetaObject::invokeMethod(m_host.view->rootObject(), "openDialog");
    QTRY_VERIFY(item("exportQDPX") && item("exportQDPX")->opacity() == 1.0);
    QTest::qWait(100);
    saveScreenshot(m_host.view, QStringLiteral("export-qdpx-dialog.png"));
    // The standard's web site opens from the link at the start of the note's last line.
    UrlRecorder recorder;
    // Until the handler is unset, https addresses go to the recorder instead of a browser. The
    // recorder is a local, so the handler has to be unset before the test returns.
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &recorder, "openUrl");
    QQuickItem *note = item("standardNote");
    QVERIFY(note);
    const int lineHeight = QFontMetrics(note->property("font").value<QFont>()).height();
    // The click lands 10 pixels from the left and half a line above the bottom: in a note 60 high
    // with lines of 20, at (10, 50), then mapped to the scene.
    QTest::mouseClick(m_host.view, Qt::LeftButton, Qt::NoModifier,
                      note->mapToScene(QPointF(10, note->height() - lineHeight / 2.0)).toPoint());
    QTRY_COMPARE(recorder.urls, QList<QUrl>{m_host.appHelper->qdaStandardUrl()});
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    // exportThroughDialog() opens the dialog itself, so this one has to be gone first.
    clickCentre(m_host.view, item("closeButton"));
    QTRY_VERIFY(!item("exportQDPX"));

    const QString path = m_dir.filePath(QStringLiteral("dialog.qdpx"));
    exportThroughDialog(path);
    const QString done = QStringLiteral("Exported successfully as %1").arg(path);
    QTRY_COMPARE(item("statusLine")->property("text").toString(), done);
    QCOMPARE(item("statusBar")->property("statusMessage").toString(), done);
    // After a success there is nothing left to save or to cancel, so one button goes and the other
    // changes its text.
    QVERIFY(!item("saveButton")->isVisible());
    QCOMPARE(item("closeButton")->property("text").toString(), QStringLiteral("OK"));
    Archive archive;
    QVERIFY(archive.read(path));
    QTest::qWait(100);
    saveScreenshot(m_host.view, QStringLiteral("export-qdpx-done.png"));
    clickCentre(m_host.view, item("closeButton"));
    QTRY_VERIFY(!item("exportQDPX"));
}

void QDPXDialogTest::dialogReportsFailure()
{
    // A regular file cannot hold other files, so a path below it fails for root too, which a
    // folder without write permission would not ensure.
    QFile regular(m_dir.filePath(QStringLiteral("regular")));
    QVERIFY(regular.open(QIODevice::WriteOnly));
    regular.close();
    exportThroughDialog(regular.fileName() + QStringLiteral("/below.qdpx"));
    const QString failed = QStringLiteral("An error occurred while exporting QDPX structure.");
    QTRY_COMPARE(item("statusLine")->property("text").toString(), failed);
    QCOMPARE(item("statusBar")->property("statusMessage").toString(), failed);
    clickCentre(m_host.view, item("closeButton"));
    QTRY_VERIFY(!item("exportQDPX"));
}

void QDPXDialogTest::cancelledChooserClosesTheDialog()
{
    exportThroughDialog(QString());
    // No button is clicked after the chooser's empty answer: the dialog has to close by itself.
    QTRY_VERIFY(!item("exportQDPX"));
}

QTEST_MAIN(QDPXDialogTest)
#include "tst_qdpxdialog.moc"
