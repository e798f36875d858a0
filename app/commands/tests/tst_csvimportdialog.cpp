// The CSV import dialog on the shared Xvfb, driven by real mouse and key events, with the file
// chooser answered through its test hook and the real undo manager on the real local service.

#include "apphelper.h"
#include "chooserhook.h"
#include "commandfixture.h"
#include "dialoghost.h"
#include "qmlregistration.h"
#include "quickitems.h"
#include "undomanager.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPainter>
#include <QQuickItem>
#include <QQuickView>
#include <QStandardPaths>
#include <QTimer>
#include <QtTest>

// Runs one long scenario through the CSV import dialog. Each stage sets the answer for the file
// chooser, clicks a button in the shown window and waits for the list, the counter or the dialog
// itself to change. The stages build on each other: an empty file, a header without rows, then a
// survey that is first refused and then imported. The host window, its undo manager and the
// temporary directory live for the whole test object, while dialog items are found by name below
// the view's root object. The environment may name a directory for pictures taken on the way.
class CsvImportDialogTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void choosesColumnsRefusesAndImports();

private:
    QQuickItem *item(const QString &name) const
    {
        // Searches from the root again on each call, so a null result means that the item is not
        // there now; the scenario uses this to wait for the dialog to appear and to go.
        return findItem(m_host.view->rootObject(), name);
    }
    // Column indexes start at 0, so row(3) is the fourth column of the file.
    QQuickItem *row(int index) const { return item(QStringLiteral("csvColumn%1").arg(index)); }
    // Picks the entry steps below (or above, when negative) the drop-down's current one.
    void stepDropDown(QQuickItem *box, int steps);
    QString folder() const;
    QString write(const QByteArray &bytes);

    QTemporaryDir m_dir;
    // Numbers the files, so that each write() gets its own path and the dialog is never handed the
    // same name twice.
    int m_files = 0;
    DialogHost m_host;
};

void CsvImportDialogTest::initTestCase()
{
    startDialogSession("tst_csvimportdialog");
    QVERIFY(m_dir.isValid());
    TPJFile *session = TPJFile::instance();
    FileManipulationCommand::setCurrentAuthor(QStringLiteral("ann"));
    QVERIFY(session->dataHelper().connectToServer(false));
    QVERIFY(session->openProject(QJsonObject{{QStringLiteral("name"),
                                              m_dir.filePath(QStringLiteral("csv.tpj"))}},
                                 true, QString(), false, true));
    settle();
    m_host = showDialogHost(QStringLiteral(CSV_IMPORT_HOST), this);
    QVERIFY(m_host.view);
}

void CsvImportDialogTest::cleanupTestCase()
{
    // The answer set by the scenario captures that function's locals by reference, so it must not
    // stay behind once the function has returned.
    ChooserHook::setAnswerForTesting({});
    closeDialogHost(m_host);
}

void CsvImportDialogTest::stepDropDown(QQuickItem *box, int steps)
{
    // A failed check here leaves only this helper; the caller goes on and fails at its own
    // comparison of the box text.
    QVERIFY(box);
    clickCentre(m_host.view, box);
    QTest::qWait(300);
    // Escape closes the list; the box keeps the focus and takes the arrow keys.
    QTest::keyClick(m_host.view, Qt::Key_Escape);
    QTRY_VERIFY(box->hasActiveFocus());
    // The sign gives the direction and the size the number of key presses: 1 sends one Down, -1
    // one Up, 0 none.
    for (int i = 0; i < qAbs(steps); ++i)
        QTest::keyClick(m_host.view, steps > 0 ? Qt::Key_Down : Qt::Key_Up);
}

QString CsvImportDialogTest::folder() const
{
    // An empty result means that no pictures are wanted, and callers test for it before saving.
    const QString path = qEnvironmentVariable("TESSARO_SCREENSHOT_DIR");
    if (!path.isEmpty())
        QDir().mkpath(path);
    return path;
}

