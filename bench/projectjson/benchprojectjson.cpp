// The whole-project document of a large project: GET (open, read, render) against the sqlite3
// command-line program running the same open statements and the fourteen selects with -json,
// then POST of that document into a new file with its time and peak memory.
// Prints:
//   project json get: ours X ms, sqlite3 Y ms, ratio R
//   project json post: ours X ms, peak memory Y MB, document Z MB

#include "projectgenerator.h"

#include "models/projectjsonanswer.h"
#include "models/projectschema.h"

#include <boost/json.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <unistd.h>
#include <vector>

using namespace tessaro::models;
namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

std::string script()
{
    std::string sql = ProjectSchema::existingColumnsSql(DatabaseDriver::Sqlite) + ";\n";
    for (const auto &statement : ProjectSchema::repairStatements())
        sql += statement + ";\n";
    for (const auto &view : ProjectSchema::views()) {
        sql += "begin;\ndrop view if exists " + view.name + ";\ncreate view " + view.name
               + " as " + view.select + ";\ncommit;\n";
    }
    sql += "select * from v_highlight;\n";
    for (const char *table : {"tbl_level_motif", "tbl_level", "tbl_memo", "tbl_preference",
                              "tbl_question_answer", "tbl_question", "tbl_motif_shortcut_key",
                              "tbl_motif", "tbl_source", "tbl_source_metadata",
                              "tbl_source_metadata_key", "tbl_source_metadata_value", "tbl_chat"})
        sql += std::string("select * from ") + table + ";\n";
    return sql;
}

// Peak resident memory of this process in kB, and a reset of that peak.
long peakKilobytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0)
            return std::atol(line.c_str() + 6);
    }
    return 0;
}

void resetPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

} // namespace

int main()
{
    char folderTemplate[] = "/tmp/tessaro-bench-projectjson-XXXXXX";
    if (!mkdtemp(folderTemplate)) {
        std::cerr << "cannot make a temporary folder\n";
        return 1;
    }
    const fs::path folder = folderTemplate;
    const fs::path base = folder / "base.tpj";
    const fs::path scriptPath = folder / "get.sql";
    int status = 0;
    try {
        tessaro::bench::generateProject(base.string());
        std::ofstream(scriptPath) << script();

        const int rounds = 5;
        std::vector<double> ours, theirs;
        std::string document;
        for (int round = 0; round < rounds && status == 0; ++round) {
            const fs::path mine = folder / "ours.tpj";
            const fs::path other = folder / "sqlite3.tpj";
            fs::copy_file(base, mine, fs::copy_options::overwrite_existing);
            fs::copy_file(base, other, fs::copy_options::overwrite_existing);
            sync();

            auto start = Clock::now();
            ProjectJsonAnswer answer = ConvertProjectToJSON(mine.string());
            const std::string text = answer.toJsonText();
            ours.push_back(millisecondsSince(start));
            if (!answer.status) {
                std::cerr << "GET failed: " << answer.message << '\n';
                status = 1;
            }
            document = std::move(*answer.projectJson);

            const std::string command = "sqlite3 -bail -json '" + other.string() + "' < '"
                                        + scriptPath.string() + "' > '"
                                        + (folder / "sqlite3.json").string() + "'";
            start = Clock::now();
            if (std::system(command.c_str()) != 0) {
                std::cerr << "sqlite3 failed\n";
                status = 1;
            }
            theirs.push_back(millisecondsSince(start));
        }
        if (status != 0)
            throw std::runtime_error("benchmark aborted");
        const double x = median(ours), y = median(theirs);
        std::printf("project json get: ours %.1f ms, sqlite3 %.1f ms, ratio %.2f\n", x, y, x / y);

        std::string body = "{\"name\":" + boost::json::serialize(boost::json::value(
                                              (folder / "posted.tpj").string()))
                           + ",\"project_json\":" + document + "}";
        const double documentMegabytes = static_cast<double>(document.size()) / 1e6;
        document.clear();
        document.shrink_to_fit();
        resetPeak();
        const auto start = Clock::now();
        const ProjectJsonAnswer posted = ConvertProjectFromJSON(body);
        const double postMilliseconds = millisecondsSince(start);
        const long peak = peakKilobytes();
        if (!posted.status) {
            std::cerr << "POST failed: " << posted.message << '\n';
            throw std::runtime_error("benchmark aborted");
        }
        std::printf("project json post: ours %.1f ms, peak memory %.1f MB, document %.1f MB\n",
                    postMilliseconds, static_cast<double>(peak) / 1024.0, documentMegabytes);
    } catch (const std::exception &e) {
        std::cerr << e.what() << '\n';
        status = 1;
    }
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    return status;
}
