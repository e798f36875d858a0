/*
 * Checks the import methods of AppHelper from splitting a text into question and answer pairs up
 * to a stored batch that one undo takes back. Cases that only split or read build their own
 * AppHelper without a project; cases that store open a new project file first and share one
 * AppHelper and one UndoManager, made in initTestCase. A batch runs event loops before it returns,
 * so timers started ahead of the call press its buttons, open another project or call it again
 * while it is under way. Results are then read back through TPJFile::instance(), the service that
 * the helper and the undo manager also work on.
 */
#include "apphelper.h"
#include "chooserhook.h"
#include "commandfixture.h"
#include "helper.h"
#include "support/guitest.h"
#include "undomanager.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextDocumentFragment>
#include <QTimer>
#include <QUndoStack>
#include <QtGui/private/qzipwriter_p.h>

#include <functional>

namespace {

// Builds the map that importQuestions returns for one pair, so whole lists can be compared at
// once. The answer goes in as it stands, which fits the overload that takes a text; reads from
// plain text files and the clipboard need plainPair.
QVariantMap pair(const QString &question, const QString &answer)
{
    return {{QStringLiteral("question"), question}, {QStringLiteral("answer"), answer}};
}

// A pair of a plain text (a text file, pasted text): its answer escaped into the rich-text form.
QVariantMap plainPair(const QString &question, const QString &answer)
{
    return pair(question, Helper::richTextOfPlainText(answer));
}

// WriteOnly truncates, so writing a name a second time replaces its content. A short write counts
// as failure, like a file that does not open.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The visible top-level widget of that type, if one shows now.
template<typename Widget>
Widget *showing()
{
    const auto widgets = QApplication::topLevelWidgets();
    for (QWidget *widget : widgets) {
        auto *found = qobject_cast<Widget *>(widget);
        // A dialog can exist as a top-level widget while it is hidden, so the type alone is not
        // enough.
        if (found && found->isVisible())
            return found;
    }
    return nullptr;
}

// A word-processor package whose one paragraph is `text`.
QByteArray docx(const QByteArray &text)
{
    // The text goes into the XML unescaped, so callers pass words without markup characters.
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
                   "org/wordprocessingml/2006/main\"><w:body><w:p><w:r><w:t>"
                       + text + "</w:t></w:r></w:p></w:body></w:document>");
    // Closing writes the archive's directory into the buffer; bytes returned before that would not
    // form a readable package.
    writer.close();
    return bytes;
}

void clickButton(QAbstractButton *button)
{
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
}

// Answers the next information box: records its title and text, then presses its OK button with
// the mouse. Runs `whileShown` first, inside the box's event loop.
class BoxAnswerer : public QObject
{
public:
    // Has to be constructed before the call that opens the box, because that call does not return
    // until the box is closed. The timer stops at the first box found, so each object answers a
    // single box, and its end also ends the polling.
    explicit BoxAnswerer(std::function<void()> whileShown = {})
        : m_whileShown(std::move(whileShown))
    {
        m_timer.setInterval(20);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            QMessageBox *box = nullptr;
            const auto widgets = QApplication::topLevelWidgets();
            for (QWidget *widget : widgets) {
                box = qobject_cast<QMessageBox *>(widget);
                // A widget turns visible before its window is on screen. Waiting for the exposed
                // window means that the click and any picture grabbed by the callback meet a box
                // that is really shown.
                if (box && box->isVisible() && box->windowHandle()
                    && box->windowHandle()->isExposed())
                    break;
                // Without this reset, a box that is not yet exposed would still be in the pointer
                // when the loop runs out, and would be taken as found.
                box = nullptr;
            }
            if (!box)
                return;
            // Stopped before the callback, which may run events: another tick would otherwise
            // enter here again and answer the same box twice.
            m_timer.stop();
            // Copied before the click, since the box may be gone once its event loop has ended.
            title = box->windowTitle();
            text = box->text();
            if (m_whileShown)
                m_whileShown();
            clickButton(box->button(QMessageBox::Ok));
        });
        m_timer.start();
    }

    QString title;
    QString text;

