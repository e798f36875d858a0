// Opens a large project (schema check, repairs and views) and compares with the sqlite3
// command-line program running the same statements as a script on another copy of the file.
// Prints: database open: ours X ms, sqlite3 Y ms, ratio R

#include "benchsupport.h"
#include "projectgenerator.h"

#include "models/dbwrapper.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <vector>

using namespace tessaro::models;
using namespace tessaro::bench;
namespace fs = std::filesystem;

int main()
{
    return runInScratchFolder("database", [](const fs::path &folder) {
        const fs::path base = folder / "base.tpj";
        const fs::path scriptPath = folder / "open.sql";
        generateProject(base.string());
        std::ofstream(scriptPath) << openProjectScript();

        const int rounds = 7;
        std::vector<double> ours, theirs;
        for (int round = 0; round < rounds; ++round) {
            const fs::path mine = folder / "ours.tpj";
            const fs::path other = folder / "sqlite3.tpj";
            copyProjectAndSync(base, {mine, other});

            DBWrapper wrapper(DatabaseSettings{});
            auto start = Clock::now();
            const Error error = wrapper.Open(mine.string(), "");
            ours.push_back(millisecondsSince(start));
            if (error) {
                std::cerr << "open failed: " << *error << '\n';
                return 1;
            }
            wrapper.Close();

            start = Clock::now();
            const bool ran = runSqlite3(other, scriptPath);
            theirs.push_back(millisecondsSince(start));
            if (!ran) {
                std::cerr << "sqlite3 failed\n";
                return 1;
            }
        }
        printSqlite3Comparison("database open", ours, theirs);
        return 0;
    });
}
