// The import-source dialog on the shared Xvfb, driven by real mouse and key events, with the real
// controller and undo manager on fresh projects of the real local service; the file chooser is
// answered through the chooser hook.

#include "apphelper.h"
#include "chooserhook.h"
#include "commandfixture.h"
#include "idmanager.h"
#include "modelinstantiator.h"
#include "qmlhost.h"
#include "qmlregistration.h"
#include "undomanager.h"

#include <QBuffer>
#include <QClipboard>
#include <QQuickItem>
#include <QQuickView>
#include <QStyleHints>
#include <QtGui/private/qzipwriter_p.h>
#include <QtTest>

namespace {

// Searches depth first, in the order of the children, and looks inside hidden children and
// children of another name too. An item under a hidden parent counts as hidden itself, so a null
// result means "not there or not shown", which is how the tests check that something is absent.
QQuickItem *findItem(QQuickItem *parent, const QString &name)
{
    for (QQuickItem *child : parent->childItems()) {
        if (child->objectName() == name && child->isVisible())
            return child;
        if (QQuickItem *found = findItem(child, name))
            return found;
    }
    return nullptr;
}

// A word-processor package with one paragraph per text.
QByteArray docx(const QStringList &paragraphs)
{
    // Escaping keeps the XML well-formed: "Since 2019 & before." is written with "&amp;" and must
    // come back from the import with the plain "&".
    QByteArray body;
    for (const QString &paragraph : paragraphs)
        body += "<w:p><w:r><w:t>" + paragraph.toHtmlEscaped().toUtf8() + "</w:t></w:r></w:p>";
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QZipWriter writer(&buffer);
    writer.addFile(QStringLiteral("[Content_Types].xml"),
                   "<?xml version=\"1.0\"?><Types xmlns=\"http://schemas.openxmlformats.org/"
                   "package/2006/content-types\"><Override PartName=\"/word/document.xml\" "
                   "ContentType=\"application/vnd.openxmlformats-officedocument."
                   "wordprocessingml.document.main+xml\"/></Types>");
    writer.addFile(QStringLiteral("word/document.xml"),
                   "<?xml version=\"1.0\"?><w:document xmlns:w=\"http://schemas.openxmlformats."
                   "org/wordprocessingml/2006/main\"><w:body>"
                       + body + "</w:body></w:document>");
    // Closing writes the archive's directory at the end of the buffer. Without it the bytes
    // returned would not be a readable package.
    writer.close();
    return bytes;
}

// Must match the dialog's wording to the letter: the file tests look for it at the end of the
// message, the clipboard test checks that it is missing.
const QString pdfNote = QStringLiteral(
    "When importing PDF files, they must contain text. If no text is found, it may be because the "
    "PDF contained scanned images only.");

} // namespace

// The tests run in the order of their declaration and share one session, one undo stack and one
// view. Each test opens the dialog itself and cleanup() closes it again. Two of them depend on
// their place: the first counts the undo steps from zero, and the last switches the session to a
// project without markers.
class TestImportDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void cleanupTestCase();
    void docxPreviewsItsPairsAndImportsOneSource();
    void refreshAfterAMarkerChange();
    void pdfWithoutTextShowsTheNote();
    void clipboard();
    void singleQuestionMode();

private:
    void open(int mode);
    QQuickItem *item(const QString &name) const;
    void click(QQuickItem *target);
    void replaceText(QQuickItem *field, const QString &text);
    void chooseFile(const QString &path);
    QString errorText() const;
    QStringList sourceTitles() const;
    void saveScreenshot(const QString &name);
    QString write(const QString &name, const QByteArray &bytes);

    // Holds the projects and the import files; the directory is removed together with this object.
    QTemporaryDir m_dir;
    int m_project = 0;
    ModelInstantiator m_instantiator;
    UndoManager *m_undoManager = nullptr;
    AppHelper *m_appHelper = nullptr;
    QQuickView *m_view = nullptr;
    // Grows with every chooser request in every test, so a test that counts requests clears it
    // first.
    QList<ChooserHook::Request> m_requests;
};

