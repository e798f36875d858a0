// The motif list with criteria-filtered codings and the coverage by motif and author, on a
// project of 500 motifs and 100,000 codings: the whole request through the service's schema
// (parse, validate, read, write the JSON answer) against the sqlite3 command-line program
// running the same statements on a copy of the file and writing their rows.
// Prints: criteria motif list: ours X ms, sqlite3 Y ms, ratio R
//         coverage: ours X ms, sqlite3 Y ms, ratio R

#include "benchsupport.h"
#include "projectgenerator.h"

#include "request.h"
#include "serviceschema.h"
#include "userenv.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

using namespace tessaro::bench;
namespace fs = std::filesystem;

namespace {

struct Measure
{
    const char *label;
    std::string request;
    std::string sql; // the statements the request runs, values written in
};

const char CodingFields[] = "id author questionId motifId sourceId start length timestamp color";

} // namespace

int main()
{
    return runInScratchFolder("criteriastats", [](const fs::path &folder) {
        const fs::path mine = folder / "ours.tpj";
        const fs::path other = folder / "sqlite3.tpj";
        int status = 0;
        ProjectSize size;
        size.motifs = 500;
        size.codings = 100000;
        generateProject(mine.string(), size);
        copyProjectAndSync(mine, {other});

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
        std::optional<std::string> error;
        quietly([&] { error = env.connect(mine.string(), ""); });
        if (error)
            throw std::runtime_error("open failed: " + *error);

        const int rounds = 7;
        for (Measure &measure : measures) {
            const fs::path script = folder / "statements.sql";
            std::ofstream(script) << measure.sql;
            std::vector<double> ours, theirs;
            // The first round of each side only warms the caches.
            for (int round = 0; round <= rounds; ++round) {
                auto start = Clock::now();
                const std::string answer = tessaro::graphql::executeRequest(tessaro::serviceSchema(),
                                                                            measure.request, &env);
                const double ourTime = millisecondsSince(start);
                if (answer.find("\"errors\"") != std::string::npos) {
                    std::cerr << measure.label << ": " << answer.substr(0, 300) << '\n';
                    status = 1;
                    break;
                }

                start = Clock::now();
                const bool ran = runSqlite3(other, script);
                const double theirTime = millisecondsSince(start);
                if (!ran) {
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
            printSqlite3Comparison(measure.label, ours, theirs);
        }
        env.disconnect();
        return status;
    });
}
