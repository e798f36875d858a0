// Codings in bulk and through a window, against the sqlite3 command-line program.
//
// coding batch: highlightBatchCreateOrUpdate of 10,000 new codings into a project of 100,000
// codings (the whole request: parsing, validation, storing, answer), against sqlite3 inserting the
// same rows in one transaction from a script, each on its own fresh copy of the file.
// coding window: highlightQueryListWithOffset on a text with 5,000 codings, against sqlite3
// running the same SELECT.
// Prints: coding batch: ours X ms, sqlite3 Y ms, ratio R
//         coding window: ours X ms, sqlite3 Y ms, ratio R

#include "benchsupport.h"
#include "projectgenerator.h"

#include "models/database.h"
#include "models/transaction.h"
#include "request.h"
#include "serviceschema.h"
#include "userenv.h"

#include <boost/uuid/uuid.hpp>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <random>
#include <vector>

using namespace tessaro;
using namespace tessaro::bench;
namespace fs = std::filesystem;

namespace {

constexpr int batchSize = 10000;
constexpr int windowCodings = 5000;
constexpr std::int64_t firstNewId = 100001; // the generated project's codings run from 1
constexpr std::int64_t windowSource = 1;
constexpr int windowOffset = 500;
constexpr int windowLength = 1000;

struct NewCoding
{
    std::int64_t id, motif, source, start, length;
};

std::vector<NewCoding> newCodings()
{
    std::mt19937 random(7);
    std::uniform_int_distribution<int> motif(1, 1000), source(1, 2000), start(0, 1900),
        length(1, 100);
    std::vector<NewCoding> codings;
    for (int i = 0; i < batchSize; ++i)
        codings.push_back(
            {firstNewId + i, motif(random), source(random), start(random), length(random)});
    return codings;
}

std::string batchRequest(const std::vector<NewCoding> &codings)
{
    std::string text = "mutation { highlightBatchCreateOrUpdate(highlights: [";
    for (const auto &c : codings) {
        text += "{id: " + std::to_string(c.id) + ", author: \"bench\", questionId: 1, motifId: "
                + std::to_string(c.motif) + ", sourceId: " + std::to_string(c.source) + ", start: "
                + std::to_string(c.start) + ", length: " + std::to_string(c.length) + "},";
    }
    text += "]) { sourceIds questionIds } }";
    return text;
}

std::string batchScript(const std::vector<NewCoding> &codings)
{
    const std::string time = models::Timestamp::now().toSqlText();
    std::string sql = "begin;\n";
    for (const auto &c : codings) {
        sql += "insert into tbl_highlight (\"highlightId\", author, \"questionId\", \"motifId\", "
               "\"sourceId\", start, length, timestamp) values ("
               + std::to_string(c.id) + ", 'bench', 1, " + std::to_string(c.motif) + ", "
               + std::to_string(c.source) + ", " + std::to_string(c.start) + ", "
               + std::to_string(c.length) + ", '" + time + "');\n";
    }
    sql += "commit;\n";
    return sql;
}

std::string windowRequest()
{
    return "{ highlightQueryListWithOffset(questionId: 1, sourceId: " + std::to_string(windowSource)
           + ", sourceOffset: " + std::to_string(windowOffset)
           + ", sourceLength: " + std::to_string(windowLength)
           + ") { id author questionId motifId sourceId start length timestamp color } }";
}

std::string windowScript()
{
    const std::string o = std::to_string(windowOffset), l = std::to_string(windowLength);
    return "select w.\"highlightId\", w.author, w.\"questionId\", w.\"motifId\", w.\"sourceId\", "
           "w.cs as start, w.ce - w.cs as length, w.timestamp, w.color from (select t.*, max(0, "
           "t.start - "
           + o + ") as cs, min(t.start + t.length - " + o + ", " + l
           + ") as ce from v_highlight as t where t.\"sourceId\" = " + std::to_string(windowSource)
           + " and t.\"questionId\" = 1) as w where w.ce > w.cs and w.cs < " + o + " + " + l
           + " order by w.cs, w.ce;\n";
}

// Adds codings to one text so that it holds `windowCodings` of them.
void crowdOneText(const fs::path &file)
{
    auto db = models::Database::openSqlite(file.string());
    const std::int64_t present
        = db->query("select count(*) from tbl_highlight where \"sourceId\" = ?", {windowSource})
              .value(0, 0)
              .toInt();
    std::mt19937 random(11);
    std::uniform_int_distribution<int> motif(1, 1000), start(0, 1900), length(1, 100);
    models::Transaction transaction(*db);
    for (std::int64_t i = present; i < windowCodings; ++i) {
        db->exec("insert into tbl_highlight (\"highlightId\", author, \"questionId\", "
                 "\"motifId\", \"sourceId\", start, length, timestamp) "
                 "values (?, 'bench', 1, ?, ?, ?, ?, ?)",
                 {200000 + i, motif(random), windowSource, start(random), length(random),
                  models::Timestamp::now()});
    }
    transaction.commit();
    db->close();
}

// Opens a project through a connection's environment; the service's own report of its id
// counters on standard output is kept out of the benchmark's output.
std::optional<std::string> connectQuietly(UserEnv &userEnv, const fs::path &file)
{
    std::optional<std::string> error;
    quietly([&] { error = userEnv.connect(file.string(), ""); });
    return error;
}

} // namespace

