// The question model's order keeping, and the answers of one source in question order
// (mirrors of the session's answers and their sorting views), on a project of the real local
// service.

#include "projectfixture.h"
#include "questionanswermodel.h"
#include "questionanswerproxymodel.h"
#include "questionmodel.h"
#include "testprogram.h"
#include "tpjfile.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// Every row notice of one model, read and cleared as one line so that zeros are checked too.
class ModelSpies
{
public:
    // The spies count from construction on, so a test that builds this after its first load leaves
    // the notices of that load out of its counts.
    explicit ModelSpies(QAbstractItemModel *model)
        : m_inserted(model, &QAbstractItemModel::rowsInserted)
        , m_removed(model, &QAbstractItemModel::rowsRemoved)
        , m_moved(model, &QAbstractItemModel::rowsMoved)
        , m_changed(model, &QAbstractItemModel::dataChanged)
        , m_reset(model, &QAbstractItemModel::modelReset)
        , m_layout(model, &QAbstractItemModel::layoutChanged)
    {
    }

    // "inserted I removed R moved M changed C reset X layout L", then every count back to 0.
    QString take()
    {
        // The wording must stay the same as in counts(), because the tests compare the two lines
        // as plain strings.
        const QString counts = QStringLiteral(
                                   "inserted %1 removed %2 moved %3 changed %4 reset %5 layout %6")
                                   .arg(m_inserted.size())
                                   .arg(m_removed.size())
                                   .arg(m_moved.size())
                                   .arg(m_changed.size())
                                   .arg(m_reset.size())
                                   .arg(m_layout.size());
        for (QSignalSpy *spy : {&m_inserted, &m_removed, &m_moved, &m_changed, &m_reset, &m_layout})
            spy->clear();
        return counts;
    }
    // The rows and roles of each dataChanged since the last take, as "first-last:roles".
    QStringList changes() const
    {
        QStringList list;
        // A stored index keeps the row it had when the signal was sent and does not follow later
        // moves. An empty role list, which in Qt means that all roles may have changed, gives a
        // line such as "0-2:".
        for (const QList<QVariant> &args : m_changed) {
            QStringList roles;
            for (int role : args.at(2).value<QVector<int>>())
                roles.append(QString::number(role));
            list.append(QStringLiteral("%1-%2:%3")
                            .arg(args.at(0).toModelIndex().row())
                            .arg(args.at(1).toModelIndex().row())
                            .arg(roles.join(QLatin1Char(','))));
        }
        return list;
    }

private:
    QSignalSpy m_inserted;
    QSignalSpy m_removed;
    QSignalSpy m_moved;
    QSignalSpy m_changed;
    QSignalSpy m_reset;
    QSignalSpy m_layout;
};

// Builds the expected line for ModelSpies::take() from plain numbers, in the same order: counts(1,
// 0, 0, 1, 0, 0) stands for one insertion and one dataChanged.
QString counts(int inserted, int removed, int moved, int changed, int reset, int layout)
{
    return QStringLiteral("inserted %1 removed %2 moved %3 changed %4 reset %5 layout %6")
        .arg(inserted)
        .arg(removed)
        .arg(moved)
        .arg(changed)
        .arg(reset)
        .arg(layout);
}

QString nothing()
{
    return counts(0, 0, 0, 0, 0, 0);
}

// Reads role 257 of column 0 from top to bottom, which gives question ids for a question model and
// answer ids for a mirror or its proxy. Comparing the list checks content and order in one step.
QList<int> ids(const QAbstractItemModel &model)
{
    QList<int> list;
    for (int row = 0; row < model.rowCount(); ++row)
        list.append(model.index(row, 0).data(257).toInt());
    return list;
}

// Watches the model for breaches of the item model contract for as long as the returned pointer
// lives, and reports them as failures of the running test. Callers declare it after the model so
// that it is destroyed first.
std::unique_ptr<QAbstractItemModelTester> tester(QAbstractItemModel *model)
{
    return std::make_unique<QAbstractItemModelTester>(
        model, QAbstractItemModelTester::FailureReportingMode::QtTest);
}

// Takes the source before the question, while the QuestionAnswer constructor wants the question
// first; swapping them compiles without complaint. The fixed UTC time keeps the answers the same
// on every run.
QuestionAnswer answer(int id, int sourceId, int questionId, const QString &text)
{
    return QuestionAnswer(id, questionId, sourceId, QStringLiteral("ann"), text,
                          QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5), Qt::UTC));
}

