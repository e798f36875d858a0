// The session's analysis queries on a project of 1,000 sources, 100,000 codings and 500 motifs:
// the coverage by motif and author (one request, 2,000 small rows turned into percentages)
// against the same GROUP BY statement run by the sqlite3 program on the same file, and a query
// of five criteria joined by AND and OR against the same five requests from a bare client that
// only parses the answers.
// Prints: coverage by motif and author: ours X ms, sqlite3 Y ms, ratio R
//         criteria 5 x 500 motifs: ours X ms, bare Y ms, ratio R

#include "bareserviceclient.h"
#include "benchsupport.h"
#include "localproject.h"
#include "projectgenerator.h"
#include "querycriterion.h"
#include "tpjfile.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QTemporaryDir>

#include <cstdio>
#include <fstream>
#include <vector>

namespace {

constexpr int Runs = 3;

void discardMessages(QtMsgType, const QMessageLogContext &, const QString &) {}

int fail(const char *what)
{
    std::fprintf(stderr, "bench_sessionqueries: %s\n", what);
    return 1;
}

const char CoverageSql[]
    = "select \"motifId\", coalesce(author, '[UNKNOWN]') as author, "
      "cast(sum(length) as bigint) as len, count(*) as count, "
      "cast(sum(sum(length)) over (partition by \"motifId\") as bigint) as \"totalLen\" "
      "from tbl_highlight group by \"motifId\", author order by \"motifId\", len desc;\n";

QVariantMap criterion(const QString &property, const QString &op, const QVariant &value,
                      const QString &junction)
{
    return {{"level", 0},
            {"value", value},
            {"operator", op},
            {"junctionOperator", junction},
            {"propertyName", property},
            {"property", property},
            {"propertyType", property}};
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (qEnvironmentVariableIsEmpty("BENCH_DEBUG"))
        qInstallMessageHandler(discardMessages);
    QTemporaryDir dir(QStringLiteral("/tmp/tessaro-bench-sessionqueries-XXXXXX"));
    if (!dir.isValid())
        return fail("no scratch folder");
    const QString path = dir.filePath(QStringLiteral("queries.tpj"));
    tessaro::bench::ProjectSize size = tessaro::bench::largeSessionProject();
    size.memos = 0;
    tessaro::bench::generateProject(path.toStdString(), size);

    TPJFile *session = TPJFile::instance();
    if (!tessaro::bench::connectAndOpen(session->dataHelper(), path))
        return fail("cannot open our project");

    // Coverage by motif and author.
    const std::filesystem::path script = dir.filePath(QStringLiteral("coverage.sql")).toStdString();
    std::ofstream(script) << CoverageSql;
    std::vector<double> ours, theirs;
    for (int run = 0; run <= Runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        const QVariantList rows = session->highlightsCoverageByMotifAndAuthor(5000000);
        const double ourTime = timer.nsecsElapsed() / 1e6;
        if (rows.size() != size.motifs)
            return fail("the coverage has not one group per motif");
        timer.start();
        if (!tessaro::bench::runSqlite3(path.toStdString(), script, "-json"))
            return fail("sqlite3 failed");
        const double theirTime = timer.nsecsElapsed() / 1e6;
        if (run > 0) { // the first run only warms the caches
            ours.push_back(ourTime);
            theirs.push_back(theirTime);
        }
    }
    tessaro::bench::printSqlite3Comparison("coverage by motif and author", ours, theirs);

    // Five criteria: author, date, group, source and property.
    const QVariantList criteria{
        criterion("HA", "!=", "user1@example.org", " AND"),
        criterion("HD", ">", "1999-12-31", " OR"),
        criterion("GR", "=", 3, " AND"),
        criterion("ST", "<=", 500, " OR"),
        criterion("1", "=", "Value 2", " AND"),
    };
    QStringList texts;
    for (const QVariant &value : criteria)
        texts.append(QueryCriterion(value.toMap()).queryText());
    BareServiceClient bare;
    if (!bare.start() || !bare.openProject(path))
        return fail("cannot open the bare side's project");

    ours.clear();
    theirs.clear();
    for (int run = 0; run <= Runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        const QVariantList rows = session->motifsWithHighlightsAndCriteria(criteria);
        const double ourTime = timer.nsecsElapsed() / 1e6;
        if (rows.size() != size.motifs)
            return fail("the criteria query has not one row per motif");
        timer.start();
        for (const QString &text : texts) {
            const QJsonArray motifs
                = bare.request(text)
                      .value(QLatin1String("data"))
                      .toObject()
                      .value(QLatin1String("motifQueryListWithHighlightsAndCriteria"))
                      .toArray();
            if (motifs.size() != size.motifs)
                return fail("a bare answer has not one row per motif");
        }
        const double theirTime = timer.nsecsElapsed() / 1e6;
        if (run > 0) {
            ours.push_back(ourTime);
            theirs.push_back(theirTime);
        }
    }
    tessaro::bench::printComparison("criteria 5 x 500 motifs", "bare", ours, theirs);
    session->closeAndReset();
    return 0;
}
