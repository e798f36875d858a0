// The CSV import against the real local service: the check before an import with its error box,
// and the import command through one round trip per case (do, undo, redo, undo), each step
// opening with the project invariant, the batches counted, and the whole-project document after
// undo compared with the one before, ids included.

#include "batchoperationmanager.h"
#include "commandfixture.h"
#include "csvimportmodel.h"
#include "project.h"
#include "transposedcsvimportmodel.h"
#include "undomanager.h"

#include <QAbstractButton>
#include <QApplication>
#include <QJsonArray>
#include <QMessageBox>
#include <QTimer>
#include <QtTest>

#include <algorithm>
#include <functional>

namespace {

// Prepares the open project of a case.
using Setup = std::function<void(TPJFile *)>;
// What is wrong with the stored rows after the import, or empty.
using Check = std::function<QString()>;
using Types = QList<QPair<int, int>>;

// The New values open an empty project, the Generated ones a project that already has two sources.
// The free flow variants have the single question mode on.
enum class Start { NewStructured, NewFreeFlow, Generated, GeneratedFreeFlow };

// The whole-project document of the open project, its arrays sorted by id; with withoutTimes
// each row without its time stamp.
QJsonObject projectDocument(bool withoutTimes = false)
{
    // Sorting by id makes two documents comparable whatever order the service returns the rows in.
    // The sort is stable, so rows without an id, which all count as 0, keep their order.
    QJsonObject document = TPJFile::instance()->getAsProject()->projectDocument;
    for (auto table = document.begin(); table != document.end(); ++table) {
        QList<QJsonObject> rows;
        for (const QJsonValue &row : table.value().toArray()) {
            QJsonObject object = row.toObject();
            if (withoutTimes)
                object.remove(QStringLiteral("timestamp"));
            rows.append(object);
        }
        std::stable_sort(rows.begin(), rows.end(), [](const QJsonObject &a, const QJsonObject &b) {
            return a.value(QLatin1String("id")).toInt() < b.value(QLatin1String("id")).toInt();
        });
        QJsonArray sorted;
        for (const QJsonObject &row : qAsConst(rows))
            sorted.append(row);
        // value() of a non-const iterator is a reference into the document, so this replaces the
        // array in place.
        table.value() = sorted;
    }
    return document;
}

QList<Question> storedQuestions()
{
    return TPJFile::instance()->dataHelper().findAll<Question>();
}

QList<Source> storedSources()
{
    return TPJFile::instance()->dataHelper().findAll<Source>();
}

QString answerText(int sourceId, int questionId)
{
    for (const QuestionAnswer &answer :
         TPJFile::instance()->dataHelper().findAll<QuestionAnswer>()) {
        if (answer.sourceId() == sourceId && answer.questionId() == questionId)
            return answer.textAnswer();
    }
    return QStringLiteral("<none>");
}

// The questions as "text/order", and the metadata as "key: value" per source title, sorted.
QStringList questionRows()
{
    QStringList rows;
    for (const Question &question : storedQuestions())
        rows.append(QStringLiteral("%1/%2").arg(question.question()).arg(question.questionOrder()));
    return rows;
}

// Resolves each link through two id tables. A key that allows several values is marked with '*',
// as in "S1 Tag*: red".
QStringList metadataRows()
{
    DataHelper &service = TPJFile::instance()->dataHelper();
    QHash<int, QString> keys;
    QHash<int, QString> values;
    for (const SourceMetadataKey &key : service.findAll<SourceMetadataKey>())
        keys.insert(key.keyId(), key.key() + (key.multipleChoice() ? "*" : ""));
    for (const SourceMetadataValue &value : service.findAll<SourceMetadataValue>())
        values.insert(value.valueId(), value.value().toString());
    QStringList rows;
    for (const SourceMetadata &link : service.findAll<SourceMetadata>())
        rows.append(QStringLiteral("%1 %2: %3")
                        .arg(TPJFile::instance()->sourceTitle(link.sourceId()),
                             keys.value(link.keyId()), values.value(link.valueId())));
    // Text order, so that the expected lists do not depend on the order in which the links were
    // stored.
    rows.sort();
    return rows;
}

// Empty when the values agree, so a case can add several calls with '+' and the result names every
// mismatch at once.
QString expect(const QString &what, const QVariant &actual, const QVariant &expected)
{
    return actual == expected ? QString()
                              : QStringLiteral("%1: %2, expected %3")
                                    .arg(what, actual.toStringList().join(QLatin1Char('|')),
                                         expected.toStringList().join(QLatin1Char('|')));
}

// The answers of the imported sources (those after the first `before`) to the question of that
// text, in source order.
QStringList answersTo(const QString &questionText, int before = 0)
{
    int questionId = -1;
    for (const Question &question : storedQuestions()) {
        if (question.question() == questionText)
            questionId = question.questionId();
    }
    QStringList texts;
    const QList<Source> sources = storedSources();
    // In a generated project `before` is 2, which skips its own two sources and leaves those from
    // the file.
    for (int i = before; i < sources.size(); ++i)
        texts.append(answerText(sources.at(i).sourceId(), questionId));
    return texts;
}

// Settles before it returns, so the new text is part of the state that the test records before the
// import.
void renameQuestion(TPJFile *file, int questionId, const QString &text)
{
    Question question = file->question(questionId);
    question.setQuestion(text);
    file->saveQuestion(question, false);
    settle();
}

// Reads the message box that the next modal loop shows, then closes it.
struct BoxReader
{
    QString title;
    QString text;
    int shown = 0;

