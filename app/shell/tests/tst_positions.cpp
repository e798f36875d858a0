// One text, one set of positions: a source made by each import road is shown in the real main
// window on the shared Xvfb, words are selected in its text item by their place in what it shows
// and coded through the undo manager, and every output reads the same words back: the highlights
// model, a search of coded text, the query screen's passage, the report's data file, the CSV
// export, the Word export (its comment ranges read with python3-docx), the REFI-QDA export (its
// text file at the exported code-point positions), that export imported again, and the project
// merged with another into a new one. All roads share one project, made from a REFI-QDA archive,
// and each output is written once.

#include "apphelper.h"
#include "dataaccess.h"
#include "filemanipulationcommand.h"
#include "helper.h"
#include "mainwindowhost.h"
#include "modelinstantiator.h"
#include "ownsettings.h"
#include "project.h"
#include "projectcheck.h"
#include "projectmerger.h"
#include "qmlregistration.h"
#include "quickitems.h"
#include "tessarotextedit.h"
#include "testproject.h"
#include "tpjfile.h"
#include "transposedcsvimportmodel.h"
#include "undomanager.h"
#include "urlrecorder.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlExpression>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSettings>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>

#include <memory>

namespace {

// One fixed interpreter for all scripts. Two of them import docx, so python-docx must be installed
// for this one.
const QString Python = QStringLiteral("/usr/bin/python3");

// One import road: the title of the source it makes and the words coded in it.
struct Road
{
    // The name labels the test row and the failure messages. The title is the key under which the
    // coding and the exported passages are filed, so no two roads may share one. For an imported
    // file it is the file name without its ending: utf8-crlf.txt becomes utf8-crlf.
    const char *name;
    QString title;
    QString words;
};

// The words must stand in the text that the road produces, and their first occurrence is the one
// coded. Several are picked for what could shift a position: "last words\n" ends in a line break,
// and "coded U+1F600 part" is 12 code points but 13 UTF-16 units.
const QList<Road> &roads()
{
    static const QList<Road> list{
        {"txt UTF-8, CRLF, accents, emoji", "utf8-crlf", "community matters most"},
        {"txt UTF-8 with byte-order mark", "utf8-bom", "Coded words"},
        {"txt UTF-16 LE with byte-order mark", "utf16-le", "coded \U0001F600 part"},
        {"txt UTF-16 BE with byte-order mark", "utf16-be", "big end"},
        {"txt Latin-1", "latin1", QString::fromUtf8("café au lait")},
        {"txt one line break first", "one-break", "first words"},
        {"txt two line breaks first, one last", "two-breaks", "last words\n"},
        {"DOCX by python-docx", "docx", "community matters most"},
        {"RTF", "rtf", QString::fromUtf8("Café and € coded")},
        {"PDF", "pdf", "gardener about roses"},
        {"pasted text", "Pasted", "<laughter> & notes"},
        {"CSV cell", "CSV cell", "<tag> & a comma"},
        {"REFI-QDA archive", "Archive", "Interview transcript"},
        {"answer editor edit", "edited", "Typed <in> & kept."},
        {"new blank source typed in", "Typed", "words to code"},
    };
    return list;
}

// Writes the byte-order mark and then each UTF-16 unit as two bytes. The letter L, 0x004C, becomes
// 4C 00 in little endian and 00 4C in big endian. A character beyond 0xFFFF is two units in the
// string already, so U+1F600 gives D83D and DE00 in that order, each with its own bytes swapped as
// needed.
QByteArray utf16(const QString &text, bool littleEndian)
{
    QByteArray bytes = littleEndian ? QByteArray("\xff\xfe") : QByteArray("\xfe\xff");
    for (const QChar c : text) {
        const char low = char(c.unicode() & 0xff);
        const char high = char(c.unicode() >> 8);
        bytes.append(littleEndian ? low : high).append(littleEndian ? high : low);
    }
    return bytes;
}

// A short write counts as a failure too. An existing file is replaced, and the folder must exist
// already.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A file that can't be opened and an empty one both give an empty array, so callers notice a
// missing file by what fails to turn up in it.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Runs a Python script with the arguments; false when it fails. Its standard output goes to
// output.
bool runPython(const QString &script, const QStringList &arguments, QByteArray *output = nullptr)
{
    QProcess python;
    // The script is passed as text with -c, so the arguments start at sys.argv[1].
    python.start(Python, QStringList{QStringLiteral("-c"), script} + arguments);
    // Covers a program that does not start, one that runs for more than a minute, a crash and a
    // non-zero exit. The exit status is tested before the code because the code means nothing
    // after a crash.
    if (!python.waitForFinished(60000) || python.exitStatus() != QProcess::NormalExit
        || python.exitCode() != 0) {
        qWarning() << python.readAllStandardError();
        return false;
    }
    // A caller that wants only success or failure passes no array.
    if (output)
        *output = python.readAllStandardOutput();
    return true;
}

// The objects of a JSON value, at any depth, that carry the key.
void objectsWith(const QJsonValue &value, const QString &key, QList<QJsonObject> &found)
{
    if (value.isArray()) {
        for (const QJsonValue &item : value.toArray())
            objectsWith(item, key, found);
    } else if (value.isObject()) {
        const QJsonObject object = value.toObject();
        // A match does not end the descent: the object's values are searched as well, so an object
        // nested in a match is found too, after its parent.
        if (object.contains(key))
            found.append(object);
        for (const QJsonValue &item : object)
            objectsWith(item, key, found);
    }
}

} // namespace