QString CsvImportDialogTest::write(const QByteArray &bytes)
{
    const QString path = m_dir.filePath(QStringLiteral("survey%1.csv").arg(++m_files));
    QFile file(path);
    // A short write counts as a failure too. The file object is closed on return, so the bytes are
    // written out before the caller uses the path.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

void CsvImportDialogTest::choosesColumnsRefusesAndImports()
{
    QString chosen;
    QList<ChooserHook::Request> asked;
    // The answer reads chosen at the moment of the request, so assigning a new path before a click
    // is enough to change it. The requests are kept for the checks further down.
    ChooserHook::setAnswerForTesting([&](const ChooserHook::Request &request) {
        asked.append(request);
        return QStringList{chosen};
    });

    QMetaObject::invokeMethod(m_host.view->rootObject(), "openDialog");
    // Existing is not enough: the dialog must also be fully opaque before the clicks start.
    QTRY_VERIFY(item(QStringLiteral("csvImport"))
                && item(QStringLiteral("csvImport"))->opacity() == 1.0);
    QQuickItem *importButton = item(QStringLiteral("importButton"));
    QQuickItem *selectButton = item(QStringLiteral("selectFileButton"));
    QQuickItem *emptyText = item(QStringLiteral("emptyListText"));
    QQuickItem *count = item(QStringLiteral("sourcesCountText"));
    QVERIFY(importButton && selectButton && emptyText && count);
    QVERIFY(emptyText->isVisible());
    QCOMPARE(emptyText->property("text").toString(), QStringLiteral("No imported data to preview."));
    QVERIFY(!importButton->isEnabled());

    // An empty file: nothing to list, and the list says so.
    chosen = write("");
    clickCentre(m_host.view, selectButton);
    // The text differs from the one checked before the click, so this wait cannot pass on the old
    // state.
    QTRY_COMPARE(emptyText->property("text").toString(),
                 QStringLiteral("The selected file did not contain any relevant data."));
    QVERIFY(emptyText->isVisible());
    QVERIFY(!importButton->isEnabled());

    // A header without rows lists its columns; nothing to import.
    chosen = write("Name,Age?\n");
    clickCentre(m_host.view, selectButton);
    QTRY_VERIFY(row(1));
    // One request came from the empty file and one from this file.
    QCOMPARE(asked.size(), 2);
    QCOMPARE(asked.first().kind, ChooserHook::Kind::OpenFile);
    QCOMPARE(asked.first().filter, QStringLiteral("CSV files (*.csv)"));
    QCOMPARE(asked.first().folder,
             QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    // The field shows the file as a URL, not as the plain path that the chooser returned.
    QCOMPARE(item(QStringLiteral("csvFileField"))->property("text").toString(),
             QUrl::fromLocalFile(chosen).toString());
    QCOMPARE(count->property("text").toString(), QStringLiteral("Sources to import: 0"));
    QVERIFY(!importButton->isEnabled());
    QVERIFY(!emptyText->isVisible());

    // The survey: two columns with the same question, a property, a title.
    const QString longName = QStringLiteral("Notes ").repeated(20);
    chosen = write("How old are you?,How old are you?,City,Respondent," + longName.toUtf8()
                   + "\n30,thirty,Rome,Ann,x\n41,forty-one,Oslo,Bob,y\n52,,Rome,Cy,z\n");
    clickCentre(m_host.view, selectButton);
    QTRY_COMPARE(count->property("text").toString(), QStringLiteral("Sources to import: 3"));
    QTRY_VERIFY(row(3));
    QVERIFY(importButton->isEnabled());
    QStringList shown;
    for (int i = 0; i < 4; ++i)
        shown.append(
            findItem(row(i), QStringLiteral("columnName"))->property("text").toString()
            + QLatin1Char('=')
            + findItem(row(i), QStringLiteral("columnTypeBox"))->property("currentText").toString());
    QCOMPARE(shown, (QStringList{"How old are you?=Question", "How old are you?=Question",
                                 "City=Property", "Respondent=Property"}));
    // A name longer than 100 characters is shown cut.
    QTRY_VERIFY(row(4));
    // The first 100 characters are 16 whole repeats (96) and "Note", followed by the mark for the
    // cut.
    QCOMPARE(findItem(row(4), QStringLiteral("columnName"))->property("text").toString(),
             longName.left(100) + QStringLiteral(" [...]"));
    stepDropDown(findItem(row(3), QStringLiteral("columnTypeBox")), 1);
    QTRY_COMPARE(findItem(row(3), QStringLiteral("columnTypeBox"))
                     ->property("currentText")
                     .toString(),
                 QStringLiteral("Title"));
    QTest::qWait(300);
    if (!folder().isEmpty())
        QVERIFY(m_host.view->grabWindow().save(QDir(folder()).filePath("csv-import-dialog.png")));

    // Import refuses the repeated question in a box; the dialog stays, its file fixed.
    QString boxText;
    QTimer poll;
    // The timer must run before the click on Import: a box with its own event loop would keep that
    // click from returning, and only the timer could then read and close it.
    connect(&poll, &QTimer::timeout, this, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        // Stopped first, because the wait below runs the event loop and would let the timer enter
        // this handler again.
        poll.stop();
        boxText = box->text();
        if (!folder().isEmpty()) {
            QTest::qWait(200);
            QImage picture = m_host.view->grabWindow();
            QPainter painter(&picture);
            // The box is a window of its own and missing from the grabbed view, so it is painted
            // into the middle of the picture.
            const QImage boxPicture = box->grab().toImage();
            painter.drawImage((picture.width() - boxPicture.width()) / 2,
                              (picture.height() - boxPicture.height()) / 2, boxPicture);
            painter.end();
            picture.save(QDir(folder()).filePath("csv-import-error.png"));
        }
        box->button(QMessageBox::Ok)->click();
    });
    poll.start(50);
    clickCentre(m_host.view, importButton);
    QTRY_VERIFY(!boxText.isEmpty());
    QCOMPARE(boxText, QStringLiteral("Cannot start import. Please fix the following problem:\n\n"
                                     "One or more identical questions appear multiple times."));
    QVERIFY(item(QStringLiteral("csvImport")));
    QVERIFY(!selectButton->isEnabled());
    // The refused import has left nothing to undo.
    QCOMPARE(m_host.undoManager->count(), 0);

    // The second column ignored, Import stores the three sources and closes the dialog.
    stepDropDown(findItem(row(1), QStringLiteral("columnTypeBox")), -1);
    QTRY_COMPARE(findItem(row(1), QStringLiteral("columnTypeBox"))
                     ->property("currentText")
                     .toString(),
                 QStringLiteral("Ignore"));
    clickCentre(m_host.view, importButton);
    QTRY_VERIFY(!item(QStringLiteral("csvImport")));
    // The whole import is a single undo step, although it stored three sources.
    QCOMPARE(m_host.undoManager->count(), 1);
    settle();
    VERIFY_PROJECT_INVARIANT();
    QStringList titles;
    for (const Source &source : TPJFile::instance()->dataHelper().findAll<Source>())
        titles.append(source.title());
    // The titles come from the Respondent column, which was switched from Property to Title above.
    QCOMPARE(titles, (QStringList{"Ann", "Bob", "Cy"}));
    QCOMPARE(TPJFile::instance()->dataHelper().findAll<Question>().size(), 1);
    QCOMPARE(TPJFile::instance()->dataHelper().findAll<Question>().first().question(),
             QStringLiteral("How old are you?"));
}

QTEST_MAIN(CsvImportDialogTest)
#include "tst_csvimportdialog.moc"
