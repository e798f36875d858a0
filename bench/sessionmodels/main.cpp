// The loads of the session's nine structure models as an opened project runs them (the answers
// arrive with their asynchronous reply) against the same nine list requests from a plain
// QWebSocket client parsed with QJsonDocument, each side on its own local service with its own
// copy of one generated project.
#include "bareserviceclient.h"
#include "benchsupport.h"
#include "chatmessage.h"
#include "dataaccess.h"
#include "generatedcopies.h"
#include "group.h"
#include "localproject.h"
#include "motifgroup.h"
#include "motifshortcutkey.h"
#include "projectgenerator.h"
#include "question.h"
#include "questionanswer.h"
#include "sourcemetadata.h"
#include "sourcemetadatakey.h"
#include "sourcemetadatavalue.h"
#include "tpjfile.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

namespace {

// An odd number, so the median is a measured run and not the mean of two.
constexpr int runs = 5;

// Keeps Qt's log output out of the timings and the result line; main() leaves it off when
// BENCH_DEBUG is set to a non-empty value.
void discardMessages(QtMsgType, const QMessageLogContext &, const QString &) {}

int fail(const char *what)
{
    std::fprintf(stderr, "bench_sessionmodels: %s\n", what);
    return 1;
}

// Takes the query texts from the data access templates, one per model type, so a change to a
// type's query reaches the bare side as well.
QStringList nineListQueries()
{
    using namespace DataAccessDetail;
    return {findAllText<SourceMetadataKey>(),
            findAllText<SourceMetadataValue>(),
            findAllText<SourceMetadata>(),
            findAllText<Question>(),
            findAllText<QuestionAnswer>(),
            findAllText<MotifGroup>(),
            findAllText<Group>(),
            findAllText<MotifShortcutKey>(),
            findAllText<ChatMessage>()};
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (qEnvironmentVariableIsEmpty("BENCH_DEBUG"))
        qInstallMessageHandler(discardMessages);
    QTemporaryDir dir(QStringLiteral("/dev/shm/tessaro-bench-sessionmodels-XXXXXX"));
    if (!dir.isValid())
        return fail("no scratch folder in /dev/shm");
    // Kept for the whole of main(), because the completeness checks compute their expected row
    // counts from it.
    tessaro::bench::ProjectSize size = tessaro::bench::largeSessionProject();
    // Must come first: both sides open their copies, ours.tpj and bare.tpj, from this folder.
    generateCopies(dir, size);

    BareServiceClient bare;
    if (!bare.start())
        return fail("cannot start the bare side's service");
    if (!bare.openProject(dir.filePath("bare.tpj")))
        return fail("cannot open the bare side's project");

    TPJFile *session = TPJFile::instance();
    session->init();
    DataHelper &helper = session->dataHelper();
    if (!tessaro::bench::connectAndOpen(helper, dir.filePath("ours.tpj")))
        return fail("cannot open our project");

    QuestionAnswerMainModel *answers = session->getQuestionAnswerModel();
    // Built once before the loop, so composing the texts isn't charged to the bare side.
    const QStringList queries = nineListQueries();
    std::vector<double> ours;
    std::vector<double> theirs;
    for (int run = 0; run < runs; ++run) {
        // Calling the session's closed handler and then emitting fileOpened repeats the model
        // loads while the project stays open in the service. The time therefore holds the loads
        // without the cost of opening the file.
        session->onFileClosed();
        // The loop is also the context of the connection below. It dies at the end of the
        // iteration and takes the connection with it, so an old handler can't touch variables that
        // are gone.
        QEventLoop loop;
        bool installed = false;
        // Connected after the model's own handler: the answers are installed when it runs.
        QObject::connect(answers, &QuestionAnswerMainModel::dataFetched, &loop, [&] {
            installed = true;
            loop.quit();
        });
        QElapsedTimer timer;
        timer.start();
        emit session->fileOpened();
        // The signal may already have come during the emit. Entering the loop then would wait for
        // a quit that has passed.
        if (!installed)
            loop.exec();
        ours.push_back(timer.nsecsElapsed() / 1e6);
        // The source statistics follow the installed answers (bench_sourcestats times them);
        // they run here, before the bare side's clock starts.
        QCoreApplication::processEvents();
        // Guards against timing a partial load. The answers must number sources times questions,
        // and the metadata links sources times keys.
        if (answers->rowCount() != size.sources * size.questions
            || session->getSourceMetadataModel()->rowCount() != size.sources * size.metadataKeys
            || session->getChatModel()->rowCount() != size.chatMessages) {
            std::fprintf(stderr, "answers %d links %d chat %d\n", answers->rowCount(),
                         session->getSourceMetadataModel()->rowCount(),
                         session->getChatModel()->rowCount());
            return fail("our models are not complete");
        }

        timer.start();
        int rows = 0;
        // The requests run one after another, each parsed before the next is sent.
        for (const QString &query : queries) {
            const QJsonObject data = bare.request(query).value(QLatin1String("data")).toObject();
            // A reply's data object holds its list under a name that differs by query. Taking the
            // first member avoids having to know that name.
            rows += data.begin()->toArray().size();
        }
        theirs.push_back(timer.nsecsElapsed() / 1e6);
        // A lower bound, not an exact count: answers and metadata links alone reach it, and the
        // other lists only add to it. An empty reply for either big list is meant to show up here.
        if (rows < size.sources * (size.questions + size.metadataKeys))
            return fail("the bare side's lists are not complete");
    }
    // The ratio is ours divided by bare, so 300 ms against 200 ms prints 1.50 and a value below 1
    // means that ours is faster.
    const double oursMs = tessaro::bench::median(ours);
    const double bareMs = tessaro::bench::median(theirs);
    std::printf("structure models load: ours %.0f ms, bare %.0f ms, ratio %.2f\n", oursMs, bareMs,
                oursMs / bareMs);
    // The project is closed first, while the connection that it was opened through still exists.
    helper.closeProject();
    helper.closeConnection();
    return 0;
}