// The slots build on each other and run in the order declared. initTestCase() makes one project
// with a source for each road, codeEachRoad() codes the words and keeps each coding in m_codings,
// and the first row of outputsReadTheCodedWords() writes all outputs before any row compares. An
// output row run alone has no coding to look up and fails. Ids link a coding to the Word, report
// and CSV outputs; the exported, reimported and merged passages are looked up by source title.
class PositionsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void codeEachRoad_data();
    void codeEachRoad();
    void outputsReadTheCodedWords_data();
    void outputsReadTheCodedWords();

private:
    QQuickItem *item(const QString &name) const;
    QVariant evaluate(const QString &script) const;
    void click(const QString &name);
    void clickAt(QQuickItem *text, int position);
    // The stored answer of the source to the project's one question.
    QuestionAnswer answerOf(int sourceId) const;
    int sourceId(const QString &title) const;
    // Writes the REFI-QDA archive of the first road and makes the project from it.
    void makeProjectFromArchive();
    // Makes the source of every other road.
    void importFiles();
    void pasteAndImportCsv();
    void typeInTheEditor(int sourceId, int position, const QString &typed);
    // The text item of the question panel that shows the source.
    TessaroTextEdit *shownText(int sourceId);
    // Writes every output once and reads, for each coding or source, what it shows.
    void writeOutputs();
    // The coded passages of each source of the stored project, as a text item shows its text.
    static QHash<QString, QStringList> codedPassages(const QJsonObject &info);

    // Declared first and so destroyed last, after the objects that work with files in it.
    QTemporaryDir m_dir;
    // The shared instance, not owned by the test. cleanupTestCase() closes it.
    TPJFile *m_file = TPJFile::instance();
    // The controller is given a plain pointer to this undo manager. The order of the two members
    // makes the controller go first.
    std::unique_ptr<UndoManager> m_undoManager;
    std::unique_ptr<AppHelper> m_controller;
    ModelInstantiator m_instantiator;
    ProjectMerger m_merger;
    // Takes the file addresses that would otherwise be opened on the desktop.
    UrlRecorder m_opened;
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QQuickWindow> m_window;
    int m_motifId = -1;
    int m_questionId = -1;
    // Per road title: the coding made of its words.
    QHash<QString, Highlight> m_codings;
    // The first flag stops a second attempt at writing, the second tells the later rows whether
    // the one attempt got to its end.
    bool m_outputsWritten = false;
    bool m_outputsFailed = false;
    // Per coding id: the words that each output shows of it.
    QHash<int, QString> m_docxComments, m_reportQuotes, m_csvQuotes;
    // Per source title: the coded passages of the REFI-QDA export, of its import and of the
    // merged project.
    QHash<QString, QStringList> m_exported, m_reimported, m_merged;
    // The description of the shared project, kept so that the merger can be given the same project
    // as its master.
    QJsonObject m_project;
};

void PositionsTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // The main window writes the per-user settings: the test's own, or no run.
    requireOwnSettingsFromEnvironment();
    // Written only after the check above has made sure that these are the test's own settings.
    QSettings().setValue(QStringLiteral("showFirstTimeIntro"), false);
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &m_opened, "openUrl");
    // An empty viewer, so that the report written later opens no page.
    AppHelper::setReportViewer([](const QString &, const QString &) {});
    registerQmlTypes();
    registerModelMetaTypes();
    m_file->init();
    FileManipulationCommand::setCurrentAuthor(QStringLiteral("ann"));
    // The order follows the pointers: the controller takes the undo manager, and the window takes
    // the engine and all five context objects.
    m_undoManager = std::make_unique<UndoManager>(m_file);
    m_controller = std::make_unique<AppHelper>(m_undoManager.get(), m_file);
    m_engine = std::make_unique<QQmlEngine>();
    m_window = showMainWindow(*m_engine, {m_file, m_controller.get(), m_undoManager.get(),
                                          &m_instantiator, &m_merger});
    QVERIFY(m_window);

    // A failed check in one of these functions returns from that function only, so the loop looks
    // at the test's state after each. The archive comes first because it makes the project into
    // which the other two import.
    for (void (PositionsTest::*road)() :
         {&PositionsTest::makeProjectFromArchive, &PositionsTest::importFiles,
          &PositionsTest::pasteAndImportCsv}) {
        (this->*road)();
        if (QTest::currentTestFailed())
            return;
    }

    // The answer editor: words typed into a source's text, and into a new blank source.
    const int edited = sourceId(QStringLiteral("edited"));
    QVERIFY(edited > 0);
    // The position is the length of the first sentence with its space, 19. The typed words
    // therefore land between the two sentences: "Start of the text. Typed <in> & kept. End of the
    // text."
    typeInTheEditor(edited, QStringLiteral("Start of the text. ").size(),
                    QStringLiteral("Typed <in> & kept. "));
    if (QTest::currentTestFailed())
        return;
    Source blank = m_instantiator.source();
    blank.setTitle(QStringLiteral("Typed"));
    m_undoManager->addSource(blank);
    QTRY_VERIFY(sourceId(QStringLiteral("Typed")) > 0);
    // The editor is opened by answer id, and the blank source's answer can arrive after the source
    // itself.
    QTRY_VERIFY(answerOf(sourceId(QStringLiteral("Typed"))).answerId() > 0);
    typeInTheEditor(sourceId(QStringLiteral("Typed")), 0,
                    QStringLiteral("Typed from scratch, words to code."));
    settle();
    // A road whose source is missing is named here, once, and does not surface later as a coding
    // that can't be found.
    for (const Road &road : roads())
        QVERIFY2(sourceId(road.title) > 0, road.name);
}

