// The source, question, answer and metadata commands and the import of one structured source,
// against the real local service on a fresh project per case (three sources, two structured
// questions): one
// round trip of every command with its rows compared whole, and the commands that must never
// reach the stack.

#include "addanswercommand.h"
#include "addmetadatacommand.h"
#include "addmetadatakeycommand.h"
#include "addmetadatavaluecommand.h"
#include "addquestioncommand.h"
#include "addsourcecommand.h"
#include "advancedaddmetadatacommand.h"
#include "batchoperationmanager.h"
#include "commandfixture.h"
#include "commandtable.h"
#include "deleteanswercommand.h"
#include "deletemetadatacommand.h"
#include "deletemetadatakeycommand.h"
#include "deletemetadatavaluecommand.h"
#include "deletequestioncommand.h"
#include "deletesourcecommand.h"
#include "deletesourcemetadataforkeycommand.h"
#include "importsourcecommand.h"
#include "roundtrip.h"
#include "undomanager.h"
#include "updateanswercommand.h"
#include "updatemetadatacommand.h"
#include "updatemetadatakeycommand.h"
#include "updatemetadatavaluecommand.h"
#include "updatequestioncommand.h"
#include "updatequestionsordercommand.h"
#include "updatesourcecommand.h"

#include <QJsonDocument>
#include <QRegularExpression>
#include <QtTest>

#include <functional>

namespace {

// Every stored row of the tables that these commands touch, whole, sorted.
QStringList wholeState()
{
    // Each table is read back from the service instead of from the models, and the final sort
    // makes two states comparable whatever order the service returns. Comparing whole rows means
    // that an undo which restores a row with one changed field still fails.
    QStringList rows = rowsOf<Source>(QStringLiteral("source"))
                       + rowsOf<Question>(QStringLiteral("question"))
                       + rowsOf<QuestionAnswer>(QStringLiteral("answer"))
                       + rowsOf<SourceMetadataKey>(QStringLiteral("key"))
                       + rowsOf<SourceMetadataValue>(QStringLiteral("value"))
                       + rowsOf<SourceMetadata>(QStringLiteral("link"));
    rows += storedState();
    rows.sort();
    return rows;
}

// Counts the stored answers of one source; the default of -1 stands for answers to any question.
// Each comparison adds 0 or 1 to the count.
int answersOf(int sourceId, int questionId = -1)
{
    int count = 0;
    for (const QuestionAnswer &answer : TPJFile::instance()->dataHelper().findAll<QuestionAnswer>())
        count += answer.sourceId() == sourceId
                 && (questionId == -1 || answer.questionId() == questionId);
    return count;
}

// Counts over all sources, so a question that is answered by each of three sources gives 3.
int answersTo(int questionId)
{
    int count = 0;
    for (const QuestionAnswer &answer : TPJFile::instance()->dataHelper().findAll<QuestionAnswer>())
        count += answer.questionId() == questionId;
    return count;
}

// Stores a key straight through the session and not through a command, so it prepares a case
// without adding a step to any undo stack. It settles before returning, so that a command built
// next finds the key. The returned copy carries the new id.
SourceMetadataKey storeKey(const QString &name, bool multipleChoice = false)
{
    const SourceMetadataKey key(IdManager::instance()->nextSourceMetadataKeyId(), multipleChoice,
                                false, name);
    TPJFile::instance()->saveMetadataKey(key);
    settle();
    return key;
}

// The key must be stored first, as its id goes into the value; callers therefore nest the calls as
// storeValue(storeKey(...).keyId(), ...).
SourceMetadataValue storeValue(int keyId, const QString &text)
{
    const SourceMetadataValue value(IdManager::instance()->nextSourceMetadataValueId(), keyId, text);
    TPJFile::instance()->saveMetadataValue(value);
    settle();
    return value;
}

// Key id and value id both come from the one value, so a prepared link cannot name a value under a
// foreign key.
SourceMetadata storeLink(const SourceMetadataValue &value, int sourceId)
{
    const SourceMetadata link(IdManager::instance()->nextSourceMetadataId(), sourceId,
                              value.keyId(), value.valueId(), QStringLiteral("ann"),
                              QDateTime::currentDateTime());
    TPJFile::instance()->saveMetadata(link);
    settle();
    return link;
}

// The stored answer of the source to the question.
QuestionAnswer storedAnswer(int sourceId, int questionId)
{
    return TPJFile::instance()->getQuestionAnswerModel()->findBySourceAndQuestion(sourceId,
                                                                                  questionId);
}

// Builds one entry of the list that ImportSourceCommand takes; the import reads the texts under
// these two names.
QVariantMap pair(const QString &question, const QString &answer)
{
    return QVariantMap{{QStringLiteral("question"), question}, {QStringLiteral("answer"), answer}};
}

// The texts of the stored questions in the service's order, and the answers of one source as
// "question: answer", sorted.
QStringList questionTexts()
{
    QStringList texts;
    for (const Question &question : TPJFile::instance()->dataHelper().findAll<Question>())
        texts.append(question.question());
    return texts;
}

QStringList answersOfSource(int sourceId)
{
    QStringList rows;
    TPJFile *session = TPJFile::instance();
    for (const QuestionAnswer &answer : session->dataHelper().findAll<QuestionAnswer>()) {
        // A source with two answers to equally named questions gives two rows here, which the
        // import of a question named twice relies on.
        if (answer.sourceId() == sourceId)
            rows.append(session->question(answer.questionId()).question() + QStringLiteral(": ")
                        + answer.textAnswer());
    }
    rows.sort();
    return rows;
}

} // namespace

