#include "queryresolvers.h"
#include "questionanswer.h"
#include "readfield.h"
#include "resultrecords.h"

namespace tessaro::resolvers::query {

namespace {

// The characters of each answer covered by at least one of its codings, summed per source.
// Sweeping each answer's codings by start, a coding adds what reaches beyond the furthest end of
// the codings before it. Texts of different answers never overlap, so answers add up apart.
std::string codedLengthSql(models::DatabaseDriver driver, bool oneSource)
{
    const bool postgres = driver == models::DatabaseDriver::Postgres;
    const std::string larger = postgres ? "greatest" : "max";
    const std::string end = "start + " + larger + "(length, 0)";
    // Positions are read as integers, whatever an older file stored them as: numbers kept as
    // text would otherwise sort as text.
    return "select \"sourceId\", cast(sum(" + larger + "(0, reach - " + larger
           + "(start, coalesce(covered, start)))) as bigint) as coded_length from ("
           + "select \"sourceId\", start, " + end + " as reach, max(" + end
           + ") over (partition by \"sourceId\", \"questionId\" order by start, length "
             "rows between unbounded preceding and 1 preceding) as covered "
             "from (select \"sourceId\", \"questionId\", cast(start as bigint) as start, "
             "cast(length as bigint) as length from tbl_highlight"
           + (oneSource ? " where \"sourceId\" = ?" : "")
           + ") as typed) as codings group by \"sourceId\"";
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
    return readField(params, [&id](models::Database &db) -> ResolvedValue {
        std::vector<models::SqlValue> values;
        if (id)
            values.emplace_back(*id);
        try {
            const models::SqlResult result = db.query(codedLengthSql(db.driver(), id.has_value()),
                                                      values);
            std::vector<SourceCodedLength> lengths;
            lengths.reserve(result.rowCount());
            for (std::size_t row = 0; row < result.rowCount(); ++row)
                lengths.push_back({result.value(row, 0).toInt(), result.value(row, 1).toInt()});
            return records(std::move(lengths));
        } catch (const models::DatabaseError &) {
            return ResolvedValue::error("Unable to read the coded length of the sources.");
        }
    });
}

} // namespace tessaro::resolvers::query