private:
    std::function<void()> m_whileShown;
    QTimer m_timer;
};

// The sorted titles of the listed sources.
QStringList sourceTitles()
{
    // Sorting makes the comparison independent of the order in the model. Duplicates stay in the
    // list, so a source imported twice would show up as a difference.
    QStringList titles;
    for (const Source &source : TPJFile::instance()->getSourceModel()->items())
        titles.append(source.title());
    titles.sort();
    return titles;
}

} // namespace

// The controller's imports against the real local service: splitting, reading, stored batches
// with their progress dialog and information box, and the CSV header preview.
class ImportTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void splitting_data();
    void splitting();
    void reading();
    void titles_data();
    void titles();
    void folderTakesTextRtfAndDocxOnly();
    void choosers();
    void cancelWhileTheSecondIsRead();
    void structuredFilesShareANewQuestion();
    void emptyAndFailingImports();
    void textKeptAsTheFileHoldsIt();
    void projectClosedMidBatch();
    void clipboard();
    void csvHeader();

private:
    // A file in the test's folder with that content; its URL.
    QUrl file(const QString &name, const QByteArray &content);
    // A converter on the search path that sleeps `seconds`, then writes "slow text".
    void installSlowConverter(int seconds);

    // Holds the project files, the files to import and the fake converter; it is removed when the
    // test object ends.
    QTemporaryDir m_dir;
    // Counts up across cases, giving p1.tpj, p2.tpj and so on, so that no case opens a project
    // file left by an earlier one.
    int m_project = 0;
    UndoManager *m_undo = nullptr;
    AppHelper *m_helper = nullptr;
};

void ImportTest::initTestCase()
{
    // Checked first because the paths of the files that the cases write come from this folder.
    QVERIFY(m_dir.isValid());
    TPJFile::instance()->init();
    m_undo = new UndoManager(TPJFile::instance(), this);
    m_helper = new AppHelper(m_undo, TPJFile::instance(), this);
    FileManipulationCommand::setCurrentAuthor(QStringLiteral("ann"));
}

// Each case starts with nothing to undo, as the interface has it after opening a project.
void ImportTest::init()
{
    m_undo->clearStack();
}

void ImportTest::cleanupTestCase()
{
    // A failed check in choosers() returns before that case clears its answer, which refers to its
    // local variables. Clearing it here covers that path.
    ChooserHook::setAnswerForTesting({});
    TPJFile::instance()->closeAndReset();
}

// The name may contain folders, which are created as needed. A failed write aborts the run, since
// QVERIFY returns without a value and cannot be used in a function that returns one.
QUrl ImportTest::file(const QString &name, const QByteArray &content)
{
    const QString path = m_dir.filePath(name);
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (!writeFile(path, content))
        qFatal("cannot write %s", qPrintable(path));
    return QUrl::fromLocalFile(path);
}

void ImportTest::installSlowConverter(int seconds)
{
    const QString folder = m_dir.filePath(QStringLiteral("converter"));
    QDir().mkpath(folder);
    const QString script = folder + QStringLiteral("/pdftotext");
    // The empty shell loop walks through the arguments and leaves the last one, the output path,
    // in `last`. With 2 seconds the script sleeps 2, then writes exactly "slow text" with no
    // newline, so that answers can be compared with it.
    QVERIFY(writeFile(script, QByteArray("#!/bin/sh\nsleep ") + QByteArray::number(seconds)
                                  + "\nfor last; do :; done\nprintf 'slow text' > \"$last\"\n"));
    // A newly written file is not executable, and a search of PATH would pass over it.
    QFile::setPermissions(script, QFile::permissions(script) | QFile::ExeOwner);
    const QByteArray path = qgetenv("PATH");
    // Put in front so that this script is found before an installed pdftotext. The change lasts
    // for the whole process, so a second call finds the folder already in front and only rewrites
    // the script.
    if (!path.startsWith(folder.toUtf8()))
        qputenv("PATH", folder.toUtf8() + ':' + path);
}