// Runs each command against a project that init() opens anew, so no case sees rows of another. The
// table-driven cases hold a maker, which prepares rows and builds the command, and for a round
// trip also a check that returns an empty string on success or a text saying what is wrong. The
// remaining cases drive the undo manager by hand, where the number of steps, signals or the ids
// matter. Since a save may still be under way when a call returns, the tests settle before they
// read stored rows.
class StructureCommandsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void roundTrip_data();
    void roundTrip();
    void discarded_data();
    void discarded();
    void tenValuesOneBatch();
    void managerMethods();
    void import_data();
    void import();
    void importSingleQuestion();
    void importsOfOneMacro();

private:
    // The rows that pass false are those whose command leaves a source without an answer to a
    // question, or with two answers to the same one.
    void checkInvariant(bool everyAnswer);

    // Started once for the whole run; openNext() then replaces the open project for each case.
    FreshProjects m_projects;
};

void StructureCommandsTest::initTestCase()
{
    QVERIFY(m_projects.start());
}

// Runs before each data row as well as before each plain test. The project has three sources and
// two questions, thus six answers, and the counts expected below build on these numbers. Ids start
// at 1.
void StructureCommandsTest::init()
{
    QVERIFY(m_projects.openNext(3, 2, true));
    VERIFY_PROJECT_INVARIANT();
}

void StructureCommandsTest::cleanupTestCase()
{
    TPJFile::instance()->closeAndReset();
}

void StructureCommandsTest::checkInvariant(bool everyAnswer)
{
    checkNoBreaches(projectInvariantBreaches(everyAnswer));
}