// The QML types are registered before the host is loaded, as its QML could not resolve them
// otherwise. A failed QVERIFY leaves the function, so the root object is touched only once the
// view is known to exist.
void TestImportDialog::initTestCase()
{
    QCoreApplication::setOrganizationName(QStringLiteral("TessaroTests"));
    QCoreApplication::setApplicationName(QStringLiteral("tst_importdialog"));
    registerQmlTypes();
    registerModelMetaTypes();
    QVERIFY(m_dir.isValid());
    TPJFile *session = TPJFile::instance();
    session->init();
    m_undoManager = new UndoManager(session, this);
    m_appHelper = new AppHelper(m_undoManager, session, this);
    FileManipulationCommand::setCurrentAuthor(QStringLiteral("ann"));
    QVERIFY(openFreshProject(m_dir, QStringLiteral("structured.tpj"), 2, 1, true));
    // The view receives plain pointers to these objects, so each of them has to outlive it.
    m_view = showQmlHost(QStringLiteral(IMPORT_HOST), {{"tpjFile", session},
                                                       {"appHelper", m_appHelper},
                                                       {"undoManager", m_undoManager},
                                                       {"instantiator", &m_instantiator},
                                                       {"idManager", IdManager::instance()}});
    QVERIFY(m_view);
    QMetaObject::invokeMethod(m_view->rootObject(), "setCanMutate", Q_ARG(QVariant, true));
}

// Runs after each test, also after a failed one, so that the next test starts with a closed
// dialog. After an import the dialog is gone already, no Cancel button is found and the click is
// skipped. The chooser's answer is reset because it would otherwise keep returning the last test's
// path.
void TestImportDialog::cleanup()
{
    ChooserHook::setAnswerForTesting({});
    if (QQuickItem *cancel = item(QStringLiteral("cancelButton")))
        click(cancel);
    QTRY_VERIFY(!item(QStringLiteral("importSourceDialog")));
    settle();
}

void TestImportDialog::cleanupTestCase()
{
    // The view goes first, while the session and the other objects handed to its QML still exist;
    // the members of this class are destroyed only later.
    delete m_view;
    TPJFile::instance()->closeAndReset();
}

// The tests pass 1 to import from a file and 2 to import from the clipboard. The dialog counts as
// open only at full opacity, so clicks do not land while it is fading in.
void TestImportDialog::open(int mode)
{
    QMetaObject::invokeMethod(m_view->rootObject(), "openDialog", Q_ARG(QVariant, mode));
    QTRY_VERIFY(item(QStringLiteral("importSourceDialog"))
                && item(QStringLiteral("importDialogBase"))->opacity() == 1.0);
    // Waits out the double-click interval, so that the next click is not joined with an earlier
    // one: with an interval of 400 ms this takes 450 ms.
    QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 50);
}

QQuickItem *TestImportDialog::item(const QString &name) const
{
    return findItem(m_view->rootObject(), name);
}

// Clicks the middle of the item, translated from its own coordinates to those of the window: an
// item of 80 by 30 is hit at its local point (40, 15). With a null target the check marks the test
// as failed but leaves only this function; the calling test goes on.
void TestImportDialog::click(QQuickItem *target)
{
    QVERIFY(target);
    const QPoint centre
        = target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint();
    QTest::mouseClick(m_view, Qt::LeftButton, Qt::NoModifier, centre);
    QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 20);
}