void ImportTest::splitting_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("questionMarker");
    QTest::addColumn<QString>("answerMarker");
    QTest::addColumn<bool>("whole");
    QTest::addColumn<QVariantList>("pairs");

    const QString q = QStringLiteral("Q:");
    const QString a = QStringLiteral("A:");
    // The parts between markers are trimmed: " one? " becomes "one?" and " yes " becomes "yes".
    QTest::newRow("intro ignored") << "intro Q: one? A: yes Q: two? A: no" << q << a << false
                                   << QVariantList{pair("one?", "yes"), pair("two?", "no")};
    // The second question has no answer marker after it, so it forms no pair, and the pair before
    // it stays.
    QTest::newRow("last question dropped")
        << "Q: one? A: yes Q: two?" << q << a << false << QVariantList{pair("one?", "yes")};
    // Nothing but a space stands between the first two markers, so that question is empty after
    // trimming and its answer "orphan" goes with it.
    QTest::newRow("empty question skipped")
        << "Q: A: orphan Q: two? A: no" << q << a << false << QVariantList{pair("two?", "no")};
    QTest::newRow("no answer marker")
        << "Q: one? no answer marker here" << q << a << false << QVariantList();
    // Equal markers alternate between the two roles: a is a question, b its answer, c the next
    // question, d its answer.
    QTest::newRow("one marker for both")
        << "#a#b#c#d"
        << "#"
        << "#" << false << QVariantList{pair("a", "b"), pair("c", "d")};
    // Once an answer has begun, only the next question marker ends it, so the second "A:" stays as
    // part of the answer.
    QTest::newRow("answer marker in an answer")
        << "Q: one? A: yes A: still Q: two? A: no" << q << a << false
        << QVariantList{pair("one?", "yes A: still"), pair("two?", "no")};
    QTest::newRow("marker letter case counts")
        << "q: one? a: yes" << q << a << false << QVariantList();
    // Even when the whole text is asked for, an empty text gives no pair at all, not one pair of
    // empty strings.
    QTest::newRow("empty text") << "" << q << a << true << QVariantList();
    // An empty string can be found at any position, so an empty marker has to give no pairs
    // instead of splitting everywhere.
    QTest::newRow("empty question marker") << "Q: one? A: yes"
                                           << "" << a << false << QVariantList();
    QTest::newRow("empty answer marker") << "Q: one? A: yes" << q << "" << false << QVariantList();
    const QString hundred(100, QLatin1Char('x'));
    // With the whole text as the answer, the question is the text itself up to 100 characters. At
    // 101 characters, the next row, it is the first 100 followed by "...", while the answer keeps
    // all 101.
    QTest::newRow("whole text of 100") << hundred << ""
                                       << "" << true << QVariantList{pair(hundred, hundred)};
    const QString longer = hundred + QStringLiteral("y");
    QTest::newRow("whole text of 101") << longer << ""
                                       << "" << true << QVariantList{pair(hundred + "...", longer)};
    // With the whole text asked for, markers are ignored even when given, and the spaces at both
    // ends are kept, unlike in split pairs.
    QTest::newRow("whole text untrimmed")
        << " Q: a A: b " << q << a << true << QVariantList{pair(" Q: a A: b ", " Q: a A: b ")};
}

void ImportTest::splitting()
{
    QFETCH(QString, text);
    QFETCH(QString, questionMarker);
    QFETCH(QString, answerMarker);
    QFETCH(bool, whole);
    QFETCH(QVariantList, pairs);
    // Without a project: structured unless the whole text is asked for.
    AppHelper helper(nullptr, nullptr);
    QCOMPARE(helper.importQuestions(text, questionMarker, answerMarker, whole), pairs);
}