// Qt Test calls this once, before init() has opened the project of the first row. The rows must
// therefore hold functions and not finished commands: a command built here would refer to a
// project that is replaced before it runs.
void StructureCommandsTest::roundTrip_data()
{
    QTest::addColumn<CommandMaker>("make");
    QTest::addColumn<DoneCheck>("done");
    QTest::addColumn<bool>("everyAnswer");

    // The question is passed with id 0 and gets its real id from the command, so the check takes
    // the id from the last stored question. It then expects one answer from each of the three
    // sources.
    QTest::addRow("question added to three sources") << CommandMaker([](TPJFile *file) {
        return new AddQuestionCommand(Question(0, QStringLiteral("Third"), 3), file);
    }) << DoneCheck([] {
        const QStringList texts = questionTexts();
        const int id = TPJFile::instance()->dataHelper().findAll<Question>().last().questionId();
        return texts.contains(QStringLiteral("Third")) ? expectCount("answers", answersTo(id), 3)
                                                       : QStringLiteral("no question");
    }) << true;
    // Neither the id nor the title is usable as given: the command has to assign an id and make
    // the title from it, so that a source with id 4 is called "Source 4". Its two answers are one
    // for each question.
    QTest::addRow("source added, blank title, id 0") << CommandMaker([](TPJFile *file) {
        return new AddSourceCommand(Source(0, QStringLiteral("  "), QString(), QString(), {}), file);
    }) << DoneCheck([] {
        const QList<Source> sources = TPJFile::instance()->dataHelper().findAll<Source>();
        const Source added = sources.last();
        if (sources.size() != 4
            || added.title() != QStringLiteral("Source %1").arg(added.sourceId()))
            return QStringLiteral("source %1 titled %2").arg(added.sourceId()).arg(added.title());
        return expectCount("answers", answersOf(added.sourceId()), 2);
    }) << true;
    // Here the id 12 is given and must be kept. The last argument turns off the creation of
    // answers, so the source breaks the rule that each source answers each question, and the row
    // passes false.
    QTest::addRow("source added without answers") << CommandMaker([](TPJFile *file) {
        return new AddSourceCommand(Source(12, QString(), QString(), QString(), {}), file, false);
    }) << DoneCheck([] {
        if (TPJFile::instance()->sourceTitle(12) != QStringLiteral("Source 12"))
            return QStringLiteral("title %1").arg(TPJFile::instance()->sourceTitle(12));
        return expectCount("answers", answersOf(12), 0);
    }) << false;
    // Two of the three codings lie in source 1 and go with it; the one of motif 1 in source 2
    // stays. The value "30" is linked to both sources, so only one of its links may go.
    QTest::addRow("source deleted with everything of it") << CommandMaker([](TPJFile *file) {
        storeCodings({coding(1, 1, 1, 0, 10, "bob"), coding(2, 1, 2, 5, 9, "bob"),
                      coding(1, 2, 1, 0, 10, "bob")});
        storeMemo(memo(1, 2, 3, 9, QStringLiteral("note")));
        const SourceMetadataValue value = storeValue(storeKey(QStringLiteral("Age")).keyId(), "30");
        storeLink(value, 1);
        storeLink(value, 2);
        return new DeleteSourceCommand(1, file);
    }) << DoneCheck([] {
        const QStringList state = wholeState();
        // The two alternatives match the two forms in which rows name a source. The comma or brace
        // after the 1 keeps ids such as 10 or 12 from matching.
        const QRegularExpression ofSourceOne(QStringLiteral("\"sourceId\":1[,}]| in 1/"));
        for (const QString &row : state) {
            if (row.contains(ofSourceOne))
                return QStringLiteral("left: ") + row;
        }
        return expectCount("codings", storedState().filter(QStringLiteral("coding")).size(), 1);
    }) << true;
    // Both codings are of motif 1, one in an answer to question 2 and one in an answer to question
    // 1. Only the second may survive. The two counts are joined, so the result is empty only if
    // both are right.
    QTest::addRow("question deleted everywhere") << CommandMaker([](TPJFile *file) {
        storeCodings({coding(1, 1, 2, 0, 10, "bob"), coding(1, 3, 1, 0, 10, "bob")});
        return new DeleteQuestionCommand(2, file);
    }) << DoneCheck([] {
        return expectCount("answers to 2", answersTo(2), 0)
               + expectCount("codings", storedState().size(), 1);
    }) << true;
    // Saving an answer unchanged counts as a valid step, unlike an unchanged source title or
    // question, which discarded_data() expects to be dropped.
    QTest::addRow("answer updated unchanged") << CommandMaker([](TPJFile *file) {
        return new UpdateAnswerCommand(storedAnswer(1, 1), file);
    }) << DoneCheck([] { return QString(); }) << true;
    QTest::addRow("answer updated") << CommandMaker([](TPJFile *file) {
        QuestionAnswer changed = storedAnswer(2, 1);
        changed.setAnswer(QStringLiteral("A new text"));
        return new UpdateAnswerCommand(changed, file);
    }) << DoneCheck([] {
        return storedAnswer(2, 1).textAnswer() == QStringLiteral("A new text")
                   ? QString()
                   : storedAnswer(2, 1).textAnswer();
    }) << true;
    // The answer is passed with id 2, question 2 and source 3. As that id is taken, the command
    // must choose another. Source 3 then has two answers to question 2, which is why the row
    // passes false.
    QTest::addRow("answer added, new id") << CommandMaker([](TPJFile *file) {
        return new AddAnswerCommand(QuestionAnswer(2, 2, 3, QString(), QStringLiteral("second"),
                                                   QDateTime()),
                                    file);
    }) << DoneCheck([] {
        // Answer 2 is source 1's to question 2: the new answer did not take its id.
        return expectCount("answers", answersOf(3, 2), 2)
               + expectCount("answers of source 1 to 2", answersOf(1, 2), 1);
    }) << false;
    // The coding lies in the answer of source 3 to question 2, so it has to go with the answer and
    // come back with it on undo.
    QTest::addRow("answer deleted") << CommandMaker([](TPJFile *file) {
        storeCodings({coding(1, 3, 2, 0, 10, "bob")});
        return new DeleteAnswerCommand(storedAnswer(3, 2).answerId(), file);
    }) << DoneCheck([] {
        return expectCount("answers", answersOf(3, 2), 0)
               + expectCount("codings", storedState().size(), 0);
    }) << false;
    QTest::addRow("source title updated") << CommandMaker([](TPJFile *file) {
        Source changed = file->source(2);
        changed.setTitle(QStringLiteral("Renamed"));
        return new UpdateSourceCommand(changed, file);
    }) << DoneCheck([] {
        return TPJFile::instance()->sourceTitle(2) == QStringLiteral("Renamed")
                   ? QString()
                   : TPJFile::instance()->sourceTitle(2);
    }) << true;
    QTest::addRow("question updated") << CommandMaker([](TPJFile *file) {
        Question changed = file->question(2);
        changed.setQuestion(QStringLiteral("Why?"));
        return new UpdateQuestionCommand(changed, file);
    }) << DoneCheck([] {
        return questionTexts().contains(QStringLiteral("Why?")) ? QString()
                                                                : questionTexts().join(", ");
    }) << true;
    // The list names the question ids in their new order, and a question's order is its place
    // counted from 1: question 2 comes first and gets 1.
    QTest::addRow("questions reordered") << CommandMaker([](TPJFile *file) {
        return new UpdateQuestionsOrderCommand({2, 1}, file);
    }) << DoneCheck([] {
        return expectCount("order of question 2", TPJFile::instance()->question(2).questionOrder(),
                           1);
    }) << true;

    // "Age" takes its values "30" and "40" and three links with it. The second key with its value
    // "kept" shows that the deletion stays within the one key, hence the expected counts of 1, 1
    // and 0.
    QTest::addRow("key with two values deleted") << CommandMaker([](TPJFile *file) {
        const SourceMetadataKey key = storeKey(QStringLiteral("Age"));
        const SourceMetadataValue linked = storeValue(key.keyId(), "30");
        storeValue(key.keyId(), "40");
        for (int source = 1; source <= 3; ++source)
            storeLink(linked, source);
        storeValue(storeKey(QStringLiteral("Other")).keyId(), "kept");
        return new DeleteMetadataKeyCommand(key.keyId(), file);
    }) << DoneCheck([] {
        return expectCount("keys", rowsOf<SourceMetadataKey>("key").size(), 1)
               + expectCount("values", rowsOf<SourceMetadataValue>("value").size(), 1)
               + expectCount("links", rowsOf<SourceMetadata>("link").size(), 0);
    }) << true;
    // Only the value id is right in the object passed; key id and text differ from the stored row.
    // The command must delete by the id, and undo must bring back the stored row and not the one
    // passed in, which the comparison of whole rows would show.
    QTest::addRow("value deleted through a differing value") << CommandMaker([](TPJFile *file) {
        const SourceMetadataValue value = storeValue(storeKey(QStringLiteral("Age")).keyId(), "30");
        storeLink(value, 2);
        return new DeleteMetadataValueCommand(SourceMetadataValue(value.valueId(), value.keyId() + 5,
                                                                  QStringLiteral("other")),
                                              file);
    }) << DoneCheck([] {
        return expectCount("values", rowsOf<SourceMetadataValue>("value").size(), 0)
               + expectCount("links", rowsOf<SourceMetadata>("link").size(), 0);
    }) << true;
    // An empty list of values is still a valid command for a new key, since the key itself is the
    // change.
    QTest::addRow("new key without values") << CommandMaker([](TPJFile *file) {
        auto *command = new AdvancedAddMetadataCommand(file);
        command->init(QStringLiteral("Age"), {}, 1);
        return command;
    }) << DoneCheck([] {
        return expectCount("keys", rowsOf<SourceMetadataKey>("key").size(), 1)
               + expectCount("values", rowsOf<SourceMetadataValue>("value").size(), 0);
    }) << true;
    // The second "30" is dropped, which leaves two values. Source 0 stands for no source, so
    // nothing is linked.
    QTest::addRow("repeated value added once") << CommandMaker([](TPJFile *file) {
        auto *command = new AdvancedAddMetadataCommand(file);
        command->init(QStringLiteral("Age"), {"30", "40", "30"}, 0);
        return command;
    }) << DoneCheck([] {
        return expectCount("values", rowsOf<SourceMetadataValue>("value").size(), 2)
               + expectCount("links", rowsOf<SourceMetadata>("link").size(), 0);
    }) << true;
    // "30" is known already, so of the two values only "40" is new, and a single new value is
    // linked to the source. A single-choice key allows one link per source: the link of source 1
    // moves from "30" to "40" and the count stays 1.
    QTest::addRow("new value changes a single-choice link") << CommandMaker([](TPJFile *file) {
        const SourceMetadataKey key = storeKey(QStringLiteral("Age"));
        storeLink(storeValue(key.keyId(), "30"), 1);
        auto *command = new AdvancedAddMetadataCommand(file);
        command->init(QStringLiteral("Age"), {"30", "40"}, 1);
        return command;
    }) << DoneCheck([] {
        const QList<SourceMetadata> links
            = TPJFile::instance()->dataHelper().findAll<SourceMetadata>();
        const SourceMetadataValue added
            = TPJFile::instance()->dataHelper().findAll<SourceMetadataValue>().last();
        return expectCount("links", links.size(), 1)
               + expectCount("linked value", links.first().valueId(), added.valueId());
    }) << true;
    // The second argument of storeKey makes the key multiple-choice, so "blue" is linked beside
    // "red" and source 1 ends with two links.
    QTest::addRow("new value adds a multiple-choice link") << CommandMaker([](TPJFile *file) {
        const SourceMetadataKey key = storeKey(QStringLiteral("Tags"), true);
        storeLink(storeValue(key.keyId(), "red"), 1);
        auto *command = new AdvancedAddMetadataCommand(file);
        command->init(QStringLiteral("Tags"), {"blue"}, 1);
        return command;
    }) << DoneCheck([] { return expectCount("links", rowsOf<SourceMetadata>("link").size(), 2); })
                                                           << true;
    QTest::addRow("link added") << CommandMaker([](TPJFile *file) {
        const SourceMetadataValue value = storeValue(storeKey(QStringLiteral("Age")).keyId(), "30");
        return new AddMetadataCommand(value.keyId(), value.valueId(), 3, file);
    }) << DoneCheck([] { return expectCount("links", rowsOf<SourceMetadata>("link").size(), 1); })
                                << true;
    QTest::addRow("link, key and value updated") << CommandMaker([](TPJFile *file) {
        const SourceMetadataKey key = storeKey(QStringLiteral("Age"));
        const SourceMetadataValue value = storeValue(key.keyId(), "30");
        const SourceMetadataValue other = storeValue(key.keyId(), "40");
        SourceMetadata link = storeLink(value, 3);
        link.setValueId(other.valueId());
        SourceMetadataKey renamed = key;
        renamed.setKey(QStringLiteral("Years"));
        SourceMetadataValue changed = value;
        changed.setValue(QStringLiteral("31"));
        // One step of three updates.
        auto *all = new FileManipulationCommand(file);
        // Each update gets the common command as its parent, which then owns it and runs it as
        // part of itself; only the parent is pushed. The link moves to "40", while the text "30"
        // becomes "31", so the check finds the link at the last stored value.
        new UpdateMetadataCommand(link, file, all);
        new UpdateMetadataKeyCommand(renamed, file, all);
        new UpdateMetadataValueCommand(changed, file, all);
        return all;
    }) << DoneCheck([] {
        DataHelper &service = TPJFile::instance()->dataHelper();
        return (service.findAll<SourceMetadataKey>().first().key() == QStringLiteral("Years")
                && service.findAll<SourceMetadataValue>().first().value() == QStringLiteral("31")
                && service.findAll<SourceMetadata>().first().valueId()
                       == service.findAll<SourceMetadataValue>().last().valueId())
                   ? QString()
                   : QStringLiteral("not updated");
    }) << true;
    // Source 1 holds "red" and "blue" and loses both links in one step. The link of source 2 to
    // "green" is under the same key and must stay, which gives 1.
    QTest::addRow("a source's values of a key removed") << CommandMaker([](TPJFile *file) {
        const SourceMetadataKey key = storeKey(QStringLiteral("Tags"), true);
        storeLink(storeValue(key.keyId(), "red"), 1);
        storeLink(storeValue(key.keyId(), "blue"), 1);
        storeLink(storeValue(key.keyId(), "green"), 2);
        return new DeleteSourceMetadataForKeyCommand(key.keyId(), file->source(1), file);
    }) << DoneCheck([] { return expectCount("links", rowsOf<SourceMetadata>("link").size(), 1); })
                                                        << true;
}

