// The whole-project document of a large project: GET (open, read, render) against the sqlite3
// command-line program running the same open statements and the fourteen selects with -json,
// then POST of that document into a new file with its time and peak memory.
// Prints:
//   project json get: ours X ms, sqlite3 Y ms, ratio R
//   project json post: ours X ms, peak memory Y MB, document Z MB

#include "benchsupport.h"
#include "projectgenerator.h"

#include "models/projectjsonanswer.h"

#include <boost/json.hpp>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <vector>

using namespace tessaro::models;
using namespace tessaro::bench;
namespace fs = std::filesystem;

namespace {

std::string script()
{
    std::string sql = openProjectScript();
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
    return runInScratchFolder("projectjson", [](const fs::path &folder) {
        const fs::path base = folder / "base.tpj";
        const fs::path scriptPath = folder / "get.sql";
        generateProject(base.string());
        std::ofstream(scriptPath) << script();

        const int rounds = 5;
        int status = 0;
        std::vector<double> ours, theirs;
        std::string document;
        for (int round = 0; round < rounds && status == 0; ++round) {
            const fs::path mine = folder / "ours.tpj";
            const fs::path other = folder / "sqlite3.tpj";
            copyProjectAndSync(base, {mine, other});

            auto start = Clock::now();
            ProjectJsonAnswer answer = ConvertProjectToJSON(mine.string());
            const std::string text = answer.toJsonText();
            ours.push_back(millisecondsSince(start));
            if (!answer.status || !answer.projectJson) {
                std::cerr << "GET failed: " << answer.message << '\n';
                status = 1;
                break;
            }
            document = std::move(*answer.projectJson);

            start = Clock::now();
            if (!runSqlite3(other, scriptPath, "-json", folder / "sqlite3.json")) {
                std::cerr << "sqlite3 failed\n";
                status = 1;
            }
            theirs.push_back(millisecondsSince(start));
        }
        if (status != 0)
            throw std::runtime_error("benchmark aborted");
        printSqlite3Comparison("project json get", ours, theirs);

        std::string body = "{\"name\":"
                           + boost::json::serialize(
                               boost::json::value((folder / "posted.tpj").string()))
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
        return 0;
    });
}