void ImportTest::reading()
{
    AppHelper helper(nullptr, nullptr);
    // The upper-case suffix must be recognised as a text file, and the carriage returns must not
    // end up in the pairs.
    const QUrl upper = file(QStringLiteral("NOTES.TXT"), "Q: one?\r\nA: yes\r\n");
    QCOMPARE(helper.importQuestions(upper, QStringLiteral("Q:"), QStringLiteral("A:")),
             QVariantList{plainPair("one?", "yes")});
    // Empty markers in a structured project read nothing; the whole text needs no markers.
    QCOMPARE(helper.importQuestions(upper, QString(), QStringLiteral("A:")), QVariantList());
    // Line ends arrive as a single "\n", and the last one is kept because the whole text is not
    // trimmed. Being shorter than 100 characters, the text also serves uncut as the question.
    QCOMPARE(helper.importQuestions(upper, QString(), QString(), true),
             QVariantList{plainPair("Q: one?\nA: yes\n", "Q: one?\nA: yes\n")});
    // A file that cannot be read gives an empty list even when the whole text is asked for.
    QCOMPARE(helper.importQuestions(QUrl::fromLocalFile(m_dir.filePath("missing.txt")),
                                    QStringLiteral("Q:"), QStringLiteral("A:"), true),
             QVariantList());
    // A text that the suffix sends to an extractor: RTF with its markup gone.
    const QUrl rtf = file(QStringLiteral("a.rtf"), "{\\rtf1\\ansi Q: one? A: {\\b yes}}");
    const QVariantList fromRtf = helper.importQuestions(rtf, QStringLiteral("Q:"),
                                                        QStringLiteral("A:"));
    // The size is checked before first(), which must not be called on an empty list.
    QCOMPARE(fromRtf.size(), 1);
    QCOMPARE(fromRtf.first().toMap().value("question").toString(), QStringLiteral("one?"));
}

void ImportTest::titles_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("title");
    // Only the part after the last dot goes, so a dot inside the name survives.
    QTest::newRow("last suffix cut") << "/x/notes.final.txt"
                                     << "notes.final";
    QTest::newRow("no suffix") << "/x/README"
                               << "README";
    // The dot belongs to the folder; a cut at the last dot of the whole path would lose the file's
    // name.
    QTest::newRow("folder with a dot") << "/x.y/interview"
                                       << "interview";
}

void ImportTest::titles()
{
    QFETCH(QString, path);
    QFETCH(QString, title);
    QCOMPARE(AppHelper::importTitle(path), title);
}

void ImportTest::folderTakesTextRtfAndDocxOnly()
{
    QVERIFY(openFreshProject(m_dir, QStringLiteral("p%1.tpj").arg(++m_project), 1, 1));
    const QString folder = QStringLiteral("folder%1/").arg(m_project);
    // Of these five files three are expected: suffixes match in any letter case, so c.DOCX and
    // d.Rtf count, while the PDF and the hidden file are passed over. The file chooser, unlike the
    // folder import, does offer PDF.
    file(folder + "a.txt", "first text");
    file(folder + "b.PDF", "%PDF-1.4");
    file(folder + "c.DOCX", docx("docx text"));
    file(folder + "d.Rtf", "{\\rtf1 rich}");
    file(folder + ".hidden.txt", "hidden text");
    const QStringList before = sourceTitles();
    // The last argument turns the information box off. With it on, the call would wait for a
    // click, so calls that leave the default need a BoxAnswerer.
    QCOMPARE(m_helper->batchImportQuestions(QUrl::fromLocalFile(m_dir.filePath(folder)), QString(),
                                            QString(), false),
             3);
    settle();
    QStringList expected = before + QStringList{"a", "c", "d"};
    expected.sort();
    QCOMPARE(sourceTitles(), expected);
    VERIFY_PROJECT_INVARIANT();
}