// The manager is local to the case, so its stack starts empty and is gone at the end.
void StructureCommandsTest::roundTrip()
{
    QFETCH(CommandMaker, make);
    QFETCH(DoneCheck, done);
    QFETCH(bool, everyAnswer);
    TPJFile *session = TPJFile::instance();
    UndoManager manager(session);
    // The command is made before checkRoundTrip() is called. The rows that the maker stores are
    // therefore part of the starting state and must still be there after undo.
    FileManipulationCommand *command = make(session);
    // Once the command is undone the project is whole again, so the strict check applies whatever
    // the row says; the row's flag matters only while the command is in effect.
    checkRoundTrip(manager, {[&] { QVERIFY(manager.pushIfValidOrDelete(command)); }, wholeState,
                             done, [&](bool undone) { checkInvariant(undone || everyAnswer); }});
}

// Each maker returns a command that has nothing to change or that names something the project does
// not hold. Such a command must be dropped without a trace in the stack or in the stored rows. The
// id 4711 belongs to no row of the small project.
void StructureCommandsTest::discarded_data()
{
    QTest::addColumn<CommandMaker>("make");
    QTest::addRow("unchanged source title") << CommandMaker(
        [](TPJFile *file) { return new UpdateSourceCommand(file->source(1), file); });
    QTest::addRow("unchanged question") << CommandMaker(
        [](TPJFile *file) { return new UpdateQuestionCommand(file->question(1), file); });
    QTest::addRow("source not listed")
        << CommandMaker([](TPJFile *file) { return new DeleteSourceCommand(4711, file); });
    QTest::addRow("question not listed")
        << CommandMaker([](TPJFile *file) { return new DeleteQuestionCommand(4711, file); });
    QTest::addRow("update of a question not listed") << CommandMaker([](TPJFile *file) {
        return new UpdateQuestionCommand(Question(4711, QStringLiteral("New?"), 3), file);
    });
    QTest::addRow("answer not listed")
        << CommandMaker([](TPJFile *file) { return new DeleteAnswerCommand(4711, file); });
    // A copy of a real answer with only its id changed, so the unknown id alone can be the reason
    // for dropping the command.
    QTest::addRow("update of an answer not listed") << CommandMaker([](TPJFile *file) {
        QuestionAnswer unknown = storedAnswer(1, 1);
        unknown.setAnswerId(4711);
        return new UpdateAnswerCommand(unknown, file);
    });
    // The order passed is the one the project has at that moment, so no question would move.
    QTest::addRow("questions in their order") << CommandMaker(
        [](TPJFile *file) { return new UpdateQuestionsOrderCommand(file->questionIds(), file); });
    // Neither key nor value is new, so there is nothing to add. Source 1 has no link to "30", yet
    // the command does not make one: it links only values that it adds.
    QTest::addRow("existing key with known values") << CommandMaker([](TPJFile *file) {
        storeValue(storeKey(QStringLiteral("Age")).keyId(), "30");
        auto *command = new AdvancedAddMetadataCommand(file);
        command->init(QStringLiteral("Age"), {"30", "30"}, 1);
        return command;
    });
    QTest::addRow("duplicate link") << CommandMaker([](TPJFile *file) {
        const SourceMetadataValue value = storeValue(storeKey(QStringLiteral("Age")).keyId(), "30");
        storeLink(value, 2);
        return new AddMetadataCommand(value, 2, file);
    });
    QTest::addRow("link to source 0") << CommandMaker([](TPJFile *file) {
        const SourceMetadataValue value = storeValue(storeKey(QStringLiteral("Age")).keyId(), "30");
        return new AddMetadataCommand(value, 0, file);
    });
    // The key exists, and only the value id is unknown, so a valid key alone is not enough.
    QTest::addRow("link to an unknown value") << CommandMaker([](TPJFile *file) {
        const SourceMetadataKey key = storeKey(QStringLiteral("Age"));
        return new AddMetadataCommand(key.keyId(), 4711, 1, file);
    });
    QTest::addRow("key by an empty name") << CommandMaker([](TPJFile *file) {
        auto *command = new AdvancedAddMetadataCommand(file);
        command->init(QString(), {"30"}, 1);
        return command;
    });
    QTest::addRow("key without a name") << CommandMaker([](TPJFile *file) {
        return new AddMetadataKeyCommand(SourceMetadataKey(0, false, false, QString()), file);
    });
    QTest::addRow("value without a key") << CommandMaker([](TPJFile *file) {
        return new AddMetadataValueCommand(SourceMetadataValue(0, 0, QStringLiteral("x")), file);
    });
    // The key has a link, but from source 2. The command is asked about source 1, finds no link to
    // remove and is dropped.
    QTest::addRow("a key that the source holds no value of") << CommandMaker([](TPJFile *file) {
        const SourceMetadataKey key = storeKey(QStringLiteral("Age"));
        storeLink(storeValue(key.keyId(), "30"), 2);
        return new DeleteSourceMetadataForKeyCommand(key.keyId(), file->source(1), file);
    });
    // The link is read back from the model by its id, so the command gets just what is listed and
    // finds no difference.
    QTest::addRow("unchanged link") << CommandMaker([](TPJFile *file) {
        const SourceMetadata link
            = storeLink(storeValue(storeKey(QStringLiteral("Age")).keyId(), "30"), 2);
        return new UpdateMetadataCommand(file->getSourceMetadataModel()->findItemWithId(
                                             link.metadataId()),
                                         file);
    });
    // Without pairs not even the source is added, although a title is given.
    QTest::addRow("empty import") << CommandMaker(
        [](TPJFile *file) { return new ImportSourceCommand(QStringLiteral("Empty"), {}, file); });
}

