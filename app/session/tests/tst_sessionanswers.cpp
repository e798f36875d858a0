// Questions and answers through the session against the real local service: the answer maps
// and their cache, the question order, removals and excerpts.

#include "testprogram.h"
#include "testproject.h"
#include "tpjfile.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

// The generated project has an answer for each pair of source and question, so open() waits for 4
// * 3 = 12 rows.
constexpr int Sources = 4;
constexpr int Questions = 3;

// Debug messages since the last clear. A test that counts cache hits clears it first, as earlier
// tests leave their lines behind.
QStringList s_log;

// Question id to its order.
using Orders = QMap<int, int>;

// Replaces the handler in force while the tests run. Messages of other types are neither stored
// nor passed on.
void captureDebug(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtDebugMsg)
        s_log.append(message);
}

// Cache hits are visible here through the session's debug output alone. If the wording of that
// message changes, the count stays at 0 and the hit checks fail.
int cachedLines()
{
    return s_log.filter(QStringLiteral("got cached")).size();
}

} // namespace

// The tests share one open project, and changes such as the edited answer and the new question
// order stay for those that follow. A test that opens another project must end with open().
class TestSessionAnswers : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void answerMapsAreCachedUntilReopenOrPush();
    void pairWithoutAnswerIsNotCached();
    void answersComeInQuestionOrder();
    void saveQuestionsOrder_data();
    void saveQuestionsOrder();
    void deleteUnknownQuestionSendsNothing();
    void partialAnswerCoversTheRange();
    void protectedProjectGivesPlainAnswers();

private:
    // A failed check inside this helper returns from the helper and not from its caller, so the
    // calling test goes on, though it is marked as failed.
    void open();

    QTemporaryDir m_dir;
    QJsonObject m_project;
};

// The models fill after openProject has returned, hence the two waiting checks. Returning earlier
// would let tests read models that are still empty.
void TestSessionAnswers::open()
{
    TPJFile *session = TPJFile::instance();
    QVERIFY(session->openProject(m_project, false, QString(), false, true));
    QTRY_VERIFY(session->getQuestionAnswerModel()->hasInitialDataSet());
    QTRY_COMPARE(session->getQuestionAnswerModel()->rowCount(), Sources * Questions);
}

void TestSessionAnswers::initTestCase()
{
    QVERIFY(m_dir.isValid());
    const QString path = m_dir.filePath(QStringLiteral("answers.tpj"));
    tessaro::bench::ProjectSize size;
    size.sources = Sources;
    size.questions = Questions;
    size.motifs = 5;
    // partialAnswerCoversTheRange takes the characters at positions 10 to 14, so the generated
    // answers need at least 15; the length of 40 set below leaves room.
    size.codings = 5;
    size.answerLength = 40;
    m_project = generateTestProject(path, size);
    TPJFile *session = TPJFile::instance();
    session->init();
    QVERIFY(session->dataHelper().connectToServer(false));
    open();
    // Installed last, so that messages from generating and first opening the project stay out of
    // the log.
    qInstallMessageHandler(captureDebug);
}

void TestSessionAnswers::cleanupTestCase()
{
    // A null handler restores Qt's default, so nothing is added to s_log while the session closes.
    qInstallMessageHandler(nullptr);
    TPJFile::instance()->closeAndReset();
}

