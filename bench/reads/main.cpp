// findAll<Highlight> of 100,000 codings through DataHelper against a plain QWebSocket client that
// sends the same query text and parses the reply with QJsonDocument, each side on its own local
// service with its own copy of one generated project.
#include "benchsupport.h"
#include "dataaccess.h"
#include "generatedcopies.h"
#include "highlight.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

namespace {

constexpr int runs = 5;

int fail(const char *what)
{
    std::fprintf(stderr, "bench_reads: %s\n", what);
    return 1;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    discardLogOutput();
    QTemporaryDir dir(QStringLiteral("/dev/shm/tessaro-bench-reads-XXXXXX"));
    if (!dir.isValid())
        return fail("no scratch folder in /dev/shm");
    DataHelper helper;
    BareServiceClient bare;
    if (const char *failure = openGeneratedCopies(dir, helper, bare))
        return fail(failure);

    const QString text = craftQuery(Highlight::getTypeIdentifier(), "QueryList", {},
                                    Highlight::getAllNonAttachedFieldNames());
    std::vector<double> ours;
    std::vector<double> theirs;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        const QList<Highlight> codings = helper.findAll<Highlight>();
        ours.push_back(timer.nsecsElapsed() / 1e6);
        if (codings.size() != 100000)
            return fail("our list is not complete");

        timer.start();
        const QJsonObject reply = bare.request(text);
        theirs.push_back(timer.nsecsElapsed() / 1e6);
        if (reply.value(QLatin1String("data"))
                .toObject()
                .value(QLatin1String("highlightQueryList"))
                .toArray()
                .size()
            != 100000)
            return fail("the bare side's list is not complete");
    }
    const double oursMs = tessaro::bench::median(ours);
    const double bareMs = tessaro::bench::median(theirs);
    std::printf("find all codings: ours %.0f ms, bare %.0f ms, ratio %.2f\n", oursMs, bareMs,
                oursMs / bareMs);
    return 0;
}