void StructureCommandsTest::discarded()
{
    QFETCH(CommandMaker, make);
    TPJFile *session = TPJFile::instance();
    UndoManager manager(session);
    // The maker runs before checkDiscarded() begins, so the keys, values and links it stores
    // belong to the state that must stay unchanged.
    checkDiscarded(manager, make(session), wholeState, [] { VERIFY_PROJECT_INVARIANT(); });
}

void StructureCommandsTest::tenValuesOneBatch()
{
    TPJFile *session = TPJFile::instance();
    UndoManager manager(session);
    // Counts how often a batch ends. Push, undo and redo of the ten values must each end one, so
    // the count goes 1, 2, 3 and does not grow with the number of values.
    QSignalSpy finished(session->operationManager(),
                        &BatchOperationManager::metadataBatchUpdateFinished);
    QVariantList values;
    for (int i = 1; i <= 10; ++i)
        values.append(QString::number(i));
    // With a source: more than one value links none.
    auto *command = new AdvancedAddMetadataCommand(session);
    command->init(QStringLiteral("Scale"), values, 1);
    QCOMPARE(command->valueCount(), 10);
    QVERIFY(manager.pushIfValidOrDelete(command));
    QCOMPARE(finished.count(), 1);
    settle();
    VERIFY_PROJECT_INVARIANT();
    QCOMPARE(rowsOf<SourceMetadataValue>("value").size(), 10);
    QCOMPARE(rowsOf<SourceMetadata>("link").size(), 0);
    manager.undo();
    QCOMPARE(finished.count(), 2);
    settle();
    VERIFY_PROJECT_INVARIANT();
    QCOMPARE(rowsOf<SourceMetadataValue>("value").size(), 0);
    // The command also made the key "Scale", so undo has to remove the key together with its
    // values.
    QCOMPARE(rowsOf<SourceMetadataKey>("key").size(), 0);
    manager.redo();
    QCOMPARE(finished.count(), 3);
    settle();
    VERIFY_PROJECT_INVARIANT();
    QCOMPARE(rowsOf<SourceMetadataValue>("value").size(), 10);

    // One value runs without the batch.
    manager.addMetadataKeyAndValue(QStringLiteral("Single"), QStringLiteral("only"), 2);
    QCOMPARE(manager.count(), 2);
    // The count stays at 3 although a second step was pushed. The one link stored afterwards is
    // that of "only" to source 2, since a single new value is linked.
    QCOMPARE(finished.count(), 3);
    settle();
    VERIFY_PROJECT_INVARIANT();
    QCOMPARE(rowsOf<SourceMetadata>("link").size(), 1);
}