int main()
{
    return runInScratchFolder("codingbatch", [](const fs::path &folder) {
        const fs::path base = folder / "base.tpj";
        const fs::path batchSql = folder / "batch.sql";
        const fs::path windowSql = folder / "window.sql";
        int status = 0;
        generateProject(base.string());
        const auto codings = newCodings();
        const std::string request = batchRequest(codings);
        std::ofstream(batchSql) << batchScript(codings);
        std::ofstream(windowSql) << windowScript();

        const int rounds = 5;
        std::vector<double> ours, theirs;
        for (int round = 0; round < rounds && status == 0; ++round) {
            const fs::path mine = folder / "ours.tpj";
            const fs::path other = folder / "sqlite3.tpj";
            copyProjectAndSync(base, {mine, other});

            UserEnv userEnv(boost::uuids::uuid{}, nullptr, nullptr, true,
                            models::DatabaseSettings{});
            if (const auto error = connectQuietly(userEnv, mine)) {
                std::cerr << "open failed: " << *error << '\n';
                status = 1;
                break;
            }
            auto start = Clock::now();
            const std::string reply = graphql::executeRequest(serviceSchema(), request, &userEnv);
            ours.push_back(millisecondsSince(start));
            if (reply.find("\"errors\"") != std::string::npos
                || userEnv.db()->query("select count(*) from tbl_highlight").value(0, 0).toInt()
                       != 100000 + batchSize) {
                std::cerr << "batch failed: " << reply.substr(0, 300) << '\n';
                status = 1;
            }
            userEnv.disconnect();

            start = Clock::now();
            if (!runSqlite3(other, batchSql)) {
                std::cerr << "sqlite3 failed\n";
                status = 1;
            }
            theirs.push_back(millisecondsSince(start));
        }
        if (status == 0)
            printSqlite3Comparison("coding batch", ours, theirs);

        crowdOneText(base);
        ours.clear();
        theirs.clear();
        UserEnv userEnv(boost::uuids::uuid{}, nullptr, nullptr, true, models::DatabaseSettings{});
        if (const auto error = connectQuietly(userEnv, base)) {
            std::cerr << "open failed: " << *error << '\n';
            status = 1;
        }
        const std::string query = windowRequest();
        for (int round = 0; round < 15 && status == 0; ++round) {
            auto start = Clock::now();
            const std::string reply = graphql::executeRequest(serviceSchema(), query, &userEnv);
            ours.push_back(millisecondsSince(start));
            if (reply.find("\"errors\"") != std::string::npos || reply.size() < 1000) {
                std::cerr << "window failed: " << reply.substr(0, 300) << '\n';
                status = 1;
            }
            start = Clock::now();
            if (!runSqlite3(base, windowSql)) {
                std::cerr << "sqlite3 failed\n";
                status = 1;
            }
            theirs.push_back(millisecondsSince(start));
        }
        userEnv.disconnect();
        if (status == 0)
            printSqlite3Comparison("coding window", ours, theirs);
        return status;
    });
}
