// Saves motifs one request at a time, as the application does when motifs are moved or edited,
// and compares with the sqlite3 command-line program running the same upserts, each its own
// transaction, on another copy of the same project.
// Prints: motif upsert: ours X ms, sqlite3 Y ms, ratio R
//
// The files live in /dev/shm when it exists: on a disk every commit waits for the device, which
// would take minutes for both sides and hide the cost of the service's own work.

#include "benchsupport.h"
#include "projectgenerator.h"

#include "models/timestamp.h"
#include "request.h"
#include "serviceschema.h"
#include "userenv.h"

#include <boost/uuid/nil_generator.hpp>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

using namespace tessaro::bench;
namespace fs = std::filesystem;

namespace {

constexpr int requestCount = 10000;
constexpr int motifCount = 1000;

// The motif of request i: ids 1 to 1000 exist, 1001 to 1500 are inserted by their first request
// and updated by the later ones.
struct MotifValues
{
    long long id;
    std::string title;
    long long parent;
    long long x;
    long long y;
};

MotifValues motifValues(int i)
{
    const long long id = i % 1500 + 1;
    return {id, "Motif " + std::to_string(i), id > 10 ? (id % 10) + 1 : -1, i % 977, i % 613};
}

std::string request(const MotifValues &m)
{
    return "mutation { motifCreateOrUpdate(id: " + std::to_string(m.id)
           + ", author: \"bench\", color: \"#3366cc\", description: \"moved\", parentMotifId: "
           + std::to_string(m.parent) + ", title: \"" + m.title + "\", x: " + std::to_string(m.x)
           + ", y: " + std::to_string(m.y)
           + ") { id author color description parentMotifId title x y timestamp } }";
}

std::string upsert(const MotifValues &m, const std::string &timestamp)
{
    return "insert into tbl_motif (\"motifId\", \"author\", \"color\", \"description\", "
           "\"parentMotifId\", \"title\", \"x\", \"y\", \"timestamp\") values ("
           + std::to_string(m.id) + ", 'bench', '#3366cc', 'moved', " + std::to_string(m.parent)
           + ", '" + m.title + "', " + std::to_string(m.x) + ", " + std::to_string(m.y) + ", '"
           + timestamp
           + "') on conflict (\"motifId\") do update set \"author\" = excluded.\"author\", "
             "\"color\" = excluded.\"color\", \"description\" = excluded.\"description\", "
             "\"parentMotifId\" = excluded.\"parentMotifId\", \"title\" = excluded.\"title\", "
             "\"x\" = excluded.\"x\", \"y\" = excluded.\"y\", "
             "\"timestamp\" = excluded.\"timestamp\";\n";
}

// The service's side: one connection, the project opened, then every request on its own.
double runOurs(const fs::path &file, const std::vector<std::string> &requests)
{
    tessaro::UserEnv userEnv(boost::uuids::nil_uuid(), nullptr, nullptr, true,
                             tessaro::models::DatabaseSettings{});
    const auto &schema = tessaro::serviceSchema();
    std::string opened;
    quietly([&] {
        opened = tessaro::graphql::executeRequest(schema,
                                                  "mutation { dbOpen(name: \"" + file.string()
                                                      + "\", uuid: \"\") { status } }",
                                                  &userEnv);
    });
    if (opened.find("\"open\"") == std::string::npos)
        throw std::runtime_error("open failed: " + opened);

    const auto start = Clock::now();
    for (const std::string &text : requests) {
        const std::string reply = tessaro::graphql::executeRequest(schema, text, &userEnv);
        if (reply.find("\"errors\"") != std::string::npos)
            throw std::runtime_error("request failed: " + reply);
    }
    const double elapsed = millisecondsSince(start);
    quietly([&] { userEnv.disconnect(); });
    return elapsed;
}

double timeSqlite3(const fs::path &file, const fs::path &script)
{
    const auto start = Clock::now();
    if (!runSqlite3(file, script))
        throw std::runtime_error("sqlite3 failed");
    return millisecondsSince(start);
}

} // namespace

int main()
{
    const fs::path base = fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    return runInScratchFolder(
        "motifupsert",
        [](const fs::path &folder) {
            ProjectSize size;
            size.motifs = motifCount;
            size.sources = 100;
            size.codings = 5000;
            size.memos = 500;
            const fs::path project = folder / "base.tpj";
            generateProject(project.string(), size);

            std::vector<std::string> requests;
            std::string script;
            const std::string timestamp = tessaro::models::Timestamp::now().toSqlText();
            for (int i = 0; i < requestCount; ++i) {
                const MotifValues values = motifValues(i);
                requests.push_back(request(values));
                script += upsert(values, timestamp);
            }
            const fs::path scriptPath = folder / "upserts.sql";
            std::ofstream(scriptPath) << script;

            const int rounds = 3;
            std::vector<double> ours, theirs;
            for (int round = 0; round < rounds; ++round) {
                const fs::path mine = folder / "ours.tpj";
                const fs::path other = folder / "sqlite3.tpj";
                copyProject(project, {mine, other});
                // Opening a project repairs it and makes its views: do that to the other copy too,
                // untimed, so that both sides start from the same file.
                {
                    const double ignored = runOurs(other, {});
                    (void) ignored;
                }
                ours.push_back(runOurs(mine, requests));
                theirs.push_back(timeSqlite3(other, scriptPath));
            }
            printSqlite3Comparison("motif upsert", ours, theirs);
            return 0;
        },
        base);
}