// The tab bar's entries: the chooser's caption, filter and kind, its paths imported with the box
// shown; a cancelled chooser imports nothing.
void ImportTest::choosers()
{
    QVERIFY(openFreshProject(m_dir, QStringLiteral("p%1.tpj").arg(++m_project), 1, 1));
    file("chosen/folder.txt", "from the folder");
    const QUrl picked = file("picked.txt", "picked text");
    QList<ChooserHook::Request> asked;
    QStringList answer;
    // Both lists are captured by reference: assigning `answer` later changes what the next chooser
    // returns, and the empty list it starts with stands for a cancelled one. The hook must
    // therefore be cleared before these locals end.
    ChooserHook::setAnswerForTesting([&](const ChooserHook::Request &request) {
        asked.append(request);
        return answer;
    });
    const QStringList before = sourceTitles();
    m_helper->batchImportQuestions(true);
    m_helper->batchImportQuestions(false);
    // Two cancelled choosers leave no undo step behind.
    QCOMPARE(m_undo->count(), 0);

    answer = QStringList{m_dir.filePath("chosen")};
    {
        // Each block has its own answerer because one object handles a single box.
        BoxAnswerer box;
        m_helper->batchImportQuestions(true);
        QCOMPARE(box.text, QStringLiteral("1 Source(s) have successfully been imported."));
    }
    answer = QStringList{picked.toLocalFile()};
    {
        BoxAnswerer box;
        m_helper->batchImportQuestions(false);
        QCOMPARE(box.text, QStringLiteral("1 Source(s) have successfully been imported."));
    }
    ChooserHook::setAnswerForTesting({});
    QCOMPARE(asked.size(), 4);
    // The calls alternated between true and false, so requests 0 and 2 asked for a folder and
    // requests 1 and 3 for files.
    for (int i : {0, 2}) {
        QCOMPARE(asked.at(i).kind, ChooserHook::Kind::Folder);
        QCOMPARE(asked.at(i).caption, QStringLiteral("Import Sources from Folder"));
    }
    for (int i : {1, 3}) {
        QCOMPARE(asked.at(i).kind, ChooserHook::Kind::OpenFiles);
        QCOMPARE(asked.at(i).caption, QStringLiteral("Import Multiple Sources"));
        QCOMPARE(asked.at(i).filter, QStringLiteral("*.txt *.docx *.rtf *.pdf"));
    }
    settle();
    QStringList expected = before + QStringList{"folder", "picked"};
    expected.sort();
    QCOMPARE(sourceTitles(), expected);
    // Each of the two confirmed imports is one step of its own.
    QCOMPARE(m_undo->count(), 2);
    VERIFY_PROJECT_INVARIANT();
}

// Relies on timing: the PDF is second and its converter sleeps 2 seconds, the poll runs every 20
// ms, and Cancel is pressed 300 ms after the dialog reaches 2. That leaves well over a second in
// which the second file is still being read.
void ImportTest::cancelWhileTheSecondIsRead()
{
    QVERIFY(openFreshProject(m_dir, QStringLiteral("p%1.tpj").arg(++m_project), 1, 1));
    installSlowConverter(2);
    const QList<QUrl> files{file("five/one.txt", "first"), file("five/two.pdf", "%PDF-1.4"),
                            file("five/three.txt", "third"), file("five/four.txt", "fourth"),
                            file("five/five.txt", "fifth")};
    const QStringList before = sourceTitles();
    const int steps = m_undo->count();

    // When the second file's turn comes, Cancel is pressed while its converter runs.
    QPointer<QProgressDialog> progress;
    // Starts at a value the dialog cannot show, so a Cancel that was never pressed fails the
    // comparison.
    int valueAtCancel = -1;
    QStringList shownAs;
    QTimer watch;
    watch.setInterval(20);
    connect(&watch, &QTimer::timeout, this, [&] {
        // Looked up until found, then kept. The QPointer turns null when the dialog is deleted,
        // which guards the delayed click and lets the case check afterwards that the batch left no
        // dialog behind.
        if (!progress)
            progress = showing<QProgressDialog>();
        if (!progress || progress->value() != 2)
            return;
        watch.stop();
        // Giving the timer as context drops the delayed call if the timer is destroyed first.
        QTimer::singleShot(300, &watch, [&] {
            if (!progress)
                return;
            // Collected as strings and compared after the batch, because a failed QCOMPARE in here
            // would only leave the lambda and not the test.
            shownAs = QStringList{progress->labelText(), QString::number(progress->maximum()),
                                  QString::number(progress->isModal())};
            progress->grab().save(screenshotPath(QStringLiteral("import-progress.png")));
            valueAtCancel = progress->value();
            if (auto *cancel = progress->findChild<QPushButton *>()) {
                shownAs.append(cancel->text());
                clickButton(cancel);
            }
        });
    });
    watch.start();
    // A callback that never ran leaves -1, which tells it apart from the 0 a refused import
    // returns.
    int nested = -1;
    BoxAnswerer box([&] {
        // One import at a time: a call while this one runs returns at once.
        nested = m_helper->batchImportQuestions(QList<QUrl>{files.first()}, QString(), QString(),
                                                false);
        if (QWidget *shownBox = QApplication::activeModalWidget())
            shownBox->grab().save(screenshotPath(QStringLiteral("import-information.png")));
    });
    // Two of five: the file being read when Cancel is pressed is still finished and stored, and
    // the remaining three are not imported.
    const int count = m_helper->batchImportQuestions(files, QString(), QString());
    QCOMPARE(valueAtCancel, 2);
    QCOMPARE(shownAs, (QStringList{"Importing sources...", "5", "1", "Cancel"}));
    QCOMPARE(count, 2);
    QCOMPARE(nested, 0);
    QCOMPARE(box.title, QStringLiteral("Information"));
    QCOMPARE(box.text, QStringLiteral("2 Source(s) have successfully been imported."));
    QVERIFY(!progress);
    settle();
    QStringList expected = before + QStringList{"one", "two"};
    expected.sort();
    QCOMPARE(sourceTitles(), expected);
    // The whole batch is a single undo step however many sources it stored.
    QCOMPARE(m_undo->count(), steps + 1);
    QCOMPARE(m_undo->undoText(), QStringLiteral("Batch Import Sources"));
    int answered = 0;
    // Exactly one answer holds the converter's output, which shows that the second file was read
    // to its end after Cancel.
    for (const QuestionAnswer &answer : TPJFile::instance()->dataHelper().findAll<QuestionAnswer>())
        answered += answer.textAnswer() == QLatin1String("slow text") ? 1 : 0;
    QCOMPARE(answered, 1);
    VERIFY_PROJECT_INVARIANT();

    // One undo takes back both sources, since they were stored in the same step.
    m_undo->undo();
    settle();
    QCOMPARE(sourceTitles(), before);
    VERIFY_PROJECT_INVARIANT();
}