void StructureCommandsTest::managerMethods()
{
    TPJFile *session = TPJFile::instance();
    UndoManager manager(session);
    QSignalSpy canUndo(&manager, &UndoManager::canUndoChanged);
    // Nothing to change: no step, the extra signal all the same.
    manager.updateSourceTitle(1, session->sourceTitle(1));
    manager.updateSourceIcon(4711, QStringLiteral("pdf"));
    manager.updateQuestionsOrder({2, 1});
    QCOMPARE(manager.count(), 0);
    QCOMPARE(canUndo.count(), 3);

    manager.updateSourceTitle(1, QStringLiteral("Renamed"));
    // The icon's update copies the listed source, which the title's push changes.
    settle();
    manager.updateSourceIcon(1, QStringLiteral("pdf"));
    manager.addSource(Source(0, QStringLiteral("New"), QString(), QString(), {}));
    QCOMPARE(manager.count(), 3);
    settle();
    VERIFY_PROJECT_INVARIANT();
    QCOMPARE(session->source(1).title(), QStringLiteral("Renamed"));
    QCOMPARE(session->source(1).icon(), QStringLiteral("pdf"));

    // A single-choice key: the source's link changes its value, or nothing when it has it.
    const SourceMetadataKey key = storeKey(QStringLiteral("Age"));
    const SourceMetadataValue thirty = storeValue(key.keyId(), "30");
    const SourceMetadataValue forty = storeValue(key.keyId(), "40");
    const SourceMetadata link = storeLink(thirty, 2);
    // Source 2 has "30" already, so no step is added.
    manager.addMetadata(key.keyId(), thirty.valueId(), 2);
    QCOMPARE(manager.count(), 3);
    manager.addMetadata(key.keyId(), forty.valueId(), 2);
    QCOMPARE(manager.count(), 4);
    // Source 3 has no link to this key yet, so this adds one where the call before changed an
    // existing one.
    manager.addMetadata(key.keyId(), forty.valueId(), 3);
    QCOMPARE(manager.count(), 5);
    settle();
    VERIFY_PROJECT_INVARIANT();
    const QList<SourceMetadata> links = session->dataHelper().findAll<SourceMetadata>();
    QCOMPARE(links.size(), 2);
    // The link of source 2 keeps its id and only its value changes, from "30" to "40": it is
    // updated in place, not deleted and added again.
    QCOMPARE(links.first().metadataId(), link.metadataId());
    QCOMPARE(links.first().valueId(), forty.valueId());

    manager.deleteMetadata(key.keyId(), session->source(3));
    // After the change above no link uses "30" any more. Deleting it must leave the link of source
    // 2 to "40" alone, so one link and one value remain, and the two deletions bring the count
    // from 5 to 7.
    manager.deleteMetadataValue(thirty.valueId());
    QCOMPARE(manager.count(), 7);
    settle();
    VERIFY_PROJECT_INVARIANT();
    QCOMPARE(session->dataHelper().findAll<SourceMetadata>().size(), 1);
    QCOMPARE(session->dataHelper().findAll<SourceMetadataValue>().size(), 1);
}