// The handler is taken off first because it points to a member of this object. The project is
// closed while the window still exists, and the window goes before the engine that runs its QML.
void PositionsTest::cleanupTestCase()
{
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    m_file->closeAndReset();
    m_window.reset();
    m_engine.reset();
}

// Finds shown items only, so a null result also means "hidden". The waits for the start page and
// the editor dialog to go away rely on that.
QQuickItem *PositionsTest::item(const QString &name) const
{
    return findShownItem(m_window->contentItem(), name);
}

// Runs the script in the window's own context, where CentralManager is known. A script that throws
// yields an invalid value and no test failure, so callers wait for the effect they want.
QVariant PositionsTest::evaluate(const QString &script) const
{
    QQmlExpression expression(qmlContext(m_window.get()), m_window.get(), script);
    return expression.evaluate();
}

void PositionsTest::click(const QString &name)
{
    QQuickItem *target = item(name);
    QVERIFY2(target, qPrintable(name));
    clickCentre(m_window.get(), target);
}

// Clicks where the text cursor would stand at this position. The point is half-way down the line
// and one pixel to the right, so that the nearest cursor place is this one and not the one before.
// The text must be laid out already.
void PositionsTest::clickAt(QQuickItem *text, int position)
{
    QRectF rectangle;
    QMetaObject::invokeMethod(text, "positionToRectangle", Q_RETURN_ARG(QRectF, rectangle),
                              Q_ARG(int, position));
    const QPointF point = text->mapToScene(rectangle.center() + QPointF(1, 0));
    QTest::mouseClick(m_window.get(), Qt::LeftButton, Qt::NoModifier, point.toPoint());
}

// The first answer of the source is enough because the project has a single question. Without a
// match the result is a default answer, which initTestCase() tells from a stored one by its id.
QuestionAnswer PositionsTest::answerOf(int sourceId) const
{
    for (const QuestionAnswer &answer : m_file->dataHelper().findAll<QuestionAnswer>()) {
        if (answer.sourceId() == sourceId)
            return answer;
    }
    return QuestionAnswer();
}

// Returns -1 when no source has the title, and callers test for an id above 0. Of two equal titles
// the first would win.
int PositionsTest::sourceId(const QString &title) const
{
    for (const Source &source : m_file->getSourceModel()->items()) {
        if (source.title() == title)
            return source.sourceId();
    }
    return -1;
}