    void arm()
    {
        // If no box is up yet, the timer is armed again until one appears. The lambda keeps
        // `this`, so the reader has to outlive the wait.
        QTimer::singleShot(0, [this] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box) {
                arm();
                return;
            }
            ++shown;
            title = box->windowTitle();
            text = box->text();
            // The texts are copied before the click, because Ok ends the loop and lets the blocked
            // call return.
            box->button(QMessageBox::Ok)->click();
        });
    }
};

} // namespace

// Needed to use these types as data columns. Types needs no line here, since Qt handles a list of
// pairs of int by itself.
Q_DECLARE_METATYPE(Setup)
Q_DECLARE_METATYPE(Check)
Q_DECLARE_METATYPE(Start)

class CsvImportCommandTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void refusals_data();
    void refusals();
    void roundTrip_data();
    void roundTrip();

private:
    bool open(Start start);
    QUrl write(const QByteArray &bytes);

    QTemporaryDir m_dir;
    // Counts projects and CSV files together, so no name in the directory is used twice: p1.tpj,
    // then f2.csv, then p3.tpj.
    int m_files = 0;
};

void CsvImportCommandTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
    TPJFile::instance()->init();
    // The round trips do not set an author themselves, so this one holds for the whole run.
    FileManipulationCommand::setCurrentAuthor(QStringLiteral("ann"));
}

void CsvImportCommandTest::cleanupTestCase()
{
    TPJFile::instance()->closeAndReset();
}

// Opens a project of the wanted kind under a new name. False means that the service could not be
// reached or the project not opened.
bool CsvImportCommandTest::open(Start start)
{
    const QString name = QStringLiteral("p%1.tpj").arg(++m_files);
    if (start == Start::Generated || start == Start::GeneratedFreeFlow)
        return openFreshProject(m_dir, name, 2, start == Start::Generated ? 2 : 1,
                                start == Start::Generated);
    TPJFile *session = TPJFile::instance();
    // The connection outlives a single case, so it is made only when there is none.
    if (!session->dataHelper().isConnected() && !session->dataHelper().connectToServer(false))
        return false;
    const bool opened
        = session->openProject(QJsonObject{{QStringLiteral("name"), m_dir.filePath(name)}}, true,
                               QString(), start == Start::NewFreeFlow, true);
    settle();
    // The mode is compared too, since a project in the wrong mode would be refused or imported by
    // other rules and mislead the case.
    return opened && session->singleQuestionMode() == (start == Start::NewFreeFlow);
}

