// updateOverlaps of the motif overlap model for one motif of a generated project of 300 motifs
// and 100,000 codings, timed until newAsyncResultComputed, against the sqlite3 program computing
// the same 299 counts with one grouped statement on a copy of the project file.
#include "benchsupport.h"
#include "localproject.h"
#include "motifmodel.h"
#include "motifoverlapmodel.h"
#include "projectgenerator.h"
#include "tpjfile.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int motifCount = 300;
constexpr int codingCount = 100000;
// Timed runs. The loop makes one more pass than this, and pass 0 is never recorded.
constexpr int runs = 3;

// Installed as Qt's message handler, so Qt's own messages neither reach the terminal nor cost
// output time during a run. The errors of this program go through fprintf and still show.
void discardMessages(QtMsgType, const QMessageLogContext &, const QString &) {}

// The overlap counts of every other motif with the central one, as one grouped statement: the
// pairs of a coding of the other motif and one of the central motif in the same text that share
// a character.
std::string groupedStatement(int centralMotifId)
{
    // Ranges are half-open, so codings that only touch do not count: one with start 10 and length
    // 5 does not overlap one starting at 15, because 10 + 5 > 15 is false. Pairs are counted, not
    // characters, so two codings over the same central one give 2. A motif without overlap gets no
    // row at all, which the comparison in main has to read as 0.
    return "select a.\"motifId\", count(*) from tbl_highlight as a inner join tbl_highlight as b"
           " on a.\"sourceId\" = b.\"sourceId\" and a.\"questionId\" = b.\"questionId\""
           " where b.\"motifId\" = "
           + std::to_string(centralMotifId) + " and a.\"motifId\" <> "
           + std::to_string(centralMotifId)
           + " and a.start < b.start + b.length and a.start + a.length > b.start"
             " group by a.\"motifId\";\n";
}

// motif id -> count from the sqlite3 program's "id|count" lines.
std::map<int, int> readCounts(const fs::path &output)
{
    // A line such as "12|7" becomes counts[12] = 7. Lines without a bar are skipped, and empty
    // output gives an empty map; a bar without numbers on both sides makes std::stoi throw.
    std::map<int, int> counts;
    std::ifstream in(output);
    std::string line;
    while (std::getline(in, line)) {
        const auto bar = line.find('|');
        if (bar != std::string::npos)
            counts[std::stoi(line.substr(0, bar))] = std::stoi(line.substr(bar + 1));
    }
    return counts;
}

} // namespace

int main(int argc, char **argv)
{
    // The application object has to exist before the wait below can process events.
    QCoreApplication app(argc, argv);
    qInstallMessageHandler(discardMessages);
    return tessaro::bench::runInScratchFolder(
        "overlap",
        [](const fs::path &folder) {
            const fs::path mine = folder / "ours.tpj";
            const fs::path other = folder / "sqlite3.tpj";
            tessaro::bench::ProjectSize size;
            size.sources = 500;
            size.motifs = motifCount;
            size.codings = codingCount;
            size.memos = 0;
            size.answerLength = 2000;
            tessaro::bench::generateProject(mine.string(), size);
            // Copied before the session opens the original, so both sides count over the same
            // codings.
            tessaro::bench::copyProjectAndSync(mine, {other});

            TPJFile *session = TPJFile::instance();
            session->init();
            MotifModel &motifs = *session->getMotifModel();
            DataHelper &helper = session->dataHelper();
            if (!tessaro::bench::connectAndOpen(helper, QString::fromStdString(mine.string()))) {
                std::fprintf(stderr, "bench_overlap: cannot open the generated project\n");
                return 1;
            }
            motifs.setData(helper.findAll<Motif>());
            // A short motif list would leave fewer rows to compare, so the run stops here rather
            // than time a smaller job.
            if (motifs.rowCount() != motifCount) {
                std::fprintf(stderr, "bench_overlap: the motifs did not load\n");
                return 1;
            }

            MotifOverlapModel model;
            int computed = 0;
            // The handler only counts; the wait below sees a new result by comparing the counter
            // with the value it had before the update.
            QObject::connect(&model, &MotifOverlapModel::newAsyncResultComputed,
                             [&computed] { ++computed; });
            const fs::path script = folder / "grouped.sql";
            const fs::path output = folder / "counts.txt";
            std::vector<double> ours;
            std::vector<double> theirs;
            // Each run centres another motif, so that every update finds new counts; the first
            // run only warms the caches.
            for (int run = 0; run <= runs; ++run) {
                // Runs 0 to 3 centre motifs 1, 8, 15 and 22. With more runs, the id must stay
                // within the generated motifs.
                const int central = 1 + run * 7;
                // Taken before setMotifId, so that a result signalled during that very call is
                // noticed too.
                const int before = computed;
                QElapsedTimer timer;
                timer.start();
                model.setMotifId(central);
                // Events have to keep running while this thread waits for the result. The wait
                // gives up after 100 seconds, and an unchanged counter then ends the program with
                // an error.
                while (computed == before && timer.elapsed() < 100000)
                    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
                const double ourTime = timer.nsecsElapsed() / 1e6;
                if (computed == before) {
                    std::fprintf(stderr, "bench_overlap: no result for motif %d\n", central);
                    return 1;
                }

                // The temporary stream is destroyed at the end of this statement, which flushes
                // and closes the script before sqlite3 reads it. Writing it stays outside the
                // timed part.
                std::ofstream(script) << groupedStatement(central);
                const auto start = tessaro::bench::Clock::now();
                const bool ran = tessaro::bench::runSqlite3(other, script, std::string(), output);
                const double theirTime = tessaro::bench::millisecondsSince(start);
                if (!ran) {
                    std::fprintf(stderr, "bench_overlap: sqlite3 failed\n");
                    return 1;
                }
                // Reading and comparing the counts happens after both times are taken, so the
                // check costs neither side anything.
                const std::map<int, int> expected = readCounts(output);
                for (int row = 0; row < model.rowCount(); ++row) {
                    const QModelIndex index = model.index(row, 0);
                    const int id = index.data(static_cast<int>(MotifField::motifId)).toInt();
                    const int count = index.data(MotifOverlapModel::OverlapsRole).toInt();
                    const auto found = expected.find(id);
                    // The central motif's own row is skipped, as the statement leaves that motif
                    // out. For the others a missing id means 0: a model count of 0 passes, a count
                    // of 3 fails the benchmark.
                    if (id != central && count != (found == expected.end() ? 0 : found->second)) {
                        std::fprintf(stderr, "bench_overlap: motif %d has %d, sqlite3 says %d\n",
                                     id, count, found == expected.end() ? 0 : found->second);
                        return 1;
                    }
                }
                // Pass 0 is checked like the others, but its times are dropped.
                if (run > 0) {
                    ours.push_back(ourTime);
                    theirs.push_back(theirTime);
                }
            }
            tessaro::bench::printSqlite3Comparison("overlap update", ours, theirs);
            helper.closeProject();
            helper.closeConnection();
            return 0;
        },
        "/dev/shm");
}