void PositionsTest::makeProjectFromArchive()
{
    // The archive's own coding of "Final word" comes in whole although the text starts with a
    // line break.
    const QByteArray document
        = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
          "<Project xmlns=\"urn:QDA-XML:project:1.0\" name=\"positions\">\n"
          "<Users><User guid=\"aaaaaaaa-0000-4000-8000-000000000001\" name=\"ann\"/></Users>\n"
          "<CodeBook><Codes><Code guid=\"cccccccc-0000-4000-8000-000000000001\" name=\"Theme\""
          " isCodable=\"true\" color=\"#e8a33d\"/></Codes></CodeBook>\n"
          "<Sources><TextSource guid=\"bbbbbbbb-0000-4000-8000-000000000001\" name=\"Archive\""
          " modifyingUser=\"aaaaaaaa-0000-4000-8000-000000000001\""
          " plainTextPath=\"internal://a.txt\">"
          "<PlainTextSelection guid=\"ffffffff-0000-4000-8000-000000000001\" startPosition=\"23\""
          " endPosition=\"33\"><Coding guid=\"ffffffff-0000-4000-8000-000000000002\">"
          "<CodeRef targetGUID=\"cccccccc-0000-4000-8000-000000000001\"/></Coding>"
          "</PlainTextSelection></TextSource></Sources>\n"
          "</Project>\n";
    const QString folder = m_dir.filePath(QStringLiteral("archive"));
    QVERIFY(QDir().mkpath(folder + QStringLiteral("/sources")));
    QVERIFY(writeFile(folder + QStringLiteral("/project.qde"), document));
    // Position 0 is the line break, "Interview" takes 1 to 9, "transcript." 11 to 21, and "Final
    // word" starts at 23. Its ten characters end before 33, which are the two positions given in
    // the document above. Dropping the line break on import would move the coding by one.
    QVERIFY(
        writeFile(folder + QStringLiteral("/sources/a.txt"), "\nInterview transcript. Final word"));
    const QString archive = m_dir.filePath(QStringLiteral("positions.qdpx"));
    // make_archive() adds .zip to the name it is given. The five characters of .qdpx are therefore
    // cut off first, and the finished file is renamed below.
    QVERIFY(runPython(QStringLiteral("import shutil, sys\n"
                                     "shutil.make_archive(sys.argv[1], 'zip', sys.argv[2])\n"),
                      {archive.chopped(5), folder}));
    QVERIFY(QFile::rename(archive.chopped(5) + QStringLiteral(".zip"), archive));

    const QJsonObject info{{"name", m_dir.filePath(QStringLiteral("positions.tpj"))}};
    m_project = info;
    const QVariantMap imported = m_controller->importQDPX(archive, info, QStringLiteral("ann"), 700,
                                                          525);
    QVERIFY2(imported.value(QStringLiteral("status")).toBool(),
             qPrintable(imported.value(QStringLiteral("message")).toString()));
    // The import has written the project file; it becomes the session's project only here.
    QVERIFY2(m_file->openProject(info, false, QString(), true, true),
             qPrintable(m_file->getLastOpenError()));
    QTRY_VERIFY_WITH_TIMEOUT(!item(QStringLiteral("open")), 20000);
    // Drops whatever opening the project has put on the stack, so that the edits below start from
    // an empty one.
    m_undoManager->clearStack();
    settle();
    QCOMPARE(m_file->dataHelper().findAll<Motif>().size(), 1);
    // The archive's one code has become the project's one motif, which all the codings made below
    // use.
    m_motifId = m_file->dataHelper().findAll<Motif>().first().motifId();
    m_questionId = m_file->dataHelper().findAll<Question>().first().questionId();
    QTRY_VERIFY(sourceId(QStringLiteral("Archive")) > 0);
    const QuestionAnswer archived = answerOf(sourceId(QStringLiteral("Archive")));
    const QList<Highlight> codings = m_file->highlights(archived.sourceId(), m_questionId);
    // This also guards the calls of first() below, which need an entry.
    QCOMPARE(codings.size(), 1);
    QCOMPARE(archived.textAnswer().mid(codings.first().start(), codings.first().length()),
             QStringLiteral("Final word"));
}

void PositionsTest::importFiles()
{
    const QString folder = m_dir.filePath(QStringLiteral("files"));
    QVERIFY(QDir().mkpath(folder));
    const QList<QPair<QString, QByteArray>> files{
        {"utf8-crlf.txt", QString::fromUtf8("Première ligne \U0001F600 ici.\r\nDeuxième: the "
                                            "participant said community matters most.\r\n")
                              .toUtf8()},
        {"utf8-bom.txt", "\xef\xbb\xbf"
                         "Begins with a mark. Coded words here."},
        {"utf16-le.txt", utf16(QStringLiteral("Little endian, coded \U0001F600 part."), true)},
        {"utf16-be.txt", utf16(QStringLiteral("The big end first."), false)},
        {"latin1.txt", "Gr\xfc\xdf"
                       "e, caf\xe9 au lait."},
        {"one-break.txt", "\nAfter one break, first words"},
        {"two-breaks.txt", "\n\nAfter two breaks, last words\n"},
        {"rtf.rtf", "{\\rtf1\\ansi\\ansicpg1252 {\\b Bold start.}\\par Caf\\'e9 and \\u8364? coded"
                    " here.\\par}"},
        {"edited.txt", "Start of the text. End of the text."},
    };
    QList<QUrl> urls;
    for (const auto &file : files) {
        QVERIFY(writeFile(folder + QLatin1Char('/') + file.first, file.second));
        urls.append(QUrl::fromLocalFile(folder + QLatin1Char('/') + file.first));
    }

    // A DOCX made by another program: a bold first paragraph, a second one with a line break.
    const QString docx = folder + QStringLiteral("/docx.docx");
    // The bold run covers the first paragraph, so the words coded there are formatted, and the
    // break inside the second paragraph is a line break and not a new paragraph.
    QVERIFY(
        runPython(QStringLiteral("import sys, docx\n"
                                 "from docx.enum.text import WD_BREAK\n"
                                 "d = docx.Document()\n"
                                 "d.add_paragraph().add_run('First paragraph: the participant said "
                                 "community matters most and smiled.').bold = True\n"
                                 "p = d.add_paragraph('Second paragraph,')\n"
                                 "p.add_run().add_break(WD_BREAK.LINE)\n"
                                 "p.add_run('after the break.')\n"
                                 "d.save(sys.argv[1])\n"),
                  {docx}));
    urls.append(QUrl::fromLocalFile(docx));

    const QString pdf = folder + QStringLiteral("/pdf.pdf");
    {
        // The block makes the painter and then the writer end here, which completes the file
        // before it is imported. The painter is declared second so that it goes first.
        QPdfWriter writer(pdf);
        QPainter painter(&writer);
        painter.setFont(QFont(QStringLiteral("Lato"), 14));
        painter.drawText(QPointF(200, 400), QStringLiteral("Interview with a gardener about roses"));
    }
    urls.append(QUrl::fromLocalFile(pdf));
    // All files go in with one call, which returns how many became sources: nine from the list
    // above, the DOCX and the PDF, so 11.
    const int imported = m_controller->batchImportQuestions(urls, QString(), QString(), false);
    settle();
    QStringList titles;
    for (const Source &source : m_file->getSourceModel()->items())
        titles.append(source.title());
    // When the count is short, the titles present show which file is missing.
    QVERIFY2(imported == urls.size(), qPrintable(titles.join(QLatin1Char(','))));
}

