// The question model's resort and the answers of one source in question order:
// - question resort: of 500 questions, the first one's order set past the last by a stored
//   update, until the model reports the new order, against a dynamically sorted
//   QSortFilterProxyModel re-sorting the same 500 rows by their order role on the same change;
// - answers of a source: a new source id on an AnswerModel over 50,000 answers (1,000 sources,
//   50 questions) until it shows that source's 50 answers in question order, against one loop
//   picking them from a copy of the rows and sorting them.
#include "benchsupport.h"
#include "generatedcopies.h"
#include "logoutput.h"
#include "projectgenerator.h"
#include "questionanswermodel.h"
#include "questionanswerproxymodel.h"
#include "questionmodel.h"
#include "sessionproject.h"
#include "tpjfile.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int questionCount = 500;
constexpr int resortRuns = 201;
constexpr int switchRuns = 21;
constexpr int orderRole = static_cast<int>(QuestionField::questionOrder);

int fail(const char *what)
{
    std::fprintf(stderr, "bench_questions: %s\n", what);
    return 1;
}

void printMicroseconds(const char *label, const char *reference, const std::vector<double> &ours,
                       const std::vector<double> &theirs)
{
    const double x = tessaro::bench::median(ours);
    const double y = tessaro::bench::median(theirs);
    std::printf("%s: ours %.0f us, %s %.0f us, ratio %.2f\n", label, x, reference, y, x / y);
}

// The first question moved past the last and back, timed one way.
int questionResort(DataHelper &helper)
{
    QList<Question> questions;
    for (int i = 1; i <= questionCount; ++i)
        questions.append(Question(i, QStringLiteral("Question %1?").arg(i), i));
    QuestionModel model(helper);
    model.setData(questions);
    bool reordered = false;
    QObject::connect(&model, &QuestionModel::questionsOrderChanged, [&] { reordered = true; });

    QStandardItemModel plain;
    for (const Question &question : questions) {
        auto *item = new QStandardItem(question.question());
        item->setData(question.questionOrder(), orderRole);
        plain.appendRow(item);
    }
    QSortFilterProxyModel proxy;
    proxy.setSortRole(orderRole);
    proxy.setSourceModel(&plain);
    proxy.sort(0);

    // The stored question as the session hands it over: a copy (a value built from fields alone
    // does not count as valid).
    const Question last(1, QStringLiteral("Question 1?"), questionCount + 1);
    const Question first(1, QStringLiteral("Question 1?"), 1);
    std::vector<double> ours;
    std::vector<double> theirs;
    for (int run = 0; run < resortRuns; ++run) {
        reordered = false;
        const Question stored(last);
        QElapsedTimer timer;
        timer.start();
        model.addOrUpdateModel(stored);
        ours.push_back(timer.nsecsElapsed() / 1e3);
        if (!reordered || model.get(questionCount - 1).questionId() != 1)
            return fail("the question model did not move the first question to the end");
        model.addOrUpdateModel(Question(first));

        timer.start();
        plain.item(0)->setData(questionCount + 1, orderRole);
        theirs.push_back(timer.nsecsElapsed() / 1e3);
        if (proxy.index(questionCount - 1, 0).data(orderRole).toInt() != questionCount + 1)
            return fail("the proxy did not move the first question to the end");
        plain.item(0)->setData(1, orderRole);
    }
    printMicroseconds("question resort", "proxy re-sort", ours, theirs);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    tessaro::bench::dropLogOutputUnlessDebugging();
    QTemporaryDir dir(QStringLiteral("/dev/shm/tessaro-bench-questions-XXXXXX"));
    if (!dir.isValid())
        return fail("no scratch folder in /dev/shm");
    tessaro::bench::ProjectSize size = tessaro::bench::sourcesOnly(1000, 10, 40);
    size.questions = 50;
    generateCopies(dir, size);

    TPJFile *session = TPJFile::instance();
    session->init();
    if (const int failed = questionResort(session->dataHelper()))
        return failed;

    if (!tessaro::bench::openOnSession(dir.filePath("ours.tpj")))
        return fail("cannot open our project");
    QuestionAnswerMainModel *answers = session->getQuestionAnswerModel();
    QElapsedTimer wait;
    wait.start();
    while (answers->rowCount() != size.sources * size.questions && wait.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
    if (answers->rowCount() != size.sources * size.questions)
        return fail("the answers did not arrive");

    QuestionAnswerProxyModel view;
    QuestionAnswerModel *mirror = qobject_cast<QuestionAnswerModel *>(view.sourceModel());
    QHash<int, int> orderOfQuestion;
    for (const Question &question : session->getQuestionModel()->items())
        orderOfQuestion.insert(question.questionId(), question.questionOrder());
    const QList<QuestionAnswer> copy = answers->items();
    const int answerOrderRole = QuestionAnswerModel::QUESTION_ORDER_ROLE();
    std::vector<double> ours;
    std::vector<double> theirs;
    for (int run = 0; run < switchRuns; ++run) {
        const int sourceId = 1 + (run * 97 + 13) % size.sources;
        QElapsedTimer timer;
        timer.start();
        view.setSourceId(sourceId);
        while (mirror->get(0).sourceId() != sourceId)
            QCoreApplication::processEvents();
        ours.push_back(timer.nsecsElapsed() / 1e6);
        if (view.rowCount() != size.questions)
            return fail("the answer view does not show the source's answers");
        for (int row = 1; row < view.rowCount(); ++row) {
            if (view.index(row - 1, 0).data(answerOrderRole).toInt()
                > view.index(row, 0).data(answerOrderRole).toInt())
                return fail("the answer view is not in question order");
        }

        timer.start();
        std::vector<QuestionAnswer> picked;
        for (const QuestionAnswer &answer : copy) {
            if (answer.sourceId() == sourceId)
                picked.push_back(answer);
        }
        std::sort(picked.begin(), picked.end(),
                  [&orderOfQuestion](const QuestionAnswer &a, const QuestionAnswer &b) {
                      return orderOfQuestion.value(a.questionId())
                             < orderOfQuestion.value(b.questionId());
                  });
        theirs.push_back(timer.nsecsElapsed() / 1e6);
        if (static_cast<int>(picked.size()) != size.questions)
            return fail("the plain filter does not find the source's answers");
    }
    tessaro::bench::printComparison("answers of a source", "plain filter", ours, theirs);
    session->closeAndReset();
    return 0;
}