void StructureCommandsTest::import_data()
{
    // The project asks "Question 1" and "Question 2" (the generator's texts are read back).
    QTest::addColumn<QVariantList>("pairs");
    QTest::addColumn<QStringList>("newQuestions");
    QTest::addColumn<QStringList>("answers");
    QTest::addRow("known questions") << QVariantList{pair("@1", "one"), pair("@2", "two")}
                                     << QStringList() << QStringList{"@1: one", "@2: two"};
    // A question that the import does not mention still gets an answer, an empty one, so that the
    // new source answers each question.
    QTest::addRow("one known, the other empty")
        << QVariantList{pair("@2", "two")} << QStringList() << QStringList{"@1: ", "@2: two"};
    // Question texts are compared exactly: a trailing blank or upper case makes a different
    // question. Both pairs thus add a question, the two known ones are left with empty answers,
    // and the source ends with four.
    QTest::addRow("case and blanks make new questions")
        << QVariantList{pair("@1 ", "a"), pair("@upper", "b")} << QStringList{"@1 ", "@upper"}
        << QStringList{"@1 : a", "@1: ", "@2: ", "@upper: b"};
    // The pair is dropped as a whole, so its answer "lost" turns up nowhere.
    QTest::addRow("an empty question text is skipped")
        << QVariantList{pair("", "lost"), pair("@1", "one")} << QStringList()
        << QStringList{"@1: one", "@2: "};
    // Within one import a repeated name is not merged: each of the two pairs makes its own
    // question "Age", so that neither "30" nor "31" is lost.
    QTest::addRow("a question named twice")
        << QVariantList{pair("Age", "30"), pair("@1", "one"), pair("Age", "31")}
        << QStringList{"Age", "Age"} << QStringList{"@1: one", "@2: ", "Age: 30", "Age: 31"};
}