void TestSessionAnswers::answerMapsAreCachedUntilReopenOrPush()
{
    TPJFile *session = TPJFile::instance();
    s_log.clear();
    // A first lookup of the pair misses the cache, logs no hit and fills it. The counts below
    // follow from this: a repeat gives 1, the lookup after the reopen misses and leaves 1, and its
    // repeat gives 2.
    const QVariantMap first = session->answer(2, 1);
    QCOMPARE(cachedLines(), 0);
    // QVariantMap keeps its keys sorted, so this list has to be in alphabetical order.
    QCOMPARE(first.keys(), QStringList({"answer", "answerId", "author", "question", "questionId",
                                        "sourceId", "timestamp"}));
    QCOMPARE(first.value("sourceId").toInt(), 2);
    QCOMPARE(first.value("questionId").toInt(), 1);
    // This overload takes an answer id and returns the entity, while the one with two arguments
    // takes source and question and returns a map.
    const QuestionAnswer stored = session->answer(first.value("answerId").toInt());
    // The stored text; the entity wraps it for display.
    QVERIFY(!first.value("answer").toString().isEmpty());
    QVERIFY(stored.answer().contains(first.value("answer").toString()));
    QCOMPARE(first.value("question").toString(), session->question(1).question());

    QCOMPARE(session->answer(2, 1), first);
    QCOMPARE(cachedLines(), 1);

    // A reopen empties the cache.
    session->close();
    open();
    QCOMPARE(session->answer(2, 1), first);
    QCOMPARE(cachedLines(), 1);
    QCOMPARE(session->answer(2, 1), first);
    QCOMPARE(cachedLines(), 2);

    // The answer's own push drops its map: the edit is seen at once.
    QuestionAnswer edited = stored;
    edited.setAnswer(QStringLiteral("edited text"));
    session->saveAnswer(edited);
    // Saving returns before the change is visible, so the test waits. It polls by answer id, which
    // logs no cache hit; the count of 2 at the end therefore shows that the map was built anew.
    QTRY_VERIFY(session->answer(stored.answerId()).answer().contains("edited text"));
    QVERIFY(session->answer(2, 1).value("answer").toString().contains("edited text"));
    QCOMPARE(cachedLines(), 2);
}

void TestSessionAnswers::pairWithoutAnswerIsNotCached()
{
    TPJFile *session = TPJFile::instance();
    s_log.clear();
    // An empty result must not be remembered, or an answer added later for the pair would stay
    // hidden. The second call would log a hit if it were.
    QCOMPARE(session->answer(2, 999), QVariantMap());
    QCOMPARE(session->answer(2, 999), QVariantMap());
    QCOMPARE(cachedLines(), 0);
    QCOMPARE(session->answers(999), QVariantList());
}

void TestSessionAnswers::answersComeInQuestionOrder()
{
    TPJFile *session = TPJFile::instance();
    const QVariantList maps = session->answers(3);
    QCOMPARE(maps.size(), Questions);
    // Starts below 0 so that a first order of 0 passes. The strict comparison also rejects two
    // questions with the same order.
    int lastOrder = -1;
    for (const QVariant &map : maps) {
        const int order = session->question(map.toMap().value("questionId").toInt()).questionOrder();
        QVERIFY(order > lastOrder);
        lastOrder = order;
        QCOMPARE(map.toMap().value("sourceId").toInt(), 3);
    }
}

void TestSessionAnswers::saveQuestionsOrder_data()
{
    // The rows run in turn on one project: each names the orders that its call gives.
    QTest::addColumn<QVariantList>("ids");
    QTest::addColumn<bool>("saved");
    QTest::addColumn<Orders>("orders");
    // The expected map is empty, so this row checks the return value and the agreement between
    // model and service, but no particular order.
    QTest::addRow("empty list") << QVariantList() << false << Orders();
    // Orders count from 1 by position in the list: question 3 gets 1, question 1 gets 2 and
    // question 2 gets 3.
    QTest::addRow("all known") << QVariantList{3, 1, 2} << true << Orders{{3, 1}, {1, 2}, {2, 3}};
    // The known ids are still saved although the call returns false: 2 gets 1 and 1 gets 2.
    // Question 3 is not listed and keeps 1 from the row before, so two questions share an order.
    QTest::addRow("unknown id last")
        << QVariantList{2, 1, 99} << false << Orders{{2, 1}, {1, 2}, {3, 1}};
    // An unknown id uses up its position. Question 3 stands second and gets 2, while 2 and 1 keep
    // the orders of the row before.
    QTest::addRow("unknown id first")
        << QVariantList{-1, 3} << false << Orders{{3, 2}, {2, 1}, {1, 2}};
    // Nothing known is listed, so the orders stay exactly as the previous row left them.
    QTest::addRow("only an unknown id")
        << QVariantList{0} << false << Orders{{3, 2}, {2, 1}, {1, 2}};
}