// The proxy sorts; the mirror below it holds the answers of the chosen source in the main model's
// order. The result is null if the proxy's source model has another type.
QuestionAnswerModel *mirrorOf(QuestionAnswerProxyModel &proxy)
{
    return qobject_cast<QuestionAnswerModel *>(proxy.sourceModel());
}

} // namespace

// Qt Test runs the slots in the order of their declaration, and they share one open project. A
// test that changes an answer or a question order must therefore put it back, or later tests find
// other rows.
class TestQuestionModels : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void questionOrder_data();
    void questionOrder();
    void questionLookups();
    void loadsSorted();

    void noSourceNoRows();
    void sourceSwitchOnNextPass();
    void pushedAnswerAtOnce();
    void removedAnswerLeavesAtRefilter();
    void questionSwapResorts();
    void partialAnswer_data();
    void partialAnswer();
    void sourceWithoutAnswers();

private:
    TPJFile *m_session = nullptr;
    // Holds the project file and deletes it when the test object goes, which is after
    // cleanupTestCase() has closed the project.
    QTemporaryDir m_dir;
};

void TestQuestionModels::initTestCase()
{
    // QSignalSpy stores signal arguments as QVariant, so the argument types of dataChanged and
    // layoutChanged are registered before the first spy is built.
    qRegisterMetaType<QVector<int>>();
    qRegisterMetaType<QList<QPersistentModelIndex>>();
    qRegisterMetaType<QAbstractItemModel::LayoutChangeHint>();
    QVERIFY(m_dir.isValid());
    m_session = TPJFile::instance();
    ProjectFixture project;
    // Stored out of order.
    project.question(3, QStringLiteral("What?"), 3);
    project.question(1, QStringLiteral("Why?"), 1);
    project.question(2, QStringLiteral("How?"), 2);
    // Source 3 gets no answers below; sourceWithoutAnswers() relies on that.
    for (int id = 1; id <= 3; ++id)
        project.source(id, QStringLiteral("s%1").arg(id));
    // The arguments are answer, source, question and text. Source 1 answers the questions 3, 1, 2
    // with 11, 12, 13, so id order and question order differ: sorted by question the answers are
    // 12, 13, 11.
    project.answer(11, 1, 3, QStringLiteral("one what"));
    project.answer(12, 1, 1, QStringLiteral("Because of it"));
    project.answer(13, 1, 2, QStringLiteral("one how"));
    project.answer(21, 2, 1, QStringLiteral("two why"));
    project.answer(22, 2, 2, QStringLiteral("two how"));
    QVERIFY(project.storeAndOpen(m_dir.filePath(QStringLiteral("questions.tpj"))));
    QCOMPARE(m_session->getQuestionAnswerModel()->rowCount(), 5);
}

void TestQuestionModels::cleanupTestCase()
{
    TPJFile::instance()->closeAndReset();
}