void ImportTest::structuredFilesShareANewQuestion()
{
    QVERIFY(openFreshProject(m_dir, QStringLiteral("p%1.tpj").arg(++m_project), 1, 1, true));
    // Both files ask "New?", and the second must reuse the question that the first one brought in.
    const QList<QUrl> files{file("structured/first.txt", "Q: Where? A: here Q: New? A: one"),
                            file("structured/second.txt", "Q: New? A: two")};
    const int steps = m_undo->count();
    QCOMPARE(m_helper->batchImportQuestions(files, QStringLiteral("Q:"), QStringLiteral("A:"),
                                            false),
             2);
    settle();
    QCOMPARE(m_undo->count(), steps + 1);
    DataHelper &service = TPJFile::instance()->dataHelper();
    QList<int> created;
    for (const Question &question : service.findAll<Question>()) {
        if (question.question() == QLatin1String("New?"))
            created.append(question.questionId());
    }
    // Must hold before created.first() is used below; two entries would mean that each file made
    // its own question.
    QCOMPARE(created.size(), 1);
    QStringList answers;
    for (const QuestionAnswer &answer : service.findAll<QuestionAnswer>()) {
        // Answers are stored as rich text, so they are turned back into plain text to compare the
        // words alone.
        if (answer.questionId() == created.first())
            answers.append(QTextDocumentFragment::fromHtml(answer.answer()).toPlainText());
    }
    answers.sort();
    // The generated source answers it too, with nothing.
    QCOMPARE(answers, (QStringList{"", "one", "two"}));
    VERIFY_PROJECT_INVARIANT();
}