void TestSessionAnswers::saveQuestionsOrder()
{
    QFETCH(QVariantList, ids);
    QFETCH(bool, saved);
    QFETCH(Orders, orders);
    TPJFile *session = TPJFile::instance();
    QCOMPARE(session->saveQuestionsOrder(ids), saved);
    for (auto it = orders.cbegin(); it != orders.cend(); ++it)
        QCOMPARE(session->question(it.key()).questionOrder(), it.value());
    // As stored on the service: the same questions, no blank one, with the model's orders.
    QCOMPARE(session->getQuestionModel()->rowCount(), Questions);
    const QVariantList stored = session->questions();
    QCOMPARE(stored.size(), Questions);
    for (const QVariant &question : stored) {
        const QVariantMap map = question.toMap();
        const int id = map.value("questionId").toInt();
        // An unknown id such as 99 must not have left a new question behind on the service.
        QVERIFY2(id >= 1 && id <= Questions, qPrintable(QString::number(id)));
        QCOMPARE(map.value("questionOrder").toInt(), session->question(id).questionOrder());
    }
}

void TestSessionAnswers::deleteUnknownQuestionSendsNothing()
{
    TPJFile *session = TPJFile::instance();
    // Deleting an id that does not exist counts as success; the checks below make sure that no
    // real question went with it.
    QVERIFY(session->deleteQuestion(4711));
    QVERIFY(session->hasQuestion(session->question(1).question()));
    QCOMPARE(session->questionIds().size(), Questions);
    QCOMPARE(session->getQuestionModel()->rowCount(), Questions);
}

void TestSessionAnswers::partialAnswerCoversTheRange()
{
    TPJFile *session = TPJFile::instance();
    const QString whole = session->answer(1, 2).value("answer").toString();
    // The last two arguments are start and length, matching whole.mid(10, 5). The excerpt must
    // fill the entity's markup exactly, hence the search for the text between '>' and '<'.
    const QuestionAnswer part = session->partialAnswer(1, 2, 10, 5);
    QVERIFY(part.isValid());
    QVERIFY(part.answer().contains(QStringLiteral(">%1<").arg(whole.mid(10, 5))));
    // The QVariant overload converts its arguments, so the text "2" names the same question as the
    // number 2.
    QCOMPARE(session->partialAnswer(QVariant(1), QVariant("2"), QVariant(10), QVariant(5)).answer(),
             part.answer());
}

void TestSessionAnswers::protectedProjectGivesPlainAnswers()
{
    TPJFile *session = TPJFile::instance();
    session->close();
    const QJsonObject info{{"name", m_dir.filePath(QStringLiteral("protected.tpj"))}};
    QVERIFY(session->openProject(info, true, QStringLiteral("pass word"), false, true));
    // The new project has no questions yet. This one is stored first because the answer below
    // refers to question 1.
    QVERIFY(session->saveQuestion(Question(1, QStringLiteral("Why?"), 1), false) > 0);
    const QString text = QStringLiteral("a secret answer");
    session->saveAnswer(
        QuestionAnswer(1, 1, 1, QStringLiteral("me"), text, QDateTime::currentDateTime()));
    QTRY_COMPARE(session->getQuestionAnswerModel()->rowCount(), 1);

    const QVariantMap map = session->answer(1, 1);
    // The plain text, as the entity stored it (wrapped for display).
    QVERIFY(map.value("answer").toString().contains(text));
    // value(0) on an empty list gives an invalid QVariant, so a missing answer fails the
    // comparison instead of reading out of bounds.
    QCOMPARE(session->answers(1).value(0).toMap().value("answer"), map.value("answer"));
    // The service holds the ciphertext.
    const QJsonArray rows = session->dataHelper()
                                .rawQuery(QStringLiteral("{questionAnswerWithQuestionQueryList("
                                                         "sourceId:1){answer}}"),
                                          QStringLiteral("questionAnswerWithQuestionQueryList"))
                                .toArray();
    QCOMPARE(rows.size(), 1);
    const QString stored = rows.first().toObject().value("answer").toString();
    // An empty text would pass the next check without proving anything.
    QVERIFY(!stored.isEmpty());
    QVERIFY(!stored.contains(QStringLiteral("secret")));
    // Puts the shared project back in place of the protected one, as the other tests and
    // cleanupTestCase expect an unprotected session.
    session->close();
    open();
}

TESSARO_TEST_MAIN(TestSessionAnswers)
#include "tst_sessionanswers.moc"
