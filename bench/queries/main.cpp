// The id list of 100,000 codings and the criteria motif list (1,000 motifs with all their codings)
// through DataHelper against a plain QWebSocket client that sends the same texts and parses the
// replies with QJsonDocument, each side on its own local service with its own copy of one
// generated project.
#include "benchsupport.h"
#include "dataaccess.h"
#include "generatedcopies.h"
#include "highlightquery.h"
#include "motifquery.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int runs = 5;

int fail(const char *what)
{
    std::fprintf(stderr, "bench_queries: %s\n", what);
    return 1;
}

// Medians of both sides; false when a side's result did not have the expected size.
bool compare(const char *label, const std::function<int()> &ours,
             const std::function<int()> &theirs, int expected)
{
    std::vector<double> oursMs;
    std::vector<double> theirsMs;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        if (ours() != expected)
            return false;
        oursMs.push_back(timer.nsecsElapsed() / 1e6);
        timer.start();
        if (theirs() != expected)
            return false;
        theirsMs.push_back(timer.nsecsElapsed() / 1e6);
    }
    const double a = tessaro::bench::median(oursMs);
    const double b = tessaro::bench::median(theirsMs);
    std::printf("%s: ours %.0f ms, bare %.0f ms, ratio %.2f\n", label, a, b, a / b);
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    discardLogOutput();
    QTemporaryDir dir(QStringLiteral("/dev/shm/tessaro-bench-queries-XXXXXX"));
    if (!dir.isValid())
        return fail("no scratch folder in /dev/shm");
    DataHelper helper;
    BareServiceClient bare;
    if (const char *failure = openGeneratedCopies(dir, helper, bare))
        return fail(failure);

    const auto bareArray = [&bare](const QString &text, const char *name) {
        return bare.request(text)
            .value(QLatin1String("data"))
            .toObject()
            .value(QLatin1String(name))
            .toArray()
            .size();
    };

    const QString ids = HighlightQuery::findIds();
    if (!compare(
            "id list",
            [&] {
                return helper.getIds(ids, QStringLiteral("highlight"), QStringLiteral("id")).size();
            },
            [&] { return bareArray(ids, "highlightQueryList"); }, 100000))
        return fail("an id list is not complete");

    const QString criteria = MotifQuery::findWithHighlightsAndCriteria(QString(), QString(),
                                                                       QString(), -1);
    const QString name = QStringLiteral("motifQueryListWithHighlightsAndCriteria");
    if (!compare(
            "criteria motif list", [&] { return helper.rawQuery(criteria, name).toArray().size(); },
            [&] { return bareArray(criteria, "motifQueryListWithHighlightsAndCriteria"); }, 1000))
        return fail("a motif list is not complete");
    return 0;
}