void ImportTest::emptyAndFailingImports()
{
    QVERIFY(openFreshProject(m_dir, QStringLiteral("p%1.tpj").arg(++m_project), 1, 1));
    const int steps = m_undo->count();
    // A source without pairs is refused: the result is false and the undo stack stays as it was.
    QCOMPARE(m_helper->saveImportedQuestions(QStringLiteral("none"), {}), false);
    QCOMPARE(m_undo->count(), steps);

    // An empty file and a missing one yield no pair: skipped and not counted.
    const QStringList before = sourceTitles();
    BoxAnswerer box;
    QCOMPARE(m_helper->batchImportQuestions({file("empty/empty.txt", ""),
                                             file("empty/kept.txt", "kept"),
                                             QUrl::fromLocalFile(
                                                 m_dir.filePath("empty/missing.txt"))},
                                            QString(), QString()),
             1);
    QCOMPARE(box.text, QStringLiteral("1 Source(s) have successfully been imported."));
    settle();
    QStringList expected = before + QStringList{"kept"};
    expected.sort();
    QCOMPARE(sourceTitles(), expected);
    QCOMPARE(m_undo->count(), steps + 1);

    // Nothing stored, no step.
    QCOMPARE(m_helper->batchImportQuestions({file("empty/empty.txt", "")}, QString(), QString(),
                                            false),
             0);
    // Still the single step of the import before; this batch added none.
    QCOMPARE(m_undo->count(), steps + 1);
    VERIFY_PROJECT_INVARIANT();
}

// Text files come in with the characters they hold: markup characters as text, bytes that are
// not UTF-8 as Windows-1252, UTF-16 without a byte-order mark by its zero bytes, zero characters
// left out with the text after them kept; the information box names what was guessed or left
// out, file by file.
void ImportTest::textKeptAsTheFileHoldsIt()
{
    QVERIFY(openFreshProject(m_dir, QStringLiteral("p%1.tpj").arg(++m_project), 1, 1));
    const QString markup = QStringLiteral("<b>literal tag</b>, &amp; entity, <script>x</script> "
                                          "<laughter>");
    // Writes each character as its low byte followed by a zero byte, with no byte-order mark. This
    // works because the words are plain ASCII: 12 characters become 24 bytes, every second one
    // zero.
    QByteArray utf16;
    for (const QChar c : QStringLiteral("UTF-16 words"))
        utf16 += QByteArray(1, char(c.unicode())) + QByteArray(1, '\0');
    // The Windows-1252 literal is split after \xdf because the following "e" is a hex digit and
    // would be read into the escape. The zero-byte text carries its length, 6 + 1 + 5 = 12, since
    // it would otherwise end at the zero.
    const QList<QUrl> files{file("kept/markup.txt", markup.toUtf8()),
                            file("kept/latin1.txt", "Gr\xfc\xdf"
                                                    "e, caf\xe9"),
                            file("kept/utf16.txt", utf16),
                            file("kept/zero.txt", QByteArray("before\0after", 12))};
    BoxAnswerer box;
    QCOMPARE(m_helper->batchImportQuestions(files, QString(), QString()), 4);
    // Notes follow the order of the files, and markup.txt has none because nothing in it was
    // guessed or left out.
    QCOMPARE(box.text, QStringLiteral("4 Source(s) have successfully been imported.\n\n"
                                      "latin1.txt: not UTF-8: read as Windows-1252\n"
                                      "utf16.txt: read as UTF-16 (little endian)\n"
                                      "zero.txt: 1 control character(s) left out (zero, bell, "
                                      "backspace, DC1, DC3)"));
    settle();
    QStringList texts;
    for (const QuestionAnswer &answer : TPJFile::instance()->dataHelper().findAll<QuestionAnswer>())
        texts.append(answer.textAnswer());
    // Looks for each text among all answers of the project, as the source it was opened with has
    // answers too.
    for (const QString &expected : {markup, QString::fromUtf8("Grüße, café"),
                                    QStringLiteral("UTF-16 words"), QStringLiteral("beforeafter")})
        QVERIFY2(texts.contains(expected), qPrintable(expected));
    VERIFY_PROJECT_INVARIANT();
}