void PositionsTest::pasteAndImportCsv()
{
    // The pasted text looks like markup in places. It has to come through as characters, because
    // "<laughter> & notes" is what gets coded.
    QGuiApplication::clipboard()->setText(QStringLiteral("Pasted <laughter> & notes: coded."));
    QVERIFY(
        m_controller->saveImportedQuestions(QStringLiteral("Pasted"),
                                            m_controller->importQuestionsFromClipboard(QString(),
                                                                                       QString())));

    const QString csv = m_dir.filePath(QStringLiteral("cells.csv"));
    // The cell is in quotes because it holds commas; without them it would be split over several
    // columns.
    QVERIFY(writeFile(csv, "Title,What happened?\n"
                           "CSV cell,\"Cell text with <tag> & a comma, coded here\"\n"));
    TransposedCSVImportModel model;
    QVERIFY(model.openFile(QUrl::fromLocalFile(csv)));
    // The type of column 0, the title column, is set between opening the file and importing it, so
    // that the import finds it in the model.
    model.setSectionType(0, 3);
    QVERIFY(m_undoManager->importSourcesFromCSV(&model));
    settle();
}

void PositionsTest::typeInTheEditor(int sourceId, int position, const QString &typed)
{
    // Read before the editor opens, for its id and for the text that the editor is expected to
    // show first.
    const QuestionAnswer answer = answerOf(sourceId);
    evaluate(QStringLiteral("CentralManager.showAnswerEditor = {answerId: %1, cursor: 0}")
                 .arg(answer.answerId()));
    QQuickItem *text = nullptr;
    QTRY_VERIFY((text = item(QStringLiteral("answerTextEdit"))));
    // Typing before the stored text has arrived in the editor would mix the two, so the wait is
    // for the exact text.
    QTRY_COMPARE(text->property("text").toString(), answer.textAnswer());
    QTest::qWait(300);
    clickAt(text, position);
    // The cursor can stand there before the click (at 0): the keys wait for the text's focus.
    QTRY_VERIFY(text->hasActiveFocus());
    QTRY_COMPARE(text->property("cursorPosition").toInt(), position);
    // Each character is sent as a key of its own. toLatin1() gives 0 for a character outside
    // Latin-1, so typed must stay within it.
    for (const QChar character : typed)
        QTest::keyClick(m_window.get(), character.toLatin1());
    // Looks for the typed words and not for the whole text, since they may stand in the middle of
    // older text.
    QTRY_VERIFY(text->property("text").toString().contains(typed));
    QTest::qWait(600);
    click(QStringLiteral("saveButton"));
    QTRY_VERIFY(!item(QStringLiteral("editAnswerDialog")));
    // The closed dialog is not enough: the stored answer follows on its own, and everything after
    // this reads the stored one.
    QTRY_VERIFY(answerOf(sourceId).textAnswer().contains(typed));
}

// Makes the source the current one and waits for its text item. Gives null when none appears
// within ten seconds or the item found is of another type.
TessaroTextEdit *PositionsTest::shownText(int sourceId)
{
    evaluate(QStringLiteral("CentralManager.currentSourceId = %1").arg(sourceId));
    QQuickItem *found = nullptr;
    const auto lookUp = [&] {
        // An item can carry the source's id before its text is there. An empty text is therefore
        // not accepted, as a search for words in it would fail.
        found = itemsWhere(m_window->contentItem(), [sourceId](QQuickItem *child) {
                    return child->objectName() == QLatin1String("answerText")
                           && child->property("sourceId").toInt() == sourceId
                           && !child->property("text").toString().isEmpty();
                }).value(0);
        return found != nullptr;
    };
    return QTest::qWaitFor(lookUp, 10000) ? qobject_cast<TessaroTextEdit *>(found) : nullptr;
}

void PositionsTest::codeEachRoad_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("words");
    // The name is passed through "%s" because addRow() takes a printf format. Both tests use these
    // rows, so their columns and row names stay the same.
    for (const Road &road : roads())
        QTest::addRow("%s", road.name) << road.title << road.words;
}