void TestQuestionModels::questionOrder_data()
{
    QTest::addColumn<QList<Question>>("rows");
    QTest::addColumn<QList<Question>>("updates");
    QTest::addColumn<QList<int>>("order");
    QTest::addColumn<QString>("signalCounts");
    QTest::addColumn<QStringList>("changes");
    QTest::addColumn<int>("orderChanged");
    QTest::addColumn<int>("next");

    // Without a text the question gets one from its id, such as "q2", so an update that leaves the
    // text out changes nothing but the order.
    const auto q = [](int id, int order, const QString &text = QString()) {
        return Question(id, text.isEmpty() ? QStringLiteral("q%1").arg(id) : text, order);
    };
    const QList<Question> three{q(1, 1), q(2, 2), q(3, 3)};
    QTest::addRow("empty") << QList<Question>{} << QList<Question>{} << QList<int>{} << nothing()
                           << QStringList{} << 0 << 1;
    // The next order does not fall below 1: the highest order here is 0, which gives 1.
    QTest::addRow("orders 0 and -2") << QList<Question>{q(2, -2), q(1, 0)} << QList<Question>{}
                                     << QList<int>{2, 1} << nothing() << QStringList{} << 0 << 1;
    // Among equal orders the newcomer takes the first place: order 2 goes in at row 1, ahead of
    // the questions 2 and 3 that already have it.
    QTest::addRow("new question with a shared order goes before both")
        << QList<Question>{q(1, 1), q(2, 2), q(3, 2), q(4, 3)} << QList<Question>{q(5, 2)}
        << QList<int>{1, 5, 2, 3, 4} << counts(1, 0, 0, 0, 0, 0) << QStringList{} << 0 << 4;
    QTest::addRow("text only: no resort")
        << three << QList<Question>{q(2, 2, "Other?")} << QList<int>{1, 2, 3}
        << counts(0, 0, 0, 1, 0, 0) << QStringList{"1-1:258"} << 0 << 4;
    // A move comes with two dataChanged notices, first for the row where the question ends and
    // then for the row it left: here 2, then 0. The highest order is now 4, so the next is 5.
    QTest::addRow("row 0 to order 4: one move")
        << three << QList<Question>{q(1, 4)} << QList<int>{2, 3, 1} << counts(0, 0, 1, 2, 0, 0)
        << QStringList{"2-2:259", "0-0:259"} << 1 << 5;
    // The updates arrive one by one. After the first the orders are 2, 2, 3, which is still
    // sorted: one notice for row 0 and no move. The second brings question 2 to row 0, with
    // notices for rows 0 and 1. That makes three changes, but one move and one order signal.
    QTest::addRow("neighbours swap their orders")
        << three << QList<Question>{q(1, 2), q(2, 1)} << QList<int>{2, 1, 3}
        << counts(0, 0, 1, 3, 0, 0) << QStringList{"0-0:259", "0-0:259", "1-1:259"} << 1 << 4;
    QTest::addRow("text and order together: the new row reports both")
        << three << QList<Question>{q(1, 4, "Moved?")} << QList<int>{2, 3, 1}
        << counts(0, 0, 1, 2, 0, 0) << QStringList{"2-2:258,259", "0-0:258,259"} << 1 << 5;
}

void TestQuestionModels::questionOrder()
{
    QFETCH(QList<Question>, rows);
    QFETCH(QList<Question>, updates);
    QFETCH(QList<int>, order);
    QFETCH(QString, signalCounts);
    QFETCH(QStringList, changes);
    QFETCH(int, orderChanged);
    QFETCH(int, next);

    // A model of its own, so the updates leave the session's questions as the later tests expect
    // them.
    QuestionModel model(m_session->dataHelper());
    model.setData(rows);
    auto check = tester(&model);
    ModelSpies spies(&model);
    QSignalSpy reordered(&model, &QuestionModel::questionsOrderChanged);
    for (const Question &update : updates)
        model.addOrUpdateModel(update);
    // A resort of rows already in order changes nothing.
    emit model.requestSortInternal();
    QCOMPARE(ids(model), order);
    // Must come before take(), which clears the spy that changes() reads.
    QCOMPARE(spies.changes(), changes);
    QCOMPARE(spies.take(), signalCounts);
    QCOMPARE(reordered.size(), orderChanged);
    QCOMPARE(model.nextQuestionOrder(), next);
    // Every row shows its question's current values.
    for (const Question &update : updates) {
        // The row is looked up by id because an update may have moved the question: in the row
        // "row 0 to order 4" question 1 is found at row 2.
        const int row = model.findIndexOfItemWithId(update.questionId());
        QCOMPARE(model.index(row).data(258).toString(), update.question());
        QCOMPARE(model.index(row).data(259).toInt(), update.questionOrder());
    }
}

void TestQuestionModels::questionLookups()
{
    QuestionModel *questions = m_session->getQuestionModel();
    QVERIFY(questions->hasQuestion(QStringLiteral("Why?")));
    // The match is exact: a different case or a trailing space makes it another question.
    QVERIFY(!questions->hasQuestion(QStringLiteral("why?")));
    QVERIFY(!questions->hasQuestion(QStringLiteral("Why? ")));
    QCOMPARE(questions->get(0).question(), QStringLiteral("Why?"));
    // The rows just before the first and just after the last give an invalid question with id -1,
    // order 0 and no text.
    for (int row : {-1, questions->rowCount()}) {
        const Question outside = questions->get(row);
        QCOMPARE(outside.questionId(), -1);
        QCOMPARE(outside.questionOrder(), 0);
        QVERIFY(outside.question().isEmpty());
    }
    QCOMPARE(questions->questionOrder(2), 2);
    // An unknown id gives 0, which is also a possible order, so the result alone does not tell
    // whether the question exists.
    QCOMPARE(questions->questionOrder(9), 0);
}

