#include "queryresolvers.h"
#include "questionanswer.h"
#include "readfield.h"
#include "resultrecords.h"

#include <algorithm>
#include <map>
#include <optional>
#include <tuple>

namespace tessaro::resolvers::query {

namespace {

// One coding as a range of its answer's text: from start to start plus its length (nothing for
// a negative length).
struct CodedRange
{
    std::int64_t source = 0;
    std::int64_t question = 0;
    std::int64_t start = 0;
    std::int64_t reach = 0;
};

// The plain-text length of each answer, by source and question id, as the application that shows
// the texts reports them: the service keeps an answer as markup or ciphertext and cannot count
// its characters.
using AnswerLengths = std::map<std::pair<std::int64_t, std::int64_t>, std::int64_t>;

// The characters of each answer covered by at least one of its codings, summed per source, in
// source order; a source whose codings cover nothing has 0. Sweeping each answer's codings by
// start, a coding adds what reaches beyond the furthest end of the codings before it. Texts of
// different answers never overlap, so answers add up apart. The codings are read unsorted and
// swept here: the database would sort them and keep a running maximum per row, which takes far
// longer on a large project. With the answers' lengths, each coding is first cut to its answer's
// text, so that a coding past the end (or before the start) counts no characters that do not
// exist; the codings of a text that has no length there cover nothing.
std::vector<SourceCodedLength> codedLengths(models::Database &db,
                                            const std::optional<std::int64_t> &sourceId,
                                            const std::optional<AnswerLengths> &answerLengths)
{
    std::vector<models::SqlValue> values;
    if (sourceId)
        values.emplace_back(*sourceId);
    std::vector<CodedRange> ranges;
    db.queryEach("select \"sourceId\", \"questionId\", start, length from tbl_highlight"
                     + std::string(sourceId ? " where \"sourceId\" = ?" : ""),
                 values,
                 [&ranges, &answerLengths](const std::vector<std::string> &,
                                           const std::vector<models::SqlValue> &row) {
                     for (const models::SqlValue &value : row) {
                         if (value.isNull())
                             return;
                     }
                     CodedRange range{row[0].toInt(), row[1].toInt(), row[2].toInt(), 0};
                     range.reach = range.start + std::max<std::int64_t>(row[3].toInt(), 0);
                     if (answerLengths) {
                         const auto found = answerLengths->find({range.source, range.question});
                         const std::int64_t end = found == answerLengths->end() ? 0 : found->second;
                         range.start = std::clamp<std::int64_t>(range.start, 0, end);
                         range.reach = std::clamp<std::int64_t>(range.reach, range.start, end);
                     }
                     ranges.push_back(range);
                 });
    std::sort(ranges.begin(), ranges.end(), [](const CodedRange &left, const CodedRange &right) {
        return std::tie(left.source, left.question, left.start)
               < std::tie(right.source, right.question, right.start);
    });
    std::vector<SourceCodedLength> lengths;
    std::int64_t covered = 0; // the furthest end so far in the current answer
    for (std::size_t i = 0; i < ranges.size(); ++i) {
        const CodedRange &range = ranges[i];
        const bool sourceStarts = i == 0 || range.source != ranges[i - 1].source;
        if (sourceStarts)
            lengths.push_back({range.source, 0});
        if (sourceStarts || range.question != ranges[i - 1].question)
            covered = range.start;
        lengths.back().CodedLength
            += std::max<std::int64_t>(0, range.reach - std::max(range.start, covered));
        covered = std::max(covered, range.reach);
    }
    return lengths;
}

} // namespace

ResolvedValue questionAnswerWithQuestionQueryList(const ResolverParams &params)
{
    std::string where;
    std::vector<models::SqlValue> values;
    for (const auto &[argument, column] :
         {std::pair{"sourceId", "a.\"sourceId\""}, std::pair{"questionId", "a.\"questionId\""},
          std::pair{"answerId", "a.\"answerId\""}}) {
        const auto value = params.arguments.integer(argument);
        if (!value || *value == -1)
            continue;
        where += std::string(where.empty() ? " where " : " and ") + column + " = ?";
        values.emplace_back(*value);
    }
    return readField(params, [&](models::Database &db) -> ResolvedValue {
        return records(readList<models::QuestionAnswer>(
            db,
            "select a.*, q.question as question from tbl_question_answer as a "
            "inner join tbl_question as q on q.\"questionId\" = a.\"questionId\""
                + where + " order by q.\"questionOrder\"",
            values));
    });
}

ResolvedValue sourceMetadataListForReport(const ResolverParams &params)
{
    const auto sourceId = params.arguments.integer("sourceId");
    return readField(params, [&sourceId](models::Database &db) -> ResolvedValue {
        if (!sourceId)
            return nullptr;
        return records(readList<SourceMetadataExtended>(
            db,
            "select m.*, coalesce(k.key, '') as key, coalesce(v.value, '') as value "
            "from tbl_source_metadata as m "
            "left join tbl_source_metadata_key as k on k.\"keyId\" = m.\"keyId\" "
            "left join tbl_source_metadata_value as v on v.\"valueId\" = m.\"valueId\" "
            "where m.\"sourceId\" = ? order by m.\"keyId\", coalesce(v.value, '')",
            {*sourceId}));
    });
}

ResolvedValue sourceMetadataOverviewForKeyId(const ResolverParams &params)
{
    const auto keyId = params.arguments.integer("keyId");
    return readField(params, [&keyId](models::Database &db) -> ResolvedValue {
        if (!keyId)
            return nullptr;
        std::vector<SourceMetadataExtended> rows = readList<SourceMetadataExtended>(
            db,
            "select \"valueId\", \"keyId\", value, key, \"sourcesCount\", \"valueOccurrences\", "
            "\"keyOccurrences\", \"sourcesOccurrences\" from v_metadata_overview "
            "where \"keyId\" = ?",
            {*keyId});
        auto ratio = [](std::int64_t part, std::int64_t whole) {
            return whole == 0 ? 0.0 : static_cast<double>(part) / static_cast<double>(whole);
        };
        for (SourceMetadataExtended &row : rows) {
            row.ValueFactor = ratio(row.ValueOccurrences, row.SourcesCount);
            row.KeyFactor = ratio(row.ValueOccurrences, row.KeyOccurrences);
        }
        return records(std::move(rows));
    });
}

ResolvedValue sourceMetadataOverviewForKeyAndMotifsId(const ResolverParams &params)
{
    const auto keyId = params.arguments.integer("keyId");
    const graphql::InputValue motifIds = params.arguments.value("motifIds");
    return readField(params, [&](models::Database &db) -> ResolvedValue {
        if (!keyId || motifIds.isNull())
            return nullptr;
        std::vector<models::SqlValue> ids;
        std::string placeholders;
        for (std::size_t i = 0; i < motifIds.size(); ++i) {
            const auto id = motifIds[i].toInteger();
            if (!id)
                return ResolvedValue::error("motifIds must not contain null.");
            placeholders += placeholders.empty() ? "?" : ", ?";
            ids.emplace_back(*id);
        }
        if (ids.empty())
            return records(std::vector<SourceMetadataExtended>());

        // The bound values: the motif ids for the total, the key, the motif ids again.
        std::vector<models::SqlValue> values = ids;
        values.emplace_back(*keyId);
        values.insert(values.end(), ids.begin(), ids.end());
        return records(readList<SourceMetadataExtended>(
            db,
            "select v.value as value, count(*) as \"valueOccurrences\", "
            "(select count(*) from tbl_highlight where \"motifId\" in ("
                + placeholders
                + ")) as \"sourcesOccurrences\" "
                  "from tbl_source_metadata as m "
                  "inner join tbl_source_metadata_value as v on v.\"valueId\" = m.\"valueId\" "
                  "inner join tbl_highlight as h on h.\"sourceId\" = m.\"sourceId\" "
                  "where m.\"keyId\" = ? and h.\"motifId\" in ("
                + placeholders
                + ") "
                  "group by v.value",
            values));
    });
}

ResolvedValue sourceCodedLengthById(const ResolverParams &params)
{
    const auto id = params.arguments.integer("id");
    // Triples of source id, question id and the answer's plain-text length.
    std::optional<AnswerLengths> answerLengths;
    const graphql::InputValue lengths = params.arguments.value("answerLengths");
    if (!lengths.isNull()) {
        answerLengths.emplace();
        for (std::size_t i = 0; i < lengths.size(); ++i) {
            const graphql::InputValue entry = lengths[i];
            if (entry.isNull() || entry.size() != 3)
                return ResolvedValue::error(
                    "answerLengths must hold triples of source id, question id and length.");
            std::int64_t values[3] = {};
            for (std::size_t j = 0; j < 3; ++j) {
                const auto value = entry[j].toInteger();
                if (!value)
                    return ResolvedValue::error("answerLengths must not contain null.");
                values[j] = *value;
            }
            (*answerLengths)[{values[0], values[1]}] += std::max<std::int64_t>(values[2], 0);
        }
    }
    return readField(params, [&id, &answerLengths](models::Database &db) -> ResolvedValue {
        try {
            return records(codedLengths(db, id, answerLengths));
        } catch (const models::DatabaseError &) {
            return ResolvedValue::error("Unable to read the coded length of the sources.");
        }
    });
}

} // namespace tessaro::resolvers::query