void StructureCommandsTest::import()
{
    QFETCH(QVariantList, pairs);
    QFETCH(QStringList, newQuestions);
    QFETCH(QStringList, answers);
    TPJFile *session = TPJFile::instance();
    const QStringList known = questionTexts();
    QCOMPARE(known.size(), 2);
    // "@1" and "@2" stand for the texts of the project's two questions.
    const auto real = [&](QString text) {
        return text.replace(QLatin1String("@upper"), known.first().toUpper())
            .replace(QLatin1String("@1"), known.at(0))
            .replace(QLatin1String("@2"), known.at(1));
    };
    QVariantList realPairs;
    for (const QVariant &value : pairs) {
        // Only the question text is translated; the answers in the pairs hold no placeholders.
        QVariantMap map = value.toMap();
        map[QStringLiteral("question")] = real(map.value(QStringLiteral("question")).toString());
        realPairs.append(map);
    }
    QStringList expectedAnswers;
    for (const QString &answer : answers)
        expectedAnswers.append(real(answer));
    // Sorted only after the placeholders are replaced, because the real texts sort differently:
    // "@upper" comes after "@1", but an upper-case text comes before its mixed-case form.
    expectedAnswers.sort();
    QStringList expectedQuestions = known;
    // New questions are expected behind the known ones in the order of the pairs, so this list is
    // compared unsorted.
    for (const QString &text : newQuestions)
        expectedQuestions.append(real(text));

    UndoManager manager(session);
    const QStringList before = wholeState();
    auto *command = new ImportSourceCommand(QStringLiteral("Imported"), realPairs, session);
    // The id is fixed when the command is built. It is read before the push, because a command
    // that is not valid is deleted there.
    const int sourceId = command->sourceId();
    QVERIFY(manager.pushIfValidOrDelete(command));
    settle();
    VERIFY_PROJECT_INVARIANT();
    QCOMPARE(questionTexts(), expectedQuestions);
    QCOMPARE(answersOfSource(sourceId), expectedAnswers);
    QCOMPARE(session->sourceTitle(sourceId), QStringLiteral("Imported"));
    manager.undo();
    settle();
    VERIFY_PROJECT_INVARIANT();
    // Besides the source, undo must remove the new questions and the empty answers that the other
    // sources got for them.
    QCOMPARE(wholeState(), before);
}

void StructureCommandsTest::importSingleQuestion()
{
    TPJFile *session = TPJFile::instance();
    // Replaces the project that init() opened with one that has two sources and a single question.
    QVERIFY(m_projects.openNext(2, 1));
    QVERIFY(session->singleQuestionMode());
    UndoManager manager(session);
    // In this mode the question texts are ignored: the first pair's answer becomes the answer to
    // the only question, the second pair is dropped and no question is added.
    auto *command = new ImportSourceCommand(QStringLiteral("Plain"),
                                            {pair("Ignored", "first"), pair("Other", "second")},
                                            session);
    const int sourceId = command->sourceId();
    QVERIFY(manager.pushIfValidOrDelete(command));
    settle();
    VERIFY_PROJECT_INVARIANT();
    QCOMPARE(questionTexts(), QStringList{"Question 1"});
    QCOMPARE(answersOfSource(sourceId), QStringList{"Question 1: first"});
}

void StructureCommandsTest::importsOfOneMacro()
{
    TPJFile *session = TPJFile::instance();
    UndoManager manager(session);
    const QStringList before = wholeState();
    // Both commands are built before either is pushed, so the second cannot find "Shared" among
    // the stored questions. The common registry tells it that the first import is going to add
    // that question.
    ImportSourceRegistry registry;
    // The macro joins the two pushes into one step, so the count is 1 and a single undo takes back
    // both imports.
    manager.beginMacro(QStringLiteral("Batch Import Sources"));
    auto *first = new ImportSourceCommand(QStringLiteral("First"),
                                          {pair("Shared", "s1"), pair("Own 1", "o1")}, &registry,
                                          session);
    auto *second = new ImportSourceCommand(QStringLiteral("Second"),
                                           {pair("Own 2", "o2"), pair("Shared", "s2")}, &registry,
                                           session);
    const int firstId = first->sourceId();
    const int secondId = second->sourceId();
    QVERIFY(manager.pushIfValidOrDelete(first));
    QVERIFY(manager.pushIfValidOrDelete(second));
    manager.endMacro();
    QCOMPARE(manager.count(), 1);
    settle();
    VERIFY_PROJECT_INVARIANT();
    // Skips the project's own two questions. "Shared" appears once although both imports name it,
    // unlike a name that is repeated within one import.
    QCOMPARE(questionTexts().mid(2), QStringList({"Shared", "Own 1", "Own 2"}));
    // Two old and three new questions make five answers for each of the imported sources.
    QCOMPARE(answersOfSource(firstId).size(), 5);
    QCOMPARE(answersOfSource(secondId).size(), 5);
    QVERIFY(answersOfSource(firstId).contains(QStringLiteral("Shared: s1")));
    // "Own 2" comes only with the second import, so that command must also give an empty answer to
    // the source of the first.
    QVERIFY(answersOfSource(firstId).contains(QStringLiteral("Own 2: ")));
    QVERIFY(answersOfSource(secondId).contains(QStringLiteral("Shared: s2")));
    QVERIFY(answersOfSource(secondId).contains(QStringLiteral("Own 1: ")));
    manager.undo();
    settle();
    VERIFY_PROJECT_INVARIANT();
    QCOMPARE(wholeState(), before);
}

QTEST_MAIN(StructureCommandsTest)
#include "tst_structurecommands.moc"