void TestQuestionModels::loadsSorted()
{
    QuestionModel *questions = m_session->getQuestionModel();
    // The fixture stored the questions as 3, 1, 2, so this order can only come from sorting by
    // question order.
    QCOMPARE(ids(*questions), (QList<int>{1, 2, 3}));
}

void TestQuestionModels::noSourceNoRows()
{
    QuestionAnswerProxyModel proxy;
    auto check = tester(&proxy);
    auto mirrorCheck = tester(mirrorOf(proxy));
    ModelSpies spies(&proxy);
    QSignalSpy sourceChanged(&proxy, &QuestionAnswerProxyModel::sourceIdChanged);
    QCOMPARE(proxy.sourceId(), 0);
    QCOMPARE(proxy.rowCount(), 0);
    proxy.setSourceId(0);
    // The row count is 0 before the wait as well, so a QTRY_COMPARE would pass at once. A fixed
    // wait gives a deferred refilter the time to show itself.
    QTest::qWait(20);
    QCOMPARE(proxy.rowCount(), 0);
    QCOMPARE(sourceChanged.size(), 0);
    QCOMPARE(spies.take(), nothing());
    QCOMPARE(proxy.roleNames().value(264), QByteArray("question"));
    QCOMPARE(proxy.roleNames().value(265), QByteArray("questionOrder"));
}

void TestQuestionModels::sourceSwitchOnNextPass()
{
    QuestionAnswerProxyModel proxy;
    QuestionAnswerModel *mirror = mirrorOf(proxy);
    auto check = tester(&proxy);
    auto mirrorCheck = tester(mirror);
    ModelSpies spies(&proxy);
    ModelSpies mirrorSpies(mirror);
    QSignalSpy sourceChanged(&proxy, &QuestionAnswerProxyModel::sourceIdChanged);

    // Set by property name, as a QML binding does it. The change signal comes at once, while the
    // rows follow when the event loop runs.
    proxy.setProperty("sourceId", 1);
    QCOMPARE(sourceChanged.size(), 1);
    QCOMPARE(proxy.rowCount(), 0); // not at once
    QCOMPARE(mirrorSpies.take(), nothing());
    QTRY_COMPARE(proxy.rowCount(), 3);
    // The main model's order in the mirror, question order in the proxy.
    QCOMPARE(ids(*mirror), (QList<int>{11, 12, 13}));
    QCOMPARE(ids(proxy), (QList<int>{12, 13, 11}));
    QCOMPARE(proxy.index(0, 0).data(264).toString(), QStringLiteral("Why?"));
    // Filling the empty mirror is a single reset, not three insertions.
    QCOMPARE(mirrorSpies.take(), counts(0, 0, 0, 0, 1, 0));
    // Drops the proxy's notices from the first fill so that the check for nothing below starts
    // from zero.
    spies.take();

    // The same source again: nothing, not even on the next pass.
    proxy.setSourceId(1);
    QTest::qWait(20);
    QCOMPARE(sourceChanged.size(), 1);
    QCOMPARE(mirrorSpies.take(), nothing());
    QCOMPARE(spies.take(), nothing());

    proxy.setSourceId(2);
    QCOMPARE(sourceChanged.size(), 2);
    // Until the next pass the view still shows the three answers of source 1, although sourceId
    // already names source 2.
    QCOMPARE(proxy.rowCount(), 3);
    QCOMPARE(mirrorSpies.take(), nothing());
    QTRY_COMPARE(proxy.rowCount(), 2);
    QCOMPARE(ids(proxy), (QList<int>{21, 22}));
    // One refilter: the surplus row removed, the rows that stay changed in one notice.
    QCOMPARE(mirrorSpies.take(), counts(0, 1, 0, 1, 0, 0));
}