// The words, selected in the shown text where they stand and coded through the undo manager,
// come back from the highlights model of the text item as they were selected.
void PositionsTest::codeEachRoad()
{
    QFETCH(QString, title);
    QFETCH(QString, words);
    const int source = sourceId(title);
    TessaroTextEdit *text = shownText(source);
    QVERIFY(text);
    // The text item's codings have come from the service.
    QAbstractItemModel *model = text->highlightsModel();
    // Taken from the service, not assumed to be 0: the Archive source already has its "Final word"
    // coding, so there the count goes from 1 to 2. The model must have caught up before a new row
    // can be told from a late one.
    const int before = m_file->highlights(source, text->questionId()).size();
    QTRY_COMPARE(model->rowCount(), before);
    QTest::qWait(200);
    // The position is looked up in what the item shows and not in the imported file, whose line
    // ends or markup may differ from it.
    const int at = text->text().indexOf(words);
    QVERIFY2(at >= 0, qPrintable(text->text()));
    text->select(at, at + words.size());
    QCOMPARE(text->selectedText().size(), words.size());

    Highlight coding = m_instantiator.highlight();
    coding.setMotifId(m_motifId);
    coding.setSourceId(source);
    coding.setQuestionId(text->questionId());
    // The selection counts from the start of the shown text, while the coding is stored in
    // positions of the whole answer. The item's offset is the difference: a selection at 18 with
    // an offset of 100 would be stored as 118. The length needs no correction, since the offset
    // cancels out.
    coding.setStart(text->selectionStart() + text->sourceOffset());
    coding.setLength(text->selectionEnd() - text->selectionStart());
    m_undoManager->addHighlight(coding);
    QTRY_COMPARE(model->rowCount(), before + 1);
    settle();

    const QHash<int, QByteArray> roles = model->roleNames();
    // Finds the role number for a name, so the test does not depend on how the model numbers its
    // roles.
    const auto role = [&roles](const char *name) { return roles.key(name); };
    QStringList shown;
    for (int row = 0; row < model->rowCount(); ++row) {
        const QModelIndex index = model->index(row, 0);
        // The way back: the offset added when coding is taken off again before the shown text is
        // cut.
        const int start = index.data(role("start")).toInt() - text->sourceOffset();
        const int end = index.data(role("end")).toInt() - text->sourceOffset();
        shown.append(text->text().mid(start, end - start));
        if (shown.last() == words)
            coding = m_file->highlight(index.data(role("highlightId")).toInt());
    }
    // Looks among all rows, as other codings of the source are listed too. Until a row matches,
    // coding is still the object filled in above; the stored one, with its id, takes its place in
    // the loop.
    QVERIFY2(shown.contains(words), qPrintable(shown.join(QLatin1Char('|'))));
    QVERIFY(coding.highlightId() > 0);
    // The output tests find the stored coding here by title.
    m_codings.insert(title, coding);
    if (title == QLatin1String("docx")) {
        // The selection is removed so that the picture shows the highlight and not the selection
        // over it.
        text->deselect();
        QTest::qWait(300);
        saveScreenshot(m_window.get(), QStringLiteral("positions-docx.png"));
    }
}

