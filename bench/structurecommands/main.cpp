// A question added to a project of 2,000 sources and undone: the undo manager's addQuestion until
// the last new answer's push reached the answer model, then undo until the last removal's, against
// a bare QWebSocket client that sends the same id request and the same 4,002 mutations (the
// question, its 2,000 answers, their removals and the question's) and awaits every reply. Each
// side on its own local service and its own copy of the project, in memory (/dev/shm).

#include "bareserviceclient.h"
#include "benchsupport.h"
#include "filemanipulationcommand.h"
#include "graphqltext.h"
#include "projectgenerator.h"
#include "question.h"
#include "questionanswer.h"
#include "rowwait.h"
#include "sessionbench.h"
#include "tpjfile.h"
#include "undomanager.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <vector>

using namespace tessaro::bench;

namespace {

constexpr int Sources = 2000;
constexpr int Runs = 3;

int fail(const char *what)
{
    std::fprintf(stderr, "bench_structurecommands: %s\n", what);
    return 1;
}

// Runs the event loop until the answer model holds that many rows (at most 120 s); whether it
// did.
bool waitForAnswers(int rows)
{
    return waitForRowCount(TPJFile::instance()->getQuestionAnswerModel(), rows);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    discardLogOutput();
    QTemporaryDir dir(QStringLiteral("/dev/shm/tessaro-bench-structurecommands-XXXXXX"));
    if (!dir.isValid())
        return fail("no scratch folder in /dev/shm");

    BareServiceClient reference;
    if (const char *failed = openSessionCopies(dir, sourcesOnly(Sources, 1, 200), reference))
        return fail(failed);
    if (!waitForAnswers(Sources))
        return fail("cannot open our project");
    TPJFile *session = TPJFile::instance();

    FileManipulationCommand::setCurrentAuthor(QStringLiteral("bench"));
    UndoManager manager(session);
    std::vector<double> oursMs;
    std::vector<double> bareMs;
    int nextAnswerId = Sources + 1;
    for (int run = 0; run < Runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        manager.addQuestion(Question(-1, QStringLiteral("Added"), 2));
        if (!waitForAnswers(2 * Sources))
            return fail("our answers did not all come");
        manager.undo();
        if (!waitForAnswers(Sources))
            return fail("our answers were not all removed");
        oursMs.push_back(timer.nsecsElapsed() / 1e6);
        manager.clearStack();

        timer.start();
        const QJsonObject next = reference.request(QStringLiteral("{questionMaxId(next: true)}"));
        const Question question(next.value(QLatin1String("data"))
                                    .toObject()
                                    .value(QLatin1String("questionMaxId"))
                                    .toInt(),
                                QStringLiteral("Added"), 2);
        QStringList saves{saveMutation(question)};
        QStringList removals;
        for (int source = 1; source <= Sources; ++source) {
            const QuestionAnswer answer(nextAnswerId++, question.questionId(), source,
                                        QStringLiteral("bench"), QString(),
                                        QDateTime::currentDateTime());
            saves.append(saveMutation(answer));
            removals.append(removeMutation(answer));
        }
        removals.append(removeMutation(question));
        if (reference.sendAll(saves) != saves.size()
            || reference.sendAll(removals) != removals.size())
            return fail("the bare side's replies did not all come");
        bareMs.push_back(timer.nsecsElapsed() / 1e6);
    }
    tessaro::bench::printComparison("add a question to 2,000 sources and undo", "bare", oursMs,
                                    bareMs);
    // Closed here: the session left to the application's teardown would wait for the service.
    session->dataHelper().closeProject();
    session->dataHelper().closeConnection();
    return 0;
}