void TestQuestionModels::pushedAnswerAtOnce()
{
    QuestionAnswerMainModel *answers = m_session->getQuestionAnswerModel();
    auto mainCheck = tester(answers);
    QuestionAnswerProxyModel proxy;
    QuestionAnswerModel *mirror = mirrorOf(proxy);
    proxy.setSourceId(2);
    QTRY_COMPARE(proxy.rowCount(), 2);
    auto check = tester(&proxy);
    auto mirrorCheck = tester(mirror);
    ModelSpies mirrorSpies(mirror);
    ModelSpies mainSpies(answers);

    // Answer 13 moves from source 1 to source 2: it stays in its place in the main model (before
    // 21 and 22) and is appended to the mirror at once.
    QList<int> atPush;
    // Reads the mirror while modelUpdated is being delivered, before the deferred refilter can
    // run. With the mirror as context the connection ends with the mirror; the main model outlives
    // this test, and the lambda writes to a local variable.
    connect(answers, &QuestionAnswerMainModel::modelUpdated, mirror, [&] { atPush = ids(*mirror); });
    m_session->saveAnswer(answer(13, 2, 3, QStringLiteral("moved")));
    QTRY_COMPARE(ids(*mirror), (QList<int>{13, 21, 22}));
    QCOMPARE(atPush, (QList<int>{21, 22, 13}));
    // The main model changes the row in place, with no removal or insertion, although the answer
    // now belongs to another source.
    QCOMPARE(mainSpies.take(), counts(0, 0, 0, 1, 0, 0));
    // At once: one row at the end; the refilter: one notice over the three rows.
    QCOMPARE(mirrorSpies.changes(), QStringList({"0-2:"}));
    QCOMPARE(mirrorSpies.take(), counts(1, 0, 0, 1, 0, 0));
    // The proxy goes by question order, so answer 13 comes last with question 3, although the
    // refilter has put it first in the mirror.
    QCOMPARE(ids(proxy), (QList<int>{21, 22, 13}));

    // Back to source 1.
    m_session->saveAnswer(answer(13, 1, 2, QStringLiteral("one how")));
    // The save above restored the fixture's answer 13; questionSwapResorts() needs it as the
    // answer of source 1 to question 2.
    QTRY_COMPARE(ids(*mirror), (QList<int>{21, 22}));
}

void TestQuestionModels::removedAnswerLeavesAtRefilter()
{
    QuestionAnswerMainModel *answers = m_session->getQuestionAnswerModel();
    QuestionAnswerProxyModel proxy;
    QuestionAnswerModel *mirror = mirrorOf(proxy);
    proxy.setSourceId(2);
    QTRY_COMPARE(proxy.rowCount(), 2);
    auto check = tester(&proxy);
    auto mirrorCheck = tester(mirror);
    ModelSpies mirrorSpies(mirror);

    m_session->saveAnswer(answer(23, 2, 3, QStringLiteral("two what")));
    QTRY_COMPARE(ids(*mirror), (QList<int>{21, 22, 23}));
    QCOMPARE(ids(proxy), (QList<int>{21, 22, 23}));
    // Forgets the notices of the added answer, so the counts below cover the removal alone.
    mirrorSpies.take();

    QList<int> atRemoval;
    // Catches the mirror at the moment the main model drops the row. It still lists 23 then, as a
    // removal reaches the mirror with the refilter and not at once like a pushed answer.
    connect(answers, &QAbstractItemModel::rowsRemoved, mirror, [&] { atRemoval = ids(*mirror); });
    QVERIFY(m_session->deleteAnswer(23));
    QTRY_COMPARE(ids(*mirror), (QList<int>{21, 22}));
    QCOMPARE(atRemoval, (QList<int>{21, 22, 23}));
    QCOMPARE(mirrorSpies.take(), counts(0, 1, 0, 1, 0, 0));
    QCOMPARE(ids(proxy), (QList<int>{21, 22}));
}