// The bytes are written unchanged, without translated line ends. The file is closed when the
// function returns, so the model reads complete content.
QUrl CsvImportCommandTest::write(const QByteArray &bytes)
{
    const QString path = m_dir.filePath(QStringLiteral("f%1.csv").arg(++m_files));
    QFile file(path);
    // A missing or partial file would make the later checks meaningless, so the run stops here.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return QUrl::fromLocalFile(path);
}

void CsvImportCommandTest::refusals_data()
{
    QTest::addColumn<bool>("freeFlow");
    QTest::addColumn<QByteArray>("csv");
    // Pairs of column index, from 0, and the type set for it. Columns left out keep the type the
    // model gave them; a heading with a question mark then counts as a question.
    QTest::addColumn<Types>("types");
    QTest::addColumn<QString>("problem");

    // Three question columns, of which the first and the third have the same text. Setting the
    // type of some of them gives most of the cases below.
    const QByteArray file("A?,B?,A?,Name\n1,2,3,x\n");
    // All three question columns get another type, so none is left.
    QTest::addRow("no question") << false << file << Types{{0, 1}, {1, 0}, {2, 1}}
                                 << "Please select at least one question.";
    // The file breaks two rules, and only the first one checked is reported: too many questions
    // comes before duplicates.
    QTest::addRow("free flow, two questions before duplicates")
        << true << file << Types{} << "Only one question may be selected in free flow text mode.";
    // Without column 1 both remaining questions read "A?". That is one distinct question, so the
    // limit of one is kept and the duplicate is what gets reported.
    QTest::addRow("free flow, one question twice")
        << true << file << Types{{1, 1}}
        << "One or more identical questions appear multiple times.";
    // Both a duplicate and a lack of rows apply here; the duplicate is named.
    QTest::addRow("duplicates before no rows")
        << false << QByteArray("A?,A?\n") << Types{}
        << "One or more identical questions appear multiple times.";
    QTest::addRow("no rows") << false << QByteArray("A?,B\n") << Types{}
                             << "The selected file has no entries to import.";
    // With columns 1 and 2 set to another type, only the first "A?" is left, which free flow
    // allows.
    QTest::addRow("free flow, one question") << true << file << Types{{1, 0}, {2, 0}} << QString();
    QTest::addRow("structured, two questions") << false << file << Types{{2, 3}} << QString();
}

void CsvImportCommandTest::refusals()
{
    QFETCH(bool, freeFlow);
    QFETCH(QByteArray, csv);
    QFETCH(Types, types);
    QFETCH(QString, problem);

    QVERIFY(open(freeFlow ? Start::GeneratedFreeFlow : Start::Generated));
    TransposedCSVImportModel model;
    model.openFile(write(csv));
    for (const auto &type : qAsConst(types))
        model.setSectionType(type.first, type.second);

    // Without the box nothing is shown.
    BoxReader reader;
    // Asked without the box first, while the reader is not armed.
    QCOMPARE(model.canImport(false), problem.isEmpty());
    QCOMPARE(reader.shown, 0);
    if (!problem.isEmpty())
        reader.arm();
    QCOMPARE(model.canImport(true), problem.isEmpty());
    if (problem.isEmpty()) {
        QCOMPARE(reader.shown, 0);
        return;
    }
    QCOMPARE(reader.shown, 1);
    QCOMPARE(reader.title, QStringLiteral("Error"));
    QCOMPARE(reader.text,
             QStringLiteral("Cannot start import. Please fix the following problem:\n\n") + problem);

    // A refused import never reaches the stack, and nothing reaches the project.
    const QJsonObject before = projectDocument();
    UndoManager manager(TPJFile::instance());
    // The result tells whether the model has sources, not whether a command was pushed. "no
    // question" returns true and "no rows" returns false, yet the stack stays empty for both.
    QCOMPARE(manager.importSourcesFromCSV(&model), model.sourcesCount() > 0);
    QCOMPARE(manager.count(), 0);
    settle();
    QCOMPARE(projectDocument(), before);
}