void PositionsTest::writeOutputs()
{
    // Both flags are set before the first step. A failed check leaves this function at once, so
    // the failure flag stays up and the other rows fail quickly without writing everything again.
    // Only the last line lowers it.
    m_outputsWritten = true;
    m_outputsFailed = true;
    settle();

    // The Word export, its comment ranges read by python-docx.
    const QString docx = m_dir.filePath(QStringLiteral("export.docx"));
    QVERIFY(m_controller->exportDocx(QUrl::fromLocalFile(docx)));
    QByteArray comments;
    // Walks the body in document order and adds each piece of text to all the comment ranges open
    // at that point, so overlapping codings each get their full words. A line break element counts
    // as a newline, and an empty text element as nothing.
    QVERIFY(runPython(QStringLiteral(
                          "import sys, json, docx\n"
                          "from docx.oxml.ns import qn\n"
                          "body = docx.Document(sys.argv[1]).element.body\n"
                          "open_ids, texts = [], {}\n"
                          "for e in body.iter():\n"
                          "    if e.tag == qn('w:commentRangeStart'):\n"
                          "        open_ids.append(e.get(qn('w:id'))); texts[open_ids[-1]] = ''\n"
                          "    elif e.tag == qn('w:commentRangeEnd'):\n"
                          "        open_ids.remove(e.get(qn('w:id')))\n"
                          "    elif e.tag in (qn('w:t'), qn('w:br')):\n"
                          "        for i in open_ids:\n"
                          "            texts[i] += e.text or '' if e.tag == qn('w:t') else '\\n'\n"
                          "print(json.dumps(texts))\n"),
                      {docx}, &comments));
    // The keys are the comment ids of the document. The test later looks them up by coding id, so
    // the export must number its comments by coding.
    const QJsonObject commented = QJsonDocument::fromJson(comments).object();
    for (auto it = commented.begin(); it != commented.end(); ++it)
        m_docxComments.insert(it.key().toInt(), it.value().toString());

    // The report's data file: the quotes' excerpts, as the page shows their HTML.
    const QString report = m_dir.filePath(QStringLiteral("report"));
    QVERIFY(m_controller->writeReportData(report, {}, false, false));
    const QByteArray data = readFile(report + QStringLiteral("/data/js/data.js"));
    const QByteArray start = "var textSortedByCode = ";
    // The data file is a script with several variables. The part from after the equals sign to the
    // next "var" at the start of a line is cut out and parsed as JSON.
    const int from = data.indexOf(start) + start.size();
    QList<QJsonObject> quotes;
    objectsWith(QJsonDocument::fromJson(data.mid(from, data.indexOf("\nvar ", from) - from)).array(),
                QStringLiteral("highlightId"), quotes);
    // Text that does not parse gives an empty list, so a wrong cut is noticed here and not as a
    // missing quote in each row.
    QVERIFY(!quotes.isEmpty());
    for (const QJsonObject &quote : qAsConst(quotes)) {
        const QString html = quote.value(QStringLiteral("answer")).toString();
        // The excerpt is HTML. An answer object built around it does the conversion to text; its
        // ids, the empty string and the date have no part in that.
        m_reportQuotes.insert(quote.value(QStringLiteral("highlightId")).toInt(),
                              QuestionAnswer(1, 1, 1, QString(), html, QDateTime()).textAnswer());
    }

    // The CSV export's quotes, read back as a CSV file.
    const QString csv = m_dir.filePath(QStringLiteral("csv"));
    QVERIFY(QDir().mkpath(csv));
    QVERIFY(m_file->exportAsCSV(csv));
    QByteArray quoted;
    // Opened with newline='' so that the csv module itself handles a line break inside a cell, as
    // in "last words\n". The header row is skipped; the first column is the coding's id and the
    // twelfth its quote.
    QVERIFY(
        runPython(QStringLiteral(
                      "import sys, csv, json\n"
                      "rows = list(csv.reader(open(sys.argv[1], encoding='utf-8', newline='')))\n"
                      "print(json.dumps({r[0]: r[11] for r in rows[1:]}))\n"),
                  {csv + QStringLiteral("/Quotes.csv")}, &quoted));
    const QJsonObject quoteCells = QJsonDocument::fromJson(quoted).object();
    for (auto it = quoteCells.begin(); it != quoteCells.end(); ++it)
        m_csvQuotes.insert(it.key().toInt(), it.value().toString());

    // The REFI-QDA export: each selection read from its source's text file by code points.
    const QString archive = m_dir.filePath(QStringLiteral("export.qdpx"));
    QVERIFY(m_controller->exportQDPX(archive));
    const QString unpacked = m_dir.filePath(QStringLiteral("export"));
    QVERIFY(runPython(QStringLiteral("import sys, zipfile\n"
                                     "zipfile.ZipFile(sys.argv[1]).extractall(sys.argv[2])\n"),
                      {archive, unpacked}));
    QXmlStreamReader xml(readFile(unpacked + QStringLiteral("/project.qde")));
    QString title;
    QVector<uint> codePoints;
    while (!xml.atEnd()) {
        // The title and text read from a TextSource element are kept for the selections that
        // follow it, so only start elements matter.
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QXmlStreamAttributes attributes = xml.attributes();
        if (xml.name() == QLatin1String("TextSource")) {
            title = attributes.value(QStringLiteral("name")).toString();
            const QString path = attributes.value(QStringLiteral("plainTextPath")).toString();
            // The positions count code points, where a character beyond 0xFFFF is one and not two.
            // In "Little endian, coded U+1F600 part." the coded words run from 15 to 27 by code
            // points, but to 28 in QString units. The text is therefore converted before it is
            // cut.
            codePoints = QString::fromUtf8(
                             readFile(unpacked + QStringLiteral("/sources/")
                                      + path.mid(QStringLiteral("internal://").size())))
                             .toUcs4();
        } else if (xml.name() == QLatin1String("PlainTextSelection") && !title.isEmpty()
                   && attributes.hasAttribute(QStringLiteral("startPosition"))) {
            const int first = attributes.value(QStringLiteral("startPosition")).toInt();
            const int last = attributes.value(QStringLiteral("endPosition")).toInt();
            // The end position is exclusive, so the difference of the two is the length.
            m_exported[title].append(
                QString::fromUcs4(codePoints.mid(first, last - first).constData(), last - first));
        } else if (xml.name() == QLatin1String("Notes")) {
            // From the notes on, a selection no longer belongs to a source. With the title empty
            // the branch above passes it by and does not add it to the last source.
            title.clear();
        }
    }
    // An error in the XML also ends the loop, and the passages read until then would look
    // complete.
    QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));

    // That archive imported again as a new project.
    const QJsonObject info{{"name", m_dir.filePath(QStringLiteral("reimported.tpj"))}};
    const QVariantMap imported = m_controller->importQDPX(archive, info, QStringLiteral("ann"), 700,
                                                          525);
    QVERIFY2(imported.value(QStringLiteral("status")).toBool(),
             qPrintable(imported.value(QStringLiteral("message")).toString()));
    // Read from the stored file and not through the session.
    m_reimported = codedPassages(info);
    QVERIFY(!m_reimported.isEmpty());

    // The project merged with another one into a new project.
    tessaro::bench::ProjectSize size = emptyProjectSize();
    // One source is enough to make it a real merge, in which the master's codings have to stay on
    // their words.
    size.sources = 1;
    const QJsonObject other = generateTestProject(m_dir.filePath(QStringLiteral("other.tpj")), size);
    const QJsonObject merged{{"name", m_dir.filePath(QStringLiteral("merged.tpj"))}};
    // The master is set first, then the project to add. Both are given by description and without
    // a password.
    QVERIFY(m_merger.setMaster(m_project, QString()));
    QVERIFY(m_merger.addProject(other, QString()));
    QVERIFY(m_merger.merge(merged, QString()));
    m_merged = codedPassages(merged);
    QVERIFY(!m_merged.isEmpty());
    m_outputsFailed = false;
}

