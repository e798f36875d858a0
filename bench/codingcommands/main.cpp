// Coding one selection in an answer of 1 MB that already holds 5,000 codings of the motif: the
// undo manager's addHighlight (the merge query, the next id, the save) until its push reached the
// session, against a bare QWebSocket client that sends the same three requests one after the
// other and parses each answer with QJsonDocument. Each side on its own local service and its own
// copy of the project, in memory (/dev/shm) so that the disk does not hide the client.

#include "bareserviceclient.h"
#include "benchsupport.h"
#include "filemanipulationcommand.h"
#include "graphqltext.h"
#include "highlight.h"
#include "highlightquery.h"
#include "projectgenerator.h"
#include "tpjfile.h"
#include "undomanager.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QTimer>

#include <fstream>
#include <vector>

namespace {

constexpr int Codings = 5000;
constexpr int AnswerLength = 1000000;
constexpr int Runs = 20;

int fail(const char *what)
{
    std::fprintf(stderr, "bench_codingcommands: %s\n", what);
    return 1;
}

// [150, 180) of the answer: between the stored codings [0, 100) and [200, 300).
Highlight selection()
{
    Highlight coding;
    coding.setMotifId(1);
    coding.setSourceId(1);
    coding.setQuestionId(1);
    coding.setStart(150);
    coding.setLength(30);
    coding.setTimestamp(QDateTime::currentDateTime());
    return coding;
}

// Runs the event loop until the session emits the signal once (at most 60 s); whether it did.
template<typename Signal>
bool waitForPush(Signal signal, const std::function<void()> &action)
{
    QEventLoop loop;
    bool arrived = false;
    const QMetaObject::Connection connection = QObject::connect(TPJFile::instance(), signal, &loop,
                                                                [&] {
                                                                    arrived = true;
                                                                    loop.quit();
                                                                });
    action();
    if (!arrived) {
        QTimer::singleShot(60000, &loop, &QEventLoop::quit);
        loop.exec();
    }
    QObject::disconnect(connection);
    return arrived;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    discardLogOutput();
    QTemporaryDir dir(QStringLiteral("/dev/shm/tessaro-bench-codingcommands-XXXXXX"));
    if (!dir.isValid())
        return fail("no scratch folder in /dev/shm");

    // One source with one answer of 1 MB, one motif, and its 5,000 codings [0, 100), [200, 300)
    // and so on, each 100 characters apart.
    const QString ours = dir.filePath(QStringLiteral("ours.tpj"));
    const QString bare = dir.filePath(QStringLiteral("bare.tpj"));
    tessaro::bench::ProjectSize size;
    size.sources = 1;
    size.questions = 1;
    size.motifs = 1;
    size.codings = Codings;
    size.memos = 0;
    size.answerLength = AnswerLength;
    size.metadataKeys = 0;
    size.groups = 0;
    size.chatMessages = 0;
    tessaro::bench::generateProject(ours.toStdString(), size);
    const std::string script = dir.filePath(QStringLiteral("spread.sql")).toStdString();
    std::ofstream(script) << "update tbl_highlight set start = (\"highlightId\" - 1) * 200, "
                             "length = 100;\n";
    if (!tessaro::bench::runSqlite3(ours.toStdString(), script))
        return fail("cannot spread the codings");
    tessaro::bench::copyProject(ours.toStdString(), {bare.toStdString()});

    TPJFile *session = TPJFile::instance();
    session->init();
    bool opened = false;
    tessaro::bench::quietly([&] {
        opened = session->dataHelper().connectToServer(false)
                 && session->openProject(QJsonObject{{QStringLiteral("name"), ours}}, false,
                                         QString(), false, true);
    });
    if (!opened)
        return fail("cannot open our project");
    BareServiceClient reference;
    if (!reference.start() || !reference.openProject(bare))
        return fail("cannot open the bare side's project");

    FileManipulationCommand::setCurrentAuthor(QStringLiteral("bench"));
    UndoManager manager(session);
    const QString codingsQuery = HighlightQuery::findBySourceQuestionAndMotif(1, 1, 1);
    std::vector<double> oursMs;
    std::vector<double> bareMs;
    for (int run = 0; run < Runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        if (!waitForPush(&TPJFile::highlightSaved, [&] { manager.addHighlight(selection()); })
            || manager.count() != 1)
            return fail("our coding did not come back");
        oursMs.push_back(timer.nsecsElapsed() / 1e6);
        // Untimed: the coding goes again, so that every run finds the same 5,000.
        if (!waitForPush(&TPJFile::highlightDeleted, [&] { manager.undo(); }))
            return fail("our coding was not removed");
        manager.clearStack();

        timer.start();
        const QJsonObject stored = reference.request(codingsQuery);
        const QJsonObject next = reference.request(QStringLiteral("{highlightMaxId(next: true)}"));
        Highlight coding = selection();
        coding.setHighlightId(next.value(QLatin1String("data"))
                                  .toObject()
                                  .value(QLatin1String("highlightMaxId"))
                                  .toInt());
        coding.setAuthor(QStringLiteral("bench"));
        const QJsonObject saved = reference.request(saveMutation(coding));
        bareMs.push_back(timer.nsecsElapsed() / 1e6);
        if (stored.value(QLatin1String("data"))
                    .toObject()
                    .value(QLatin1String("highlightQueryList"))
                    .toArray()
                    .size()
                != Codings
            || saved.contains(QLatin1String("errors")))
            return fail("the bare side's requests failed");
        reference.request(removeMutation(coding));
    }
    tessaro::bench::printComparison("code one selection among 5,000", "bare", oursMs, bareMs);
    // Closed here: the session left to the application's teardown would wait for the service.
    session->dataHelper().closeProject();
    session->dataHelper().closeConnection();
    return 0;
}