void CsvImportCommandTest::roundTrip_data()
{
    QTest::addColumn<Start>("start");
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<Types>("types");
    QTest::addColumn<Check>("check");

    const Setup none = [](TPJFile *) {};
    // A new project starts with one blank question of order 1. It goes, since no source has
    // answered it, but the imported questions still count on from it: 2 and 3.
    QTest::addRow("new project: blank question deleted, orders 2 and 3")
        << Start::NewStructured << none << QByteArray("Q1?,Q2?\na1,b1\na2,b2\n") << Types{}
        << Check([] {
               return expect("questions", questionRows(), QStringList{"Q1?/2", "Q2?/3"})
                      + expect("Q1", answersTo("Q1?"), QStringList{"a1", "a2"})
                      + expect("Q2", answersTo("Q2?"), QStringList{"b1", "b2"});
           });
    QTest::addRow("sources exist: blank question kept, empty answers to it")
        << Start::NewStructured << Setup([](TPJFile *file) {
               // One stored source with an answer is enough to keep the blank question.
               const int sourceId = IdManager::instance()->nextSourceId();
               file->saveSource(Source(sourceId, QStringLiteral("Old"), QString(), QString(),
                                       QDateTime::currentDateTime()));
               file->saveAnswer(QuestionAnswer(IdManager::instance()->nextAnswerId(),
                                               storedQuestions().first().questionId(), sourceId,
                                               QStringLiteral("ann"), QStringLiteral("old text"),
                                               QDateTime::currentDateTime()));
               settle();
           })
        << QByteArray("Q1?,Q2?\na1,b1\n") << Types{} << Check([] {
               return expect("questions", questionRows(), QStringList{"/1", "Q1?/2", "Q2?/3"})
                      + expect("blank", answersTo(QString()), QStringList{"old text", ""})
                      + expect("Q1", answersTo("Q1?"), QStringList{"", "a1"});
           });
    // Columns are matched to stored questions by text. "Known?" keeps its order 2 and only "New?"
    // is added, while the imported source gets an empty answer to the first question.
    QTest::addRow("existing question reused")
        << Start::Generated
        << Setup([](TPJFile *file) { renameQuestion(file, 2, QStringLiteral("Known?")); })
        << QByteArray("Known?,New?\nk1,n1\n") << Types{} << Check([] {
               return expect("questions", questionRows(),
                             QStringList{"Question 1/1", "Known?/2", "New?/3"})
                      + expect("known", answersTo("Known?", 2), QStringList{"k1"})
                      + expect("first", answersTo("Question 1", 2), QStringList{""});
           });
    // Two columns named "Tag" make one key that allows several values. S1 has "red" in both and
    // gets one link; S2 gets two. Only two values are stored in all, "red" and "blue".
    QTest::addRow("key heading two columns, equal cells linked once")
        << Start::NewStructured << none
        << QByteArray("Q?,Tag,Tag,Title\na,red,red,S1\nb,red,blue,S2\n") << Types{{3, 3}}
        << Check([] {
               return expect("links", metadataRows(),
                             QStringList{"S1 Tag*: red", "S2 Tag*: blue", "S2 Tag*: red"})
                      + expect("values",
                               TPJFile::instance()->dataHelper().findAll<SourceMetadataValue>().size(),
                               2);
           });
    // Three values in the end: the stored 40, which row D reuses, 30 for A and B, and Rome for B
    // and C. An empty cell makes no link, and "Age" is not created a second time.
    QTest::addRow("value reused across rows, empty cells, existing key reused")
        << Start::Generated << Setup([](TPJFile *file) {
               const SourceMetadataKey key(IdManager::instance()->nextSourceMetadataKeyId(), false,
                                           false, QStringLiteral("Age"));
               file->saveMetadataKey(key);
               file->saveMetadataValue(
                   SourceMetadataValue(IdManager::instance()->nextSourceMetadataValueId(),
                                       key.keyId(), "40"));
               settle();
           })
        << QByteArray("Q?,Age,City,Title\na,30,,A\nb,30,Rome,B\nc,,Rome,C\nd,40,,D\n")
        << Types{{3, 3}} << Check([] {
               return expect("links", metadataRows(),
                             QStringList{"A Age: 30", "B Age: 30", "B City: Rome", "C City: Rome",
                                         "D Age: 40"})
                      + expect("values",
                               TPJFile::instance()->dataHelper().findAll<SourceMetadataValue>().size(),
                               3)
                      + expect("keys",
                               TPJFile::instance()->dataHelper().findAll<SourceMetadataKey>().size(),
                               2);
           });
    // In CSV a doubled quote inside a quoted cell is one quote, so the cells read "quoted", "T"
    // and "v" with their quotes. The second row has no title and is named after its source id; its
    // empty Kind makes no link.
    QTest::addRow("quotes dropped from answers and values, kept in titles; Source N")
        << Start::NewStructured << none
        << QByteArray("Q?,Title,Kind\n\"\"\"quoted\"\"\",\"\"\"T\"\"\",\"\"\"v\"\"\"\nplain,,\n")
        << Types{{1, 3}} << Check([] {
               const QList<Source> sources = storedSources();
               return expect("titles",
                             QStringList{sources.value(0).title(), sources.value(1).title()},
                             QStringList{"\"T\"", QStringLiteral("Source %1")
                                                      .arg(sources.value(1).sourceId())})
                      + expect("answers", answersTo("Q?"), QStringList{"quoted", "plain"})
                      + expect("links", metadataRows(), QStringList{"\"T\" Kind: v"});
           });
    // The heading is a quoted cell holding two quotes. Without them nothing is left, so the
    // position stands in, counted from 1: "Column 2".
    QTest::addRow("a property column without a name is named by its position")
        << Start::NewStructured << none << QByteArray("Q?,\"\"\"\"\"\",Kind\na,x,k\n") << Types{}
        << Check([] {
               const int source = storedSources().value(0).sourceId();
               return expect("links", metadataRows(),
                             QStringList{QStringLiteral("Source %1 Column 2: x").arg(source),
                                         QStringLiteral("Source %1 Kind: k").arg(source)})
                      + expect("answers", answersTo("Q?"), QStringList{"a"});
           });
    QByteArray manyRows("Q1?,Q2?,Size\n");
    // Sizes repeat as s0, s1, s2, so 200 rows give 200 links but only three values.
    for (int row = 0; row < 200; ++row)
        manyRows += QByteArray::number(row) + ",b,s" + QByteArray::number(row % 3) + "\n";
    QTest::addRow("more children than run without waiting for the service")
        << Start::NewStructured << none << manyRows << Types{} << Check([] {
               const QStringList first = answersTo("Q1?");
               // The first and the last answer show that the rows kept their order and none was
               // lost at the ends.
               return expect("sources", QString::number(storedSources().size()), "200")
                      + expect("ends", QStringList{first.value(0), first.value(199)},
                               QStringList{"0", "199"})
                      + expect("links", QString::number(metadataRows().size()), "200")
                      + expect("values",
                               TPJFile::instance()->dataHelper().findAll<SourceMetadataValue>().size(),
                               3);
           });
    // Free flow allows a single question, so "Text?" is not added; its column becomes the answers
    // to the question already there.
    QTest::addRow("free flow with sources keeps one question")
        << Start::GeneratedFreeFlow << none << QByteArray("Text?\nhello\n") << Types{} << Check([] {
               return expect("questions", questionRows(), QStringList{"Question 1/1"})
                      + expect("answers", answersTo("Question 1", 2), QStringList{"hello"});
           });
    // Without sources the blank question can give way: "Text?" replaces it with order 2, and there
    // is still just one question.
    QTest::addRow("free flow, new project: the file's question in place of the blank one")
        << Start::NewFreeFlow << none << QByteArray("Title,Text?\nOne,hello\n") << Types{{0, 3}}
        << Check([] {
               return expect("questions", questionRows(), QStringList{"Text?/2"})
                      + expect("answers", answersTo("Text?"), QStringList{"hello"});
           });
    // Question 1 has the very text used as marker. The "Name" column must not be taken for it: the
    // answer to question 1 has to be empty, not "ann".
    QTest::addRow("a question named like the marker takes no other column")
        << Start::Generated << Setup([](TPJFile *file) {
               renameQuestion(file, 1, QStringLiteral("__TESSARO_INVALID_QUESTION"));
           })
        << QByteArray("Name,Q?\nann,a\n") << Types{{0, 0}} << Check([] {
               return expect("marker", answersTo("__TESSARO_INVALID_QUESTION", 2), QStringList{""})
                      + expect("Q", answersTo("Q?", 2), QStringList{"a"});
           });
}