// Cuts each coding's words from its source's text, by source title. A project that can't be parsed
// gives an empty result, which the callers treat as a failure.
QHash<QString, QStringList> PositionsTest::codedPassages(const QJsonObject &info)
{
    QHash<QString, QStringList> passages;
    Project project(info);
    if (!project.parseProject())
        return passages;
    for (const Highlight &coding : qAsConst(project.highlightList)) {
        // The source id alone finds the answer, since there is one question to a source.
        for (const QuestionAnswer &answer : qAsConst(project.answerList)) {
            if (answer.sourceId() != coding.sourceId())
                continue;
            // The text is derived from the stored HTML, the same way as for the report, because
            // the positions have to hold in what a text item would show.
            const QString shown
                = QuestionAnswer(1, 1, 1, QString(), answer.htmlAnswer(), QDateTime()).textAnswer();
            passages[project.source(coding.sourceId())->title()].append(
                shown.mid(coding.start(), coding.length()));
        }
    }
    return passages;
}

// The same rows again, so that each road's outputs are compared with the words coded under the
// same title.
void PositionsTest::outputsReadTheCodedWords_data()
{
    codeEachRoad_data();
}

void PositionsTest::outputsReadTheCodedWords()
{
    QFETCH(QString, title);
    QFETCH(QString, words);
    // Done by the first row and not in initTestCase(), because the codings exist only after
    // codeEachRoad() has gone through its rows.
    if (!m_outputsWritten)
        writeOutputs();
    QVERIFY(!m_outputsFailed);
    const Highlight coding = m_codings.value(title);
    // A title without a coding gives a default one. Its id would match nothing in the maps below,
    // so the row stops here.
    QVERIFY(coding.highlightId() > 0);
    const int id = coding.highlightId();

    // A search of coded text only for the words finds them as the coding's excerpt.
    QSignalSpy results(m_controller.get(), &AppHelper::searchResultsAvailable);
    m_controller->search(words, coding.sourceId(), false, false, true, {}, {}, true);
    // The count is read without a wait, so the signal has to be emitted within search() itself.
    // The spy must exist before the call.
    QCOMPARE(results.count(), 1);
    QStringList found;
    for (const QVariant &result : results.first().first().toList()) {
        const QuestionAnswer excerpt = result.value<QuestionAnswer>();
        // Position and words are joined into one string, such as "20:Coded words", so that the
        // right words at the wrong place do not pass.
        found.append(QStringLiteral("%1:%2").arg(excerpt.offset()).arg(excerpt.textAnswer()));
    }
    QVERIFY2(found.contains(QStringLiteral("%1:%2").arg(coding.start()).arg(words)),
             qPrintable(found.join(QLatin1Char('|'))));

    // The query screen's passage, shown by a text item as its results panel shows it.
    const QuestionAnswer passage = m_file->partialAnswer(coding.sourceId(), coding.questionId(),
                                                         coding.start(), coding.length());
    TessaroTextEdit quote;
    quote.setAnswer(passage.questionId(), passage.sourceId(), passage.htmlAnswer(),
                    passage.offset());
    // Equality, not containment: one character too many at either end would fail.
    QCOMPARE(quote.text(), words);

    // A coding missing from an output gives an empty string here and fails the comparison.
    QCOMPARE(m_reportQuotes.value(id), words);
    QCOMPARE(m_csvQuotes.value(id), words);
    QCOMPARE(m_docxComments.value(id), words);
    // By title there can be more than one passage: Archive brings "Final word" besides the words
    // coded here. Hence the test that they are among them, in this and the next two checks.
    QVERIFY2(m_exported.value(title).contains(words),
             qPrintable(m_exported.value(title).join(QLatin1Char('|'))));
    QVERIFY2(m_reimported.value(title).contains(words),
             qPrintable(m_reimported.value(title).join(QLatin1Char('|'))));
    QVERIFY2(m_merged.value(title).contains(words),
             qPrintable(m_merged.value(title).join(QLatin1Char('|'))));
}

// The names are set before any QSettings object is made, since they decide where the settings are
// stored. The test object comes after the application and is destroyed before it, and its members
// already fetch the shared TPJFile instance.
int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("TessaroTests"));
    QCoreApplication::setApplicationName(QStringLiteral("tst_positions"));
    PositionsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_positions.moc"
