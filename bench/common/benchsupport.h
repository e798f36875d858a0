#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

// Helpers the benchmark programs share: timing, medians, scratch folders, copies of a project
// file, runs of the sqlite3 command-line program and the line that compares two sides.
namespace tessaro::bench {

using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point start);

// The middle value (the upper one of an even count); 0 for no values.
double median(std::vector<double> values);

// Makes a fresh folder `<parent>/tessaro-bench-<topic>-XXXXXX`, runs `body` in it and removes
// it again. Returns what `body` returns; an exception from `body` is written to standard error
// and gives 1, as does a folder that cannot be made.
int runInScratchFolder(const std::string &topic,
                       const std::function<int(const std::filesystem::path &)> &body,
                       const std::filesystem::path &parent = "/tmp");

// Copies `from` over each of `copies`.
void copyProject(const std::filesystem::path &from,
                 std::initializer_list<std::filesystem::path> copies);

// Copies `from` over each of `copies`, then flushes the copies to disk: the first commit would
// otherwise write back the whole copied file and charge it to whichever side runs first.
void copyProjectAndSync(const std::filesystem::path &from,
                        std::initializer_list<std::filesystem::path> copies);

// Runs the sqlite3 program on `database` with `script` as its input and `options` (such as
// "-json") after -bail, its output going to `output`. Returns whether it succeeded.
bool runSqlite3(const std::filesystem::path &database, const std::filesystem::path &script,
                const std::string &options = std::string(),
                const std::filesystem::path &output = "/dev/null");

// Runs `action` with standard output sent to /dev/null (opening a project prints its id
// counters there; a benchmark prints only its figures).
void quietly(const std::function<void()> &action);

// Prints "<label>: ours X ms, <reference> Y ms, ratio R" from the medians of both sides.
void printComparison(const char *label, const char *reference, const std::vector<double> &ours,
                     const std::vector<double> &theirs);

// Prints "<label>: ours X ms, sqlite3 Y ms, ratio R" from the medians of both sides.
void printSqlite3Comparison(const char *label, const std::vector<double> &ours,
                            const std::vector<double> &theirs);

} // namespace tessaro::bench