void CsvImportCommandTest::roundTrip()
{
    QFETCH(Start, start);
    QFETCH(Setup, setup);
    QFETCH(QByteArray, csv);
    QFETCH(Types, types);
    QFETCH(Check, check);

    TPJFile *session = TPJFile::instance();
    QVERIFY(open(start));
    setup(session);
    VERIFY_PROJECT_INVARIANT();
    // Taken after the setup, so undo has to bring back the prepared project and not an empty one.
    const QJsonObject before = projectDocument();

    TransposedCSVImportModel model;
    QVERIFY(model.openFile(write(csv)));
    for (const auto &type : qAsConst(types))
        model.setSectionType(type.first, type.second);
    UndoManager manager(session);
    // Both spies are in place before the import, so their counts cover every step from the first.
    QSignalSpy metadataReloads(session->operationManager(),
                               &BatchOperationManager::metadataBatchUpdateFinished);
    QSignalSpy sourcesReloads(session->operationManager(),
                              &BatchOperationManager::sourcesBatchUpdateFinished);
    // Do, undo and redo each have to raise both signals exactly once, so the expected total equals
    // the number of steps so far. The counts are read before settle(): the signals have to be out
    // when the call returns.
    const auto step = [&](int reloads) {
        QCOMPARE(metadataReloads.count(), reloads);
        QCOMPARE(sourcesReloads.count(), reloads);
        settle();
        VERIFY_PROJECT_INVARIANT();
    };

    QVERIFY(manager.importSourcesFromCSV(&model));
    // However many questions, sources and links the file brings, the user undoes them in one step.
    QCOMPARE(manager.count(), 1);
    step(1);
    QString wrong = check();
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    // Kept without time stamps, to be compared with the state after redo by ids and content alone.
    const QJsonObject imported = projectDocument(true);

    manager.undo();
    step(2);
    // Compared with time stamps: undo has to leave the older rows exactly as they were.
    QCOMPARE(projectDocument(), before);

    // Redo stores the same rows under the same ids.
    manager.redo();
    step(3);
    wrong = check();
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    QCOMPARE(projectDocument(true), imported);

    // A second undo, because redo has to leave the command in a state from which it can be taken
    // back again.
    manager.undo();
    step(4);
    QCOMPARE(projectDocument(), before);
}

// The message boxes need a widget application, which this macro creates when the widgets module is
// in use.
QTEST_MAIN(CsvImportCommandTest)
#include "tst_csvimportcommand.moc"
