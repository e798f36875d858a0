#include "queryresolvers.h"
#include "readfield.h"
#include "resultrecords.h"

namespace tessaro::resolvers::query {

namespace {

// Lengths are read as integers, whatever an older file stored them as; sums are cast back to
// 64-bit integers: PostgreSQL sums integers into arbitrary precision.
const char CoverageByAuthorSql[]
    = "select 0 as \"motifId\", coalesce(author, '[UNKNOWN]') as author, "
      "cast(sum(cast(length as bigint)) as bigint) as len, count(*) as count, "
      "cast((select sum(cast(length as bigint)) from tbl_highlight) as bigint) as \"totalLen\" "
      "from tbl_highlight group by author order by len desc";

const char CoverageByMotifSql[]
    = "select m.\"motifId\" as \"motifId\", '' as author, coalesce(h.len, 0) as len, "
      "0 as \"totalLen\", coalesce(h.count, 0) as count "
      "from tbl_motif as m left join (select \"motifId\", cast(sum(cast(length as bigint)) as bigint) as len, "
      "count(*) as count from tbl_highlight group by \"motifId\") as h "
      "on h.\"motifId\" = m.\"motifId\" order by m.\"motifId\"";

const char CoverageByMotifAndAuthorSql[]
    = "select \"motifId\", coalesce(author, '[UNKNOWN]') as author, "
      "cast(sum(cast(length as bigint)) as bigint) as len, count(*) as count, "
      "cast(sum(sum(cast(length as bigint))) over (partition by \"motifId\") as bigint) as \"totalLen\" "
      "from tbl_highlight group by \"motifId\", author order by \"motifId\", len desc";

// Each coding counts once, although the view repeats it per group of its motif and per
// metadata link of its source.
const char OverviewPerSourceSql[]
    = "select count(distinct case when \"motifId\" = ? then \"highlightId\" end) "
      "as \"motifHighlights\", count(distinct \"highlightId\") as \"sourceHighlights\", "
      "\"sourceTitle\" from v_highlight_query "
      "where \"sourceId\" in (select \"sourceId\" from tbl_highlight where \"motifId\" = ?) "
      "group by \"sourceId\", \"sourceTitle\"";

// A motif's own codings, plus those of each child and each grandchild. The hierarchy view
// repeats a child once per grandchild, hence the distinct pairs.
const char QuoteCountsSql[]
    = "with counts as (select \"motifId\", count(*) as n from tbl_highlight group by \"motifId\"), "
      "motifs as (select distinct q0 from v_motif_hierarchy), "
      "children as (select distinct q0, q1 from v_motif_hierarchy where q1 <> -1), "
      "grandchildren as (select distinct q0, q2 from v_motif_hierarchy where q2 <> -1), "
      "below as (select c.q0 as q0, c.q1 as motif from children as c "
      "union all select g.q0, g.q2 from grandchildren as g), "
      "sub as (select b.q0 as q0, sum(n.n) as n from below as b "
      "inner join counts as n on n.\"motifId\" = b.motif group by b.q0) "
      "select m.q0 as key, coalesce(own.n, 0) as value, "
      "cast(coalesce(own.n, 0) + coalesce(sub.n, 0) as integer) as subvalue "
      "from motifs as m left join counts as own on own.\"motifId\" = m.q0 "
      "left join sub on sub.q0 = m.q0";

} // namespace

ResolvedValue maxHighlightsCount(const ResolverParams &params)
{
    return readField(params, [](models::Database &db) -> ResolvedValue {
        return readCount(db, "select coalesce(max(n), 0) from (select count(*) as n "
                             "from tbl_highlight group by \"motifId\") as counts");
    });
}

ResolvedValue highlightsOverviewPerSourceForMotif(const ResolverParams &params)
{
    const auto id = params.arguments.integer("id");
    return readField(params, [&id](models::Database &db) -> ResolvedValue {
        if (!id)
            return nullptr;
        return records(readList<HighlightOverview>(db, OverviewPerSourceSql, {*id, *id}));
    });
}

ResolvedValue highlightsCoverageByAuthor(const ResolverParams &params)
{
    return readField(params, [](models::Database &db) -> ResolvedValue {
        return records(readList<HighlightCoverage>(db, CoverageByAuthorSql));
    });
}

ResolvedValue highlightsCoverageByMotif(const ResolverParams &params)
{
    return readField(params, [](models::Database &db) -> ResolvedValue {
        return records(readList<HighlightCoverage>(db, CoverageByMotifSql));
    });
}

ResolvedValue highlightsCoverageByMotifAndAuthor(const ResolverParams &params)
{
    return readField(params, [](models::Database &db) -> ResolvedValue {
        return records(readList<HighlightCoverage>(db, CoverageByMotifAndAuthorSql));
    });
}

ResolvedValue quoteCountsInMotifsQueryList(const ResolverParams &params)
{
    return readField(params, [](models::Database &db) -> ResolvedValue {
        std::vector<KeyValue> counts;
        try {
            const models::SqlResult result = db.query(QuoteCountsSql);
            counts.reserve(result.rowCount());
            for (std::size_t row = 0; row < result.rowCount(); ++row) {
                counts.push_back({static_cast<int>(result.value(row, 0).toInt()),
                                  static_cast<int>(result.value(row, 1).toInt()),
                                  static_cast<int>(result.value(row, 2).toInt())});
            }
        } catch (const models::DatabaseError &) {
            counts.clear();
        }
        return records(std::move(counts));
    });
}

} // namespace tessaro::resolvers::query
