#include "benchsupport.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fcntl.h>
#include <iostream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace tessaro::bench {

double millisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

int runInScratchFolder(const std::string &topic, const std::function<int(const fs::path &)> &body,
                       const fs::path &parent)
{
    std::string folderTemplate = (parent / ("tessaro-bench-" + topic + "-XXXXXX")).string();
    if (!mkdtemp(folderTemplate.data())) {
        std::cerr << "cannot make a temporary folder\n";
        return 1;
    }
    const fs::path folder = folderTemplate;
    int status = 0;
    try {
        status = body(folder);
    } catch (const std::exception &e) {
        std::cerr << e.what() << '\n';
        status = 1;
    }
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    return status;
}

void copyProject(const fs::path &from, std::initializer_list<fs::path> copies)
{
    for (const fs::path &copy : copies)
        fs::copy_file(from, copy, fs::copy_options::overwrite_existing);
}

void copyProjectAndSync(const fs::path &from, std::initializer_list<fs::path> copies)
{
    copyProject(from, copies);
    sync();
}

bool runSqlite3(const fs::path &database, const fs::path &script, const std::string &options,
                const fs::path &output)
{
    const std::string command = "sqlite3 -bail " + (options.empty() ? "" : options + " ") + "'"
                                + database.string() + "' < '" + script.string() + "' > '"
                                + output.string() + "'";
    return std::system(command.c_str()) == 0;
}

void quietly(const std::function<void()> &action)
{
    std::cout.flush();
    std::fflush(stdout);
    const int saved = dup(STDOUT_FILENO);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, STDOUT_FILENO);
    close(null);
    const auto restore = [saved] {
        std::cout.flush();
        std::fflush(stdout);
        dup2(saved, STDOUT_FILENO);
        close(saved);
    };
    try {
        action();
    } catch (...) {
        restore();
        throw;
    }
    restore();
}

void printComparison(const char *label, const char *reference, const std::vector<double> &ours,
                     const std::vector<double> &theirs)
{
    const double x = median(ours), y = median(theirs);
    std::printf("%s: ours %.1f ms, %s %.1f ms, ratio %.2f\n", label, x, reference, y, x / y);
}

void printSqlite3Comparison(const char *label, const std::vector<double> &ours,
                            const std::vector<double> &theirs)
{
    printComparison(label, "sqlite3", ours, theirs);
}

} // namespace tessaro::bench
