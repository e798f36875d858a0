// The motif list with criteria-filtered codings and the coverage by motif and author, on a
// project of 500 motifs and 100,000 codings: the whole request through the service's schema
// (parse, validate, read, write the JSON answer) against the sqlite3 command-line program
// running the same statements on a copy of the file and writing their rows.
// Prints: criteria motif list: ours X ms, sqlite3 Y ms, ratio R
//         coverage: ours X ms, sqlite3 Y ms, ratio R

#include "projectgenerator.h"

#include "request.h"
#include "serviceschema.h"
#include "userenv.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <fcntl.h>
#include <stdexcept>
#include <unistd.h>
#include <vector>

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

struct Measure
{
    const char *label;
    std::string request;
    std::string sql; // the statements the request runs, values written in
};

const char CodingFields[] =
    "id author questionId motifId sourceId start length timestamp color";

} // namespace

int main()
{
    char folderTemplate[] = "/tmp/tessaro-bench-criteriastats-XXXXXX";
    if (!mkdtemp(folderTemplate)) {
        std::cerr << "cannot make a temporary folder\n";
        return 1;
    }
    const fs::path folder = folderTemplate;
    const fs::path mine = folder / "ours.tpj";
    const fs::path other = folder / "sqlite3.tpj";
    int status = 0;
    try {
        tessaro::bench::ProjectSize size;
        size.motifs = 500;
        size.codings = 100000;
        tessaro::bench::generateProject(mine.string(), size);
        fs::copy_file(mine, other, fs::copy_options::overwrite_existing);
        sync();

        std::vector<Measure> measures = {
            {"criteria motif list",
             std::string("{ motifQueryListWithHighlightsAndCriteria(fieldName: \"value\", "
                         "operator: \"=\", value: \"Value 3\", keyId: 1) { id author color "
                         "description parentMotifId title x y timestamp highlights { ")
                 + CodingFields + " } } }",
             "select * from tbl_motif order by \"motifId\";\n"
             "select h.*, m.color from tbl_highlight as h "
             "inner join tbl_motif as m on m.\"motifId\" = h.\"motifId\" "
             "where h.\"highlightId\" in (select \"highlightId\" from v_highlight_query where "
             "(\"value\" = 'Value 3') and \"keyId\" = 1) order by h.\"highlightId\";\n"},
            {"coverage",
             "{ highlightsCoverageByMotifAndAuthor { motifId author len count totalLen } }",
             "select \"motifId\", coalesce(author, '[UNKNOWN]') as author, "
             "cast(sum(length) as bigint) as len, count(*) as count, "
             "cast(sum(sum(length)) over (partition by \"motifId\") as bigint) as \"totalLen\" "
             "from tbl_highlight group by \"motifId\", author order by \"motifId\", len desc;\n"},
        };

        tessaro::UserEnv env(boost::uuids::uuid{}, nullptr, nullptr, true,
                             tessaro::models::DatabaseSettings{});
        // Opening reports the project's id counters on standard output; this program prints
        // only its figures there.
        std::fflush(stdout);
        const int savedOut = dup(STDOUT_FILENO);
        const int devNull = open("/dev/null", O_WRONLY);
        dup2(devNull, STDOUT_FILENO);
        const auto error = env.connect(mine.string(), "");
        std::fflush(stdout);
        dup2(savedOut, STDOUT_FILENO);
        close(devNull);
        close(savedOut);
        if (error)
            throw std::runtime_error("open failed: " + *error);

        const int rounds = 7;
        for (Measure &measure : measures) {
            const fs::path script = folder / "statements.sql";
            std::ofstream(script) << measure.sql;
            const std::string command =
                "sqlite3 -bail '" + other.string() + "' < '" + script.string() + "' > /dev/null";
            std::vector<double> ours, theirs;
            // The first round of each side only warms the caches.
            for (int round = 0; round <= rounds; ++round) {
                auto start = Clock::now();
                const std::string answer = tessaro::graphql::executeRequest(
                    tessaro::serviceSchema(), measure.request, &env);
                const double ourTime = millisecondsSince(start);
                if (answer.find("\"errors\"") != std::string::npos) {
                    std::cerr << measure.label << ": " << answer.substr(0, 300) << '\n';
                    status = 1;
                    break;
                }

                start = Clock::now();
                const int rc = std::system(command.c_str());
                const double theirTime = millisecondsSince(start);
                if (rc != 0) {
                    std::cerr << "sqlite3 failed\n";
                    status = 1;
                    break;
                }
                if (round > 0) {
                    ours.push_back(ourTime);
                    theirs.push_back(theirTime);
                }
            }
            if (status != 0)
                break;
            const double x = median(ours), y = median(theirs);
            std::printf("%s: ours %.1f ms, sqlite3 %.1f ms, ratio %.2f\n", measure.label, x, y,
                        x / y);
        }
        env.disconnect();
    } catch (const std::exception &e) {
        std::cerr << e.what() << '\n';
        status = 1;
    }
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    return status;
}
