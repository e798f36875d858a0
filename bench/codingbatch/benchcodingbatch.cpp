// Codings in bulk and through a window, against the sqlite3 command-line program.
//
// coding batch: highlightBatchCreateOrUpdate of 10,000 new codings into a project of 100,000
// codings (the whole request: parsing, validation, storing, answer), against sqlite3 inserting the
// same rows in one transaction from a script, each on its own fresh copy of the file.
// coding window: highlightQueryListWithOffset on a text with 5,000 codings, against sqlite3
// running the same SELECT.
// Prints: coding batch: ours X ms, sqlite3 Y ms, ratio R
//         coding window: ours X ms, sqlite3 Y ms, ratio R

#include "projectgenerator.h"

#include "models/database.h"
#include "models/transaction.h"
#include "request.h"
#include "serviceschema.h"
#include "userenv.h"

#include <boost/uuid/uuid.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <fcntl.h>
#include <optional>
#include <unistd.h>
#include <vector>

using namespace tessaro;
namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

constexpr int batchSize = 10000;
constexpr int windowCodings = 5000;
constexpr std::int64_t firstNewId = 100001; // the generated project's codings run from 1
constexpr std::int64_t windowSource = 1;
constexpr int windowOffset = 500;
constexpr int windowLength = 1000;

double millisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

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
        codings.push_back({firstNewId + i, motif(random), source(random), start(random),
                           length(random)});
    return codings;
}

std::string batchRequest(const std::vector<NewCoding> &codings)
{
    std::string text = "mutation { highlightBatchCreateOrUpdate(highlights: [";
    for (const auto &c : codings) {
        text += "{id: " + std::to_string(c.id) + ", author: \"bench\", questionId: 1, motifId: "
                + std::to_string(c.motif) + ", sourceId: " + std::to_string(c.source)
                + ", start: " + std::to_string(c.start) + ", length: " + std::to_string(c.length)
                + "},";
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
    return "{ highlightQueryListWithOffset(questionId: 1, sourceId: "
           + std::to_string(windowSource)
           + ", sourceOffset: " + std::to_string(windowOffset) + ", sourceLength: "
           + std::to_string(windowLength)
           + ") { id author questionId motifId sourceId start length timestamp color } }";
}

std::string windowScript()
{
    const std::string o = std::to_string(windowOffset), l = std::to_string(windowLength);
    return "select w.\"highlightId\", w.author, w.\"questionId\", w.\"motifId\", w.\"sourceId\", "
           "w.cs as start, w.ce - w.cs as length, w.timestamp, w.color from (select t.*, max(0, "
           "t.start - " + o + ") as cs, min(t.start + t.length - " + o + ", " + l
           + ") as ce from v_highlight as t where t.\"sourceId\" = " + std::to_string(windowSource)
           + " and t.\"questionId\" = 1) as w where w.ce > w.cs and w.cs < " + o + " + " + l
           + " order by w.cs, w.ce;\n";
}

// Adds codings to one text so that it holds `windowCodings` of them.
void crowdOneText(const fs::path &file)
{
    auto db = models::Database::openSqlite(file.string());
    const std::int64_t present =
        db->query("select count(*) from tbl_highlight where \"sourceId\" = ?", {windowSource})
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
    std::cout.flush();
    std::fflush(stdout);
    const int saved = dup(STDOUT_FILENO);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, STDOUT_FILENO);
    auto error = userEnv.connect(file.string(), "");
    std::cout.flush();
    std::fflush(stdout);
    dup2(saved, STDOUT_FILENO);
    close(null);
    close(saved);
    return error;
}

bool runSqlite3(const fs::path &file, const fs::path &script)
{
    const std::string command =
        "sqlite3 -bail '" + file.string() + "' < '" + script.string() + "' > /dev/null";
    return std::system(command.c_str()) == 0;
}

} // namespace

int main()
{
    char folderTemplate[] = "/tmp/tessaro-bench-codingbatch-XXXXXX";
    if (!mkdtemp(folderTemplate)) {
        std::cerr << "cannot make a temporary folder\n";
        return 1;
    }
    const fs::path folder = folderTemplate;
    const fs::path base = folder / "base.tpj";
    const fs::path batchSql = folder / "batch.sql";
    const fs::path windowSql = folder / "window.sql";
    int status = 0;
    try {
        bench::generateProject(base.string());
        const auto codings = newCodings();
        const std::string request = batchRequest(codings);
        std::ofstream(batchSql) << batchScript(codings);
        std::ofstream(windowSql) << windowScript();

        const int rounds = 5;
        std::vector<double> ours, theirs;
        for (int round = 0; round < rounds && status == 0; ++round) {
            const fs::path mine = folder / "ours.tpj";
            const fs::path other = folder / "sqlite3.tpj";
            fs::copy_file(base, mine, fs::copy_options::overwrite_existing);
            fs::copy_file(base, other, fs::copy_options::overwrite_existing);
            sync();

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
        if (status == 0) {
            const double x = median(ours), y = median(theirs);
            std::printf("coding batch: ours %.1f ms, sqlite3 %.1f ms, ratio %.2f\n", x, y, x / y);
        }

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
        if (status == 0) {
            const double x = median(ours), y = median(theirs);
            std::printf("coding window: ours %.1f ms, sqlite3 %.1f ms, ratio %.2f\n", x, y, x / y);
        }
    } catch (const std::exception &e) {
        std::cerr << e.what() << '\n';
        status = 1;
    }
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    return status;
}
