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
#include "sessionbench.h"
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

using namespace tessaro::bench;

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
    BareServiceClient reference;
    if (const char *failed = openSpreadCopies(dir, oneAnswer(1, Codings, AnswerLength), "100",
                                              reference))
        return fail(failed);
    TPJFile *session = TPJFile::instance();

    FileManipulationCommand::setCurrentAuthor(QStringLiteral("bench"));
    UndoManager manager(session);
    const QString codingsQuery = HighlightQuery::findBySourceQuestionAndMotif(1, 1, 1);
    std::vector<double> oursMs;
    std::vector<double> bareMs;
    for (int run = 0; run < Runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        if (!waitForSignal(session, &TPJFile::highlightSaved,
                           [&] { manager.addHighlight(selection()); })
            || manager.count() != 1)
            return fail("our coding did not come back");
        oursMs.push_back(timer.nsecsElapsed() / 1e6);
        // Untimed: the coding goes again, so that every run finds the same 5,000.
        if (!waitForSignal(session, &TPJFile::highlightDeleted, [&] { manager.undo(); }))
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