// Edits as a user would: the click gives the field the focus, Ctrl+A and Delete empty it, and the
// final Tab moves the focus away, which ends the editing. The dialog reacts to that end, for
// example by clearing a blank marker.
void TestImportDialog::replaceText(QQuickItem *field, const QString &text)
{
    click(field);
    QTest::keyClick(m_view, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(m_view, Qt::Key_Delete);
    // Keys are sent as Latin-1 characters, so the text must stay within that range; toLatin1()
    // gives 0 for anything beyond it.
    for (const QChar character : text)
        QTest::keyClick(m_view, character.toLatin1());
    QTest::keyClick(m_view, Qt::Key_Tab);
}

// Clicks "Select File", the chooser answering with the path.
void TestImportDialog::chooseFile(const QString &path)
{
    // The path is captured by value because the answer stays installed after this function
    // returns, until the next call or cleanup() replaces it.
    ChooserHook::setAnswerForTesting([this, path](const ChooserHook::Request &request) {
        m_requests.append(request);
        return QStringList{path};
    });
    click(item(QStringLiteral("selectFileButton")));
}

// Gives an empty string while no error label is shown, so the tests can poll it with QTRY_VERIFY
// before the message has appeared.
QString TestImportDialog::errorText() const
{
    QQuickItem *label = item(QStringLiteral("errorLabel"));
    return label ? label->property("text").toString() : QString();
}

// Sorted, so the result does not depend on the order of the model.
QStringList TestImportDialog::sourceTitles() const
{
    QStringList titles;
    for (const Source &source : TPJFile::instance()->getSourceModel()->items())
        titles.append(source.title());
    titles.sort();
    return titles;
}

void TestImportDialog::saveScreenshot(const QString &name)
{
    // Screenshots are optional: without the variable nothing is saved and the test is not
    // affected.
    const QString folder = qEnvironmentVariable("TESSARO_SCREENSHOT_DIR");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    QVERIFY(m_view->grabWindow().save(QDir(folder).filePath(name)));
}

// An existing file of that name is overwritten. The file is closed when the function returns, so
// the dialog finds all of the bytes. A failure ends the whole test program, as no test could go on
// without its input; empty input passes, since 0 bytes written equal a size of 0.
QString TestImportDialog::write(const QString &name, const QByteArray &bytes)
{
    const QString path = m_dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

// A DOCX file chosen through "Select File" previews its pairs under the file's name; a click on
// a question shows its answer; Import stores one source with those answers.
void TestImportDialog::docxPreviewsItsPairsAndImportsOneSource()
{
    // Four paragraphs make two pairs, each marker opening a paragraph of its own.
    const QString path = write(QStringLiteral("garden interview.docx"),
                               docx({"Question: Where do you garden?", "Answer: Behind the house.",
                                     "Question: Since when?", "Answer: Since 2019 & before."}));
    open(1);
    QCOMPARE(errorText(), QStringLiteral("No imported data to preview."));
    // The suggested title uses the number after the highest source id: with 4 as the highest it is
    // "Source 5".
    QCOMPARE(item(QStringLiteral("titleField"))->property("text").toString(),
             QStringLiteral("Source %1").arg(IdManager::instance()->maxSourceId() + 1));
    QVERIFY(item(QStringLiteral("questionMarkerField")));
    m_requests.clear();
    chooseFile(path);
    QCOMPARE(m_requests.size(), 1);
    QCOMPARE(m_requests.first().kind, ChooserHook::Kind::OpenFile);
    QCOMPARE(m_requests.first().filter, QStringLiteral("Text files (*.txt *.rtf *.docx *.pdf)"));
    QCOMPARE(item(QStringLiteral("fileField"))->property("text").toString(),
             QUrl::fromLocalFile(path).toString());
    // Choosing a file replaces the numbered title by the file's name without its extension.
    QCOMPARE(item(QStringLiteral("titleField"))->property("text").toString(),
             QStringLiteral("garden interview"));
    QTRY_COMPARE(item(QStringLiteral("previewList"))->property("count").toInt(), 2);
    QVERIFY(!item(QStringLiteral("errorLabel")));
    // The preview items count from 0, so this is the second pair; its text no longer contains the
    // marker.
    QCOMPARE(item(QStringLiteral("previewQuestion1"))->property("text").toString(),
             QStringLiteral("Since when?"));
    QVERIFY(!item(QStringLiteral("previewAnswer1")));
    click(item(QStringLiteral("previewQuestion1")));
    QTRY_VERIFY(item(QStringLiteral("previewAnswer1")));
    QCOMPARE(item(QStringLiteral("previewAnswer1"))->property("text").toString(),
             QStringLiteral("Since 2019 & before."));
    saveScreenshot(QStringLiteral("import-source-preview.png"));

    // The titles are taken before the import, so that the check below holds whatever sources the
    // fresh project brings along.
    const QStringList before = sourceTitles();
    click(item(QStringLiteral("importButton")));
    QTRY_VERIFY(!item(QStringLiteral("importSourceDialog")));
    settle();
    // The dialog closes before the new source is sure to be in the model, hence the repeated
    // check.
    QTRY_COMPARE(sourceTitles().size(), before.size() + 1);
    QVERIFY(sourceTitles().contains(QStringLiteral("garden interview")));
    // The import is a single undo step. The count is exact because no earlier test has put a
    // command on the shared stack.
    QCOMPARE(m_undoManager->count(), 1);
}

// Markers that the file does not hold leave the list empty with the structured file message;
// after new markers, Refresh reads the file again.
void TestImportDialog::refreshAfterAMarkerChange()
{
    // The dialog starts with the markers "Question:" and "Answer:", and the short forms in this
    // file match neither.
    const QString path = write(QStringLiteral("short markers.txt"),
                               "Q: First? A: Yes. Q: Second? A: No.");
    open(1);
    chooseFile(path);
    QTRY_VERIFY(item(QStringLiteral("errorLabel")));
    QVERIFY(errorText().startsWith(QStringLiteral(
        "The selected file did not contain any questions with answers for the given markers.")));
    QVERIFY(errorText().endsWith(QStringLiteral("<br><br>") + pdfNote));
    QCOMPARE(item(QStringLiteral("previewList"))->property("count").toInt(), 0);
    saveScreenshot(QStringLiteral("import-source-empty.png"));

    // A title typed by the user has to survive Refresh; only this makes the later check differ
    // from the title taken from the file name.
    replaceText(item(QStringLiteral("titleField")), QStringLiteral("Kept title"));
    replaceText(item(QStringLiteral("questionMarkerField")), QStringLiteral("Q:"));
    replaceText(item(QStringLiteral("answerMarkerField")), QStringLiteral("A:"));
    click(item(QStringLiteral("refreshButton")));
    // Both pairs stand on one line, so it is the markers that separate them, not line breaks.
    QTRY_COMPARE(item(QStringLiteral("previewList"))->property("count").toInt(), 2);
    QCOMPARE(item(QStringLiteral("previewQuestion0"))->property("text").toString(),
             QStringLiteral("First?"));
    QCOMPARE(item(QStringLiteral("titleField"))->property("text").toString(),
             QStringLiteral("Kept title"));
    // A marker of blanks alone is cleared when editing ends.
    replaceText(item(QStringLiteral("answerMarkerField")), QStringLiteral("   "));
    // The Tab sent by replaceText() has ended the editing, so the three blanks are already gone.
    QCOMPARE(item(QStringLiteral("answerMarkerField"))->property("text").toString(), QString());
}

// A PDF that yields no text: the file message with the PDF note.
void TestImportDialog::pdfWithoutTextShowsTheNote()
{
    // The bytes have a PDF header but no pages, so there is no text to extract.
    const QString path = write(QStringLiteral("scanned.pdf"), "%PDF-1.4 no text layer");
    open(1);
    chooseFile(path);
    QTRY_VERIFY(item(QStringLiteral("errorLabel")));
    // Polled again although the label is visible, as its text may still change after it first
    // appears.
    QTRY_VERIFY(errorText().endsWith(pdfNote));
    // The panel has to be usable after the failed read, so that another file can be chosen.
    QVERIFY(item(QStringLiteral("importPanel"))->isEnabled());
}

// From the clipboard: no file row, the preview runs at once and Refresh reads the clipboard
// anew; the import keeps the numbered title.
void TestImportDialog::clipboard()
{
    // Filled before the dialog opens, because opening it already reads the clipboard.
    QGuiApplication::clipboard()->setText(QStringLiteral("nothing marked"));
    open(2);
    QVERIFY(!item(QStringLiteral("fileField")));
    QVERIFY(!item(QStringLiteral("selectFileButton")));
    QTRY_VERIFY(errorText().startsWith(
        QStringLiteral("The data in the clipboard did not contain any questions with answers")));
    QVERIFY(!errorText().contains(pdfNote));
    QGuiApplication::clipboard()->setText(
        QStringLiteral("Question: Copied? Answer: From the clipboard."));
    click(item(QStringLiteral("refreshButton")));
    QTRY_COMPARE(item(QStringLiteral("previewList"))->property("count").toInt(), 1);
    // Kept now, since the field disappears with the dialog and the title is needed after the
    // import.
    const QString title = item(QStringLiteral("titleField"))->property("text").toString();
    QCOMPARE(title, QStringLiteral("Source %1").arg(IdManager::instance()->maxSourceId() + 1));
    click(item(QStringLiteral("importButton")));
    QTRY_VERIFY(!item(QStringLiteral("importSourceDialog")));
    settle();
    QTRY_VERIFY(sourceTitles().contains(title));
}

// Free flow: no markers; a text file is one pair whose answer is the whole text.
void TestImportDialog::singleQuestionMode()
{
    // The last argument is what differs in kind from the project of initTestCase(): false gives a
    // project without question markers. The session stays in this project afterwards.
    QVERIFY(openFreshProject(m_dir, QStringLiteral("free.tpj"), 1, 1, false));
    QVERIFY(TPJFile::instance()->singleQuestionMode());
    const QString path = write(QStringLiteral("notes.txt"), "Only one text\nin two lines.");
    open(1);
    QVERIFY(!item(QStringLiteral("questionMarkerField")));
    QVERIFY(!item(QStringLiteral("answerMarkerField")));
    chooseFile(write(QStringLiteral("empty.txt"), ""));
    QTRY_VERIFY(errorText().startsWith(
        QStringLiteral("The selected file did not contain any text.<br><br>")));
    // A long answer shows its first 2000 characters.
    chooseFile(write(QStringLiteral("long.txt"), QByteArray(1990, 'a') + QByteArray(20, 'b')));
    QTRY_COMPARE(item(QStringLiteral("previewList"))->property("count").toInt(), 1);
    click(item(QStringLiteral("previewQuestion0")));
    QTRY_VERIFY(item(QStringLiteral("previewAnswer0")));
    // The text has 1990 + 20 = 2010 characters, so the cut at 2000 leaves all of the "a" and ten
    // of the "b". The mixed letters show that the cut is at the right place.
    QCOMPARE(item(QStringLiteral("previewAnswer0"))->property("text").toString(),
             QString(1990, 'a') + QString(10, 'b') + QStringLiteral(" [...]"));
    chooseFile(path);
    QTRY_COMPARE(item(QStringLiteral("previewQuestion0"))->property("text").toString(),
                 QStringLiteral("Only one text\nin two lines."));
    // An answer opened for the previous file may still be open, and another click would close it.
    // The question is therefore clicked only when the answer is not shown.
    if (!item(QStringLiteral("previewAnswer0")))
        click(item(QStringLiteral("previewQuestion0")));
    QTRY_COMPARE(item(QStringLiteral("previewAnswer0"))->property("text").toString(),
                 QStringLiteral("Only one text\nin two lines."));
    const QStringList before = sourceTitles();
    click(item(QStringLiteral("importButton")));
    QTRY_VERIFY(!item(QStringLiteral("importSourceDialog")));
    settle();
    QTRY_COMPARE(sourceTitles().size(), before.size() + 1);
    QVERIFY(sourceTitles().contains(QStringLiteral("notes")));
}

// The clipboard, the style hints and the view need a GUI application, which this macro creates.
// The moc output is included below because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestImportDialog)
#include "tst_importdialog.moc"