void TestQuestionModels::questionSwapResorts()
{
    QuestionModel *questions = m_session->getQuestionModel();
    QuestionAnswerMainModel *answers = m_session->getQuestionAnswerModel();
    auto questionCheck = tester(questions);
    QuestionAnswerProxyModel first;
    QuestionAnswerProxyModel second;
    first.setSourceId(1);
    second.setSourceId(2);
    QTRY_COMPARE(first.rowCount(), 3);
    QTRY_COMPARE(second.rowCount(), 2);
    auto firstCheck = tester(&first);
    auto secondCheck = tester(&second);
    ModelSpies firstMirror(mirrorOf(first));
    ModelSpies secondMirror(mirrorOf(second));
    ModelSpies mainSpies(answers);
    QSignalSpy fetched(answers, &QuestionAnswerMainModel::dataFetched);
    QSignalSpy reordered(questions, &QuestionModel::questionsOrderChanged);

    // Between the two saves both questions have order 2. The comparisons below need no wait,
    // because the views are sorted again before saveQuestion() returns.
    QVERIFY(m_session->saveQuestion(Question(1, QStringLiteral("Why?"), 2), false) > 0);
    QVERIFY(m_session->saveQuestion(Question(2, QStringLiteral("How?"), 1), false) > 0);
    QCOMPARE(ids(*questions), (QList<int>{2, 1, 3}));
    // With question 2 now ahead of question 1, source 1 goes from 12, 13, 11 to 13, 12, 11.
    QCOMPARE(ids(first), (QList<int>{13, 12, 11}));
    QCOMPARE(ids(second), (QList<int>{22, 21}));
    // Each order change re-sorted the views; no answer was fetched or changed.
    const int changes = reordered.size();
    // The number of order signals is left open; what counts is that each mirror sends exactly one
    // notice for each of them.
    QVERIFY(changes >= 1);
    QCOMPARE(firstMirror.changes().size(), changes);
    // One notice covers all three rows and names role 265, questionOrder, alone: the answers
    // themselves are unchanged.
    QCOMPARE(firstMirror.changes().first(), QStringLiteral("0-2:265"));
    QCOMPARE(firstMirror.take(), counts(0, 0, 0, changes, 0, 0));
    QCOMPARE(secondMirror.take(), counts(0, 0, 0, changes, 0, 0));
    // Gives a deferred fetch or refilter time to run, so that the zero counts below mean
    // something.
    QTest::qWait(20);
    QCOMPARE(fetched.size(), 0);
    QCOMPARE(mainSpies.take(), nothing());
    QCOMPARE(firstMirror.take(), nothing());

    // Puts the questions back in the fixture's order for the tests that follow, and shows that
    // saving the whole order sorts the views too.
    QVERIFY(m_session->saveQuestionsOrder({1, 2, 3}));
    QCOMPARE(ids(first), (QList<int>{12, 13, 11}));
}

void TestQuestionModels::partialAnswer_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("end");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("text");
    // "Because of it" is 13 characters long.
    QTest::addRow("start -1") << -1 << 4 << false << QString();
    QTest::addRow("start at the length") << 13 << 14 << false << QString();
    // An empty range at the very start is refused, while 3 and 3 gives a valid answer with an
    // empty text. The two rows differ in validity, not in text.
    QTest::addRow("0 and 0") << 0 << 0 << false << QString();
    QTest::addRow("3 and 3: empty") << 3 << 3 << true << QString();
    // The end is exclusive: 0 to 7 takes the seven characters of "Because".
    QTest::addRow("first word") << 0 << 7 << true << QStringLiteral("Because");
}

void TestQuestionModels::partialAnswer()
{
    QFETCH(int, start);
    QFETCH(int, end);
    QFETCH(bool, valid);
    QFETCH(QString, text);
    // Source 1 and question 1 lead to answer 12, the one whose text the rows above measure.
    const QuestionAnswer excerpt = m_session->getQuestionAnswerModel()->partialAnswer(1, 1, start,
                                                                                      end);
    // The invalid answer has the ids -1.
    QCOMPARE(excerpt.answerId() == 12, valid);
    QCOMPARE(excerpt.sourceId(), valid ? 1 : -1);
    QCOMPARE(excerpt.textAnswer(), text);
}

void TestQuestionModels::sourceWithoutAnswers()
{
    QuestionAnswerMainModel *answers = m_session->getQuestionAnswerModel();
    QCOMPARE(answers->getSourceAnswersLength(3), 0);
    // The lookup for source 3 comes first, so this also shows that asking for a missing source
    // leaves no entry behind.
    QVERIFY(!answers->getSourceAnswersLength().contains(3));
    QVERIFY(answers->getSourceAnswersLength().value(2) > 0);
    QuestionAnswerProxyModel proxy;
    proxy.setSourceId(3);
    // The proxy is empty before the pass too, so the test waits for it to run instead of accepting
    // the first 0.
    QTest::qWait(20);
    QCOMPARE(proxy.rowCount(), 0);
}

TESSARO_TEST_GUILESS_MAIN(TestQuestionModels)
#include "tst_questionmodels.moc"
