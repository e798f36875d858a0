// Coverage figures and coded lengths checked against a direct count on random codings.

#include "serviceproject.h"
#include "transaction.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <vector>

using namespace tessaro::testing;
namespace json = boost::json;

namespace {

struct Coding
{
    std::int64_t motif, source, question, start, length;
    std::optional<std::string> author;
};

struct Figures
{
    std::int64_t len = 0;
    std::int64_t count = 0;
    bool operator==(const Figures &other) const { return len == other.len && count == other.count; }
};

std::string authorName(const std::optional<std::string> &author)
{
    return author ? *author : "[UNKNOWN]";
}

class CoverageProperty : public ::testing::TestWithParam<Backend>
{};

} // namespace

TEST_P(CoverageProperty, AgreesWithADirectCount)
{
    ServiceProject project(GetParam());
    TESSARO_REQUIRE_SERVICE_PROJECT(project);
    for (std::int64_t motif = 1; motif <= 4; ++motif)
        project.motif(motif);

    std::mt19937 random(20261216);
    const std::vector<std::optional<std::string>> authors = {std::string("A"), std::string("B"),
                                                             std::string(), std::nullopt};
    const int cases = 300;
    for (int round = 0; round < cases; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        std::vector<Coding> codings(random() % 16);
        for (Coding &coding : codings) {
            coding.motif = 1 + static_cast<std::int64_t>(random() % 5); // 5 has no motif row
            coding.source = 1 + static_cast<std::int64_t>(random() % 3);
            coding.question = 1 + static_cast<std::int64_t>(random() % 2);
            coding.start = static_cast<std::int64_t>(random() % 40);
            coding.length = static_cast<std::int64_t>(random() % 15);
            coding.author = authors[random() % authors.size()];
        }
        {
            tessaro::models::Transaction transaction(project.db());
            project.db().exec("delete from tbl_highlight");
            std::int64_t id = 0;
            for (const Coding &c : codings)
                project.coding(++id, c.motif, c.source, c.question, c.start, c.length, c.author);
            transaction.commit();
        }

        std::int64_t total = 0;
        std::map<std::string, Figures> byAuthor;
        std::map<std::int64_t, Figures> byMotif = {{1, {}}, {2, {}}, {3, {}}, {4, {}}};
        std::map<std::pair<std::int64_t, std::string>, Figures> byBoth;
        std::map<std::int64_t, std::set<std::int64_t>> motifTotals;
        std::map<std::tuple<std::int64_t, std::int64_t>, std::set<std::int64_t>> covered;
        std::set<std::int64_t> codedSources;
        for (const Coding &c : codings) {
            total += c.length;
            Figures &a = byAuthor[authorName(c.author)];
            a.len += c.length;
            ++a.count;
            if (c.motif <= 4) {
                byMotif[c.motif].len += c.length;
                ++byMotif[c.motif].count;
            }
            Figures &b = byBoth[{c.motif, authorName(c.author)}];
            b.len += c.length;
            ++b.count;
            auto &characters = covered[{c.source, c.question}];
            for (std::int64_t at = c.start; at < c.start + c.length; ++at)
                characters.insert(at);
            codedSources.insert(c.source);
        }
        std::map<std::int64_t, std::int64_t> motifLen;
        for (const auto &[key, figures] : byBoth)
            motifLen[key.first] += figures.len;
        std::map<std::int64_t, std::int64_t> codedLength;
        for (const std::int64_t source : codedSources)
            codedLength[source] = 0;
        for (const auto &[text, characters] : covered)
            codedLength[std::get<0>(text)] += static_cast<std::int64_t>(characters.size());

        const json::value data = project.data(
            "{ a: highlightsCoverageByAuthor { motifId author len count totalLen } "
            "m: highlightsCoverageByMotif { motifId author len count totalLen } "
            "b: highlightsCoverageByMotifAndAuthor { motifId author len count totalLen } "
            "c: sourceCodedLengthById { id coded_length } }");

        std::map<std::string, Figures> gotByAuthor;
        std::int64_t previous = INT64_MAX;
        for (const json::value &row : data.at("a").as_array()) {
            const std::int64_t len = integerAt(row, "len");
            EXPECT_LE(len, previous);
            previous = len;
            EXPECT_EQ(integerAt(row, "totalLen"), total);
            EXPECT_EQ(row.at("motifId"), 0);
            const std::string author(row.at("author").as_string());
            gotByAuthor[author] = {len, integerAt(row, "count")};
        }
        EXPECT_EQ(gotByAuthor, byAuthor);

        std::map<std::int64_t, Figures> gotByMotif;
        for (const json::value &row : data.at("m").as_array())
            gotByMotif[integerAt(row, "motifId")] = {integerAt(row, "len"), integerAt(row, "count")};
        EXPECT_EQ(gotByMotif, byMotif);

        std::map<std::pair<std::int64_t, std::string>, Figures> gotByBoth;
        std::pair<std::int64_t, std::int64_t> last = {INT64_MIN, INT64_MAX};
        for (const json::value &row : data.at("b").as_array()) {
            const std::int64_t motif = integerAt(row, "motifId");
            const std::int64_t len = integerAt(row, "len");
            EXPECT_TRUE(motif > last.first || (motif == last.first && len <= last.second));
            last = {motif, len};
            EXPECT_EQ(integerAt(row, "totalLen"), motifLen[motif]);
            gotByBoth[{motif, std::string(row.at("author").as_string())}]
                = {len, integerAt(row, "count")};
        }
        EXPECT_EQ(gotByBoth, byBoth);

        std::map<std::int64_t, std::int64_t> gotCodedLength;
        for (const json::value &row : data.at("c").as_array())
            gotCodedLength[integerAt(row, "id")] = integerAt(row, "coded_length");
        EXPECT_EQ(gotCodedLength, codedLength);
        if (::testing::Test::HasFailure())
            break;
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, CoverageProperty,
                         ::testing::Values(Backend::Sqlite, Backend::Postgres),
                         tessaro::models::testing::backendName);