void ImportTest::projectClosedMidBatch()
{
    QVERIFY(openFreshProject(m_dir, QStringLiteral("p%1.tpj").arg(++m_project), 1, 1));
    installSlowConverter(2);
    // Named ahead of the batch so that the timer can open it while the import call is still
    // running.
    const QString next = QStringLiteral("p%1.tpj").arg(++m_project);
    // While the second file is read, another project is opened.
    bool reopened = false;
    QTimer watch;
    watch.setInterval(20);
    connect(&watch, &QTimer::timeout, this, [&] {
        QProgressDialog *progress = showing<QProgressDialog>();
        if (!progress || progress->value() != 2)
            return;
        watch.stop();
        QTimer::singleShot(300, &watch, [&] { reopened = openFreshProject(m_dir, next, 3, 1); });
    });
    watch.start();
    // Nothing is counted or stored, although the first file had been read: the project it was
    // meant for is gone by the time the batch goes on.
    const int count = m_helper->batchImportQuestions({file("closed/one.txt", "first"),
                                                      file("closed/two.pdf", "%PDF-1.4"),
                                                      file("closed/three.txt", "third")},
                                                     QString(), QString(), false);
    QVERIFY(reopened);
    QCOMPARE(count, 0);
    settle();
    // These are the three sources the second project was opened with, so no import leaked into it.
    QCOMPARE(TPJFile::instance()->getSourceModel()->items().size(), 3);
    // A macro left open would swallow later commands instead of letting them become undo steps.
    QVERIFY(!m_undo->isInMacro());
    VERIFY_PROJECT_INVARIANT();
}

void ImportTest::clipboard()
{
    QVERIFY(openFreshProject(m_dir, QStringLiteral("p%1.tpj").arg(++m_project), 1, 1));
    QGuiApplication::clipboard()->setText(QStringLiteral("copied words"));
    // The project is not a structured one, so empty markers still give the whole text, used as
    // both question and answer.
    const QVariantList pairs = m_helper->importQuestionsFromClipboard(QString(), QString());
    QCOMPARE(pairs, QVariantList{plainPair("copied words", "copied words")});
    QVERIFY(m_helper->saveImportedQuestions(QStringLiteral("Clipboard"), pairs));
    settle();
    QVERIFY(sourceTitles().contains(QStringLiteral("Clipboard")));
    VERIFY_PROJECT_INVARIANT();
}

void ImportTest::csvHeader()
{
    AppHelper helper(nullptr, nullptr);
    // In CSV a doubled quote inside a quoted cell is one quote, so the third cell reads "Quoted"
    // with its quotes and the fourth is a lone quote. The expected cells show that these are
    // stripped too, giving Quoted and an empty value. The second row is not returned, and only the
    // cell with the question mark has a false type.
    const QVariantList cells = helper.importCSVHeader(
        file("header.csv", "Name,Age?,\"\"\"Quoted\"\"\",\"\"\"\"\nAda,36,x,y\n"));
    const auto cell = [](const QString &value, bool type) {
        return QVariantMap{{QStringLiteral("cellValue"), value}, {QStringLiteral("cellType"), type}};
    };
    QCOMPARE(cells, (QVariantList{cell("Name", true), cell("Age?", false), cell("Quoted", true),
                                  cell("", true)}));
    QCOMPARE(helper.importCSVHeader(file("empty.csv", "")), QVariantList());

    // The log names the number of columns, never the cells: a header can be a million long.
    QStringList header;
    for (int column = 0; column < 1000; ++column)
        header << QStringLiteral("cell%1").arg(column);
    // Static because a message handler is a plain function pointer, so the lambda cannot capture a
    // local; cleared so that a repeated run starts empty.
    static QStringList logged;
    logged.clear();
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext &context, const QString &text) {
            // Keeps only messages of the import category; others that arrive meanwhile are
            // dropped.
            if (qstrcmp(context.category, "fileImport") == 0)
                logged << text;
        });
    QCOMPARE(helper.importCSVHeader(file("wide.csv", header.join(',').toUtf8() + "\n")).size(),
             1000);
    // Put back before the log is compared, so that a failure there is reported with the earlier
    // handler in place.
    qInstallMessageHandler(previous);
    QCOMPARE(logged, QStringList{QStringLiteral("CSV header: 1000 columns")});
}

// Supplies the application object that the dialogs, the clipboard and the timers need.
QTEST_MAIN(ImportTest)

#include "tst_import.moc"
