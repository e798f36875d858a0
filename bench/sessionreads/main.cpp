// The session's per-source reads, highlights(sourceId) and memos(sourceId) for every source of a
// project of 1,000 sources, 100,000 codings and 500 motifs, against the same 2,000 requests sent
// blocking by a plain QWebSocket client and parsed with QJsonDocument, each side on its own local
// service with its own copy of one generated project.
#include "bareserviceclient.h"
#include "benchsupport.h"
#include "generatedcopies.h"
#include "highlightquery.h"
#include "localproject.h"
#include "memoquery.h"
#include "projectgenerator.h"
#include "tpjfile.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

namespace {

int fail(const char *what)
{
    std::fprintf(stderr, "bench_sessionreads: %s\n", what);
    return 1;
}

int listSize(const QJsonObject &reply, const char *key)
{
    return reply.value(QLatin1String("data")).toObject().value(QLatin1String(key)).toArray().size();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    discardLogOutput();
    QTemporaryDir dir(QStringLiteral("/dev/shm/tessaro-bench-sessionreads-XXXXXX"));
    if (!dir.isValid())
        return fail("no scratch folder in /dev/shm");
    tessaro::bench::ProjectSize size = tessaro::bench::largeSessionProject();
    generateCopies(dir, size);

    BareServiceClient bare;
    if (!bare.start() || !bare.openProject(dir.filePath("bare.tpj")))
        return fail("cannot open the bare side's project");
    TPJFile *session = TPJFile::instance();
    if (!tessaro::bench::connectAndOpen(session->dataHelper(), dir.filePath("ours.tpj")))
        return fail("cannot open our project");

    // One pass over the sources, both sides in turn for each source, so that the load of the
    // machine falls on both alike; the figures are the medians of the per-source times.
    std::vector<double> ours;
    std::vector<double> theirs;
    int ourCodings = 0;
    int ourMemos = 0;
    int bareCodings = 0;
    int bareMemos = 0;
    for (int sourceId = 1; sourceId <= size.sources; ++sourceId) {
        QElapsedTimer timer;
        timer.start();
        ourCodings += session->highlights(sourceId).size();
        ourMemos += session->memos(sourceId).size();
        ours.push_back(timer.nsecsElapsed() / 1e6);

        timer.start();
        bareCodings += listSize(bare.request(HighlightQuery::findBySource(sourceId)),
                                "highlightQueryList");
        bareMemos += listSize(bare.request(MemoQuery::findBySource(sourceId)), "memoQueryList");
        theirs.push_back(timer.nsecsElapsed() / 1e6);
    }
    if (ourCodings != size.codings || ourMemos != size.memos)
        return fail("our lists are not complete");
    if (bareCodings != size.codings || bareMemos != size.memos)
        return fail("the bare side's lists are not complete");
    const double oursMs = tessaro::bench::median(ours);
    const double bareMs = tessaro::bench::median(theirs);
    std::printf("reads per source: ours %.3f ms, bare %.3f ms, ratio %.2f\n", oursMs, bareMs,
                oursMs / bareMs);
    session->closeAndReset();
    return 0;
}
