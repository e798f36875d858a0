// The source search over a generated project of 1,000 sources, 5 questions and answers of 5 KB
// (25 MB) with 20,000 codings of 10 motifs, timed until searchFinished, against a bare client
// that reads all answers (and, for the coded search, all codings) in one request each and scans
// the texts for the same alternatives.

#include "bareserviceclient.h"
#include "benchsupport.h"
#include "projectgenerator.h"
#include "sourcesearch.h"
#include "tpjfile.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QRegularExpression>
#include <QTimer>

#include <cstdio>
#include <functional>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Two timed runs per case and no warm-up: a whole search runs long enough that warming up
// changes nothing, and the program stays under two minutes.
constexpr int runs = 2;

// Drops Qt's log messages during the run; a non-empty BENCH_DEBUG keeps them.
void discardMessages(QtMsgType, const QMessageLogContext &, const QString &) {}

int fail(const char *what)
{
    std::fprintf(stderr, "bench_search: %s\n", what);
    return 1;
}

// Polls the condition about every 10 ms, running an event loop in between so that asynchronous
// replies can arrive. Gives up after 120 seconds. Sleeping instead would block the very events it
// waits for.
bool waitFor(const std::function<bool()> &condition)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition() && timer.elapsed() < 120000) {
        QEventLoop loop;
        QTimer::singleShot(10, &loop, &QEventLoop::quit);
        loop.exec();
    }
    // Asked once more, so a condition met during the last pass still counts as success.
    return condition();
}

