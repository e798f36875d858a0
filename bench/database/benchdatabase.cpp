// Opens a large project (schema check, repairs and views) and compares with the sqlite3
// command-line program running the same statements as a script on another copy of the file.
// Prints: database open: ours X ms, sqlite3 Y ms, ratio R

#include "projectgenerator.h"

#include "models/dbwrapper.h"
#include "models/projectschema.h"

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
    return sql;
}

} // namespace

int main()
{
    char folderTemplate[] = "/tmp/tessaro-bench-database-XXXXXX";
    if (!mkdtemp(folderTemplate)) {
        std::cerr << "cannot make a temporary folder\n";
        return 1;
    }
    const fs::path folder = folderTemplate;
    const fs::path base = folder / "base.tpj";
    const fs::path scriptPath = folder / "open.sql";
    int status = 0;
    try {
        tessaro::bench::generateProject(base.string());
        std::ofstream(scriptPath) << script();

        const int rounds = 7;
        std::vector<double> ours, theirs;
        for (int round = 0; round < rounds; ++round) {
            const fs::path mine = folder / "ours.tpj";
            const fs::path other = folder / "sqlite3.tpj";
            fs::copy_file(base, mine, fs::copy_options::overwrite_existing);
            fs::copy_file(base, other, fs::copy_options::overwrite_existing);
            // Flush the copies first: the first commit would otherwise write back the whole
            // copied file and charge it to whichever side runs first.
            sync();

            DBWrapper wrapper(DatabaseSettings{});
            auto start = Clock::now();
            const Error error = wrapper.Open(mine.string(), "");
            ours.push_back(millisecondsSince(start));
            if (error) {
                std::cerr << "open failed: " << *error << '\n';
                status = 1;
                break;
            }
            wrapper.Close();

            const std::string command = "sqlite3 -bail '" + other.string() + "' < '"
                                        + scriptPath.string() + "' > /dev/null";
            start = Clock::now();
            const int rc = std::system(command.c_str());
            theirs.push_back(millisecondsSince(start));
            if (rc != 0) {
                std::cerr << "sqlite3 failed\n";
                status = 1;
                break;
            }
        }
        if (status == 0) {
            const double x = median(ours), y = median(theirs);
            std::printf("database open: ours %.1f ms, sqlite3 %.1f ms, ratio %.2f\n", x, y, x / y);
        }
    } catch (const std::exception &e) {
        std::cerr << e.what() << '\n';
        status = 1;
    }
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    return status;
}