// The bare side: every answer in one request, scanned for the alternatives; returns the hits.
int bareScan(BareServiceClient &bare, const QRegularExpression &pattern, bool codings)
{
    // Returns -1 when the codings come back empty, which keeps that failure apart from a scan with
    // zero hits. The codings are fetched and parsed but not matched with the answers, so the bare
    // side's coded case costs one more request and scans the same texts.
    if (codings) {
        const QJsonObject data = bare
                                     .request(QStringLiteral(
                                         "{highlightQueryList{id motifId sourceId questionId start "
                                         "length}}"))
                                     .value(QLatin1String("data"))
                                     .toObject();
        if (data.value(QLatin1String("highlightQueryList")).toArray().isEmpty())
            return -1;
    }
    const QJsonObject data
        = bare.request(QStringLiteral("{questionAnswerQueryList{id sourceId questionId answer}}"))
              .value(QLatin1String("data"))
              .toObject();
    int hits = 0;
    for (const QJsonValue &answer : data.value(QLatin1String("questionAnswerQueryList")).toArray()) {
        // Counts each match, so an answer with three matching words adds 3 to the hits.
        QRegularExpressionMatchIterator matches = pattern.globalMatch(
            answer.toObject().value(QLatin1String("answer")).toString());
        while (matches.hasNext()) {
            // The match itself isn't needed, but next() must be called: hasNext() doesn't advance,
            // and the loop would not end.
            matches.next();
            ++hits;
        }
    }
    return hits;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Installed before the session starts, so its start-up messages are covered too.
    if (qEnvironmentVariableIsEmpty("BENCH_DEBUG"))
        qInstallMessageHandler(discardMessages);
    return tessaro::bench::runInScratchFolder(
        "search",
        [](const fs::path &folder) {
            const fs::path mine = folder / "ours.tpj";
            const fs::path other = folder / "bare.tpj";
            // With these numbers there are 5,000 answers and an average of 20 codings for a
            // source. Memos are set to 0, as neither side reads them here.
            tessaro::bench::ProjectSize size;
            size.sources = 1000;
            size.questions = 5;
            size.answerLength = 5000;
            size.codings = 20000;
            size.motifs = 10;
            size.memos = 0;
            tessaro::bench::generateProject(mine.string(), size);
            // The copy is made before either side opens a file, so both begin with the same
            // content and neither works on the other's project.
            tessaro::bench::copyProjectAndSync(mine, {other});

            TPJFile *session = TPJFile::instance();
            session->init();
            bool opened = false;
            tessaro::bench::quietly([&] {
                // The order matters: the project is opened through the connection, and && skips
                // the open when connecting fails.
                opened
                    = session->dataHelper().connectToServer(false)
                      && session->openProject(QJsonObject{{QStringLiteral("name"),
                                                           QString::fromStdString(mine.string())}},
                                              false, QString(), false, true);
            });
            if (!opened)
                return fail("cannot open the generated project");
            // The answers arrive after openProject() has returned. Searching earlier would time a
            // partly filled model.
            if (!waitFor([&] { return session->getQuestionAnswerModel()->hasInitialDataSet(); }))
                return fail("the answers did not load");

            BareServiceClient bare;
            // The bare client has its own start and its own file, so its requests don't go through
            // the session.
            if (!bare.start() || !bare.openProject(QString::fromStdString(other.string())))
                return fail("cannot start the bare side");

            Search::SourceSearch search(session);
            int results = -1;
            // Captures results by reference, so that variable must outlive the searches. The count
            // is all that is kept of the list.
            QObject::connect(&search, &Search::SourceSearch::searchResultsAvailable,
                             [&results](const QVariantList &list) { results = list.size(); });
            const QStringList synonyms{QStringLiteral("help"), QStringLiteral("health")};
            // The bare side takes its alternatives from the search class itself, with the same
            // word, synonyms and ending option. A separate list here could drift from what our
            // side looks for.
            const QStringList alternatives
                = Search::SourceSearch::alternatives(QStringLiteral("supported"), synonyms,
                                                     Search::SourceSearch::AlternativeEndings);
            // Joins the alternatives into one group: a and b become (a|b). The pattern is built
            // once, outside the timed parts.
            const QRegularExpression pattern(QStringLiteral("(%1)").arg(alternatives.join('|')),
                                             QRegularExpression::CaseInsensitiveOption);

            // One measured setup. flags and criteria go to our search, while codings tells the
            // bare side to read the codings as well; it must be true where our search needs them.
            struct Case
            {
                const char *label;
                int flags;
                QVariantList criteria;
                bool codings;
            };
            const QVariantMap motif1{{QStringLiteral("motif"), true},
                                     {QStringLiteral("value"), 1},
                                     {QStringLiteral("operator"), QStringLiteral("=")}};
            // A changed copy of motif1, so the two criteria differ in the motif value alone, 1 and
            // 2.
            QVariantMap motif2 = motif1;
            motif2.insert(QStringLiteral("value"), 2);
            // The first case searches whole answers without criteria. The second adds
            // CodedTextOnly by bitwise or, keeping the alternative endings so that the shared
            // pattern fits both.
            const Case cases[] = {
                {"search 1,000 x 5 x 5 KB", Search::SourceSearch::AlternativeEndings, {}, false},
                {"coded text only, AND, 2 motifs",
                 Search::SourceSearch::AlternativeEndings | Search::SourceSearch::CodedTextOnly,
                 {motif1, motif2},
                 true},
            };
            for (const Case &benchCase : cases) {
                std::vector<double> ours;
                std::vector<double> theirs;
                for (int run = 0; run < runs; ++run) {
                    QElapsedTimer timer;
                    timer.start();
                    // Reset for each run, so that a list from an earlier run can't pass for this
                    // one's. An empty list gives 0 and is a valid result; -1 means that no list
                    // came.
                    results = -1;
                    // The check follows directly after this call, with no event loop in between,
                    // so the results must have been delivered by the time it returns.
                    search.search(QStringLiteral("supported"), 0, synonyms, benchCase.criteria,
                                  benchCase.flags, true);
                    const double ourTime = timer.nsecsElapsed() / 1e6;
                    if (results < 0)
                        return fail("the search gave no result list");
                    // start() on a running timer sets it back to zero, so the bare side's time
                    // excludes our search.
                    timer.start();
                    if (bareScan(bare, pattern, benchCase.codings) < 0)
                        return fail("the bare side read nothing");
                    const double theirTime = timer.nsecsElapsed() / 1e6;
                    // Both times are stored only after both sides have succeeded, so the two lists
                    // stay the same length.
                    ours.push_back(ourTime);
                    theirs.push_back(theirTime);
                }
                tessaro::bench::printComparison(benchCase.label, "bare", ours, theirs);
            }
            // Done inside the callback, while the scratch folder with the open project is still in
            // use.
            session->closeAndReset();
            return 0;
        },
        "/dev/shm");
}
