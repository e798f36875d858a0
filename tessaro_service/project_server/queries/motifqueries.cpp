/*
 * Answers the motif queries that go beyond look-up and plain list: child and overlap counts, the
 * ids of overlapping motifs, and all motifs together with their codings. Each resolver reads its
 * arguments first and then passes a callback to readField, which supplies the database. For the
 * last query the motifs and the codings are read by separate statements and joined in memory, so
 * the number of statements does not grow with the number of motifs.
 */
#include "highlightcriterion.h"
#include "motif.h"
#include "queryresolvers.h"
#include "readfield.h"

#include <unordered_map>

namespace tessaro::resolvers::query {

namespace {

// Every coding with its motif's colour, once, in id order; `condition` narrows them to the
// codings that have at least one row in the criteria view satisfying it.
std::string codingsSql(const HighlightCriterion::Condition &condition)
{
    if (condition.sql.empty())
        return "select * from v_highlight order by \"highlightId\"";
    // The criteria view can hold several rows for one coding. Because it is used only inside "in",
    // a coding with three matching rows still comes out once, where a join would give it three
    // times.
    return "select h.*, m.color from tbl_highlight as h "
           "inner join tbl_motif as m on m.\"motifId\" = h.\"motifId\" "
           "where h.\"highlightId\" in (select \"highlightId\" from v_highlight_query where "
           + condition.sql + ") order by h.\"highlightId\"";
}

// Hands every coding that the statement reads to the motif it belongs to; codings of motifs
// that are not in the list are left out.
void distributeCodings(models::Database &db, const HighlightCriterion::Condition &condition,
                       std::vector<models::Motif> &motifs)
{
    // Holds pointers into the motifs, so the vector must not grow or move while rows arrive. Each
    // motif's Highlights has to be present beforehand, as it is dereferenced here.
    std::unordered_map<std::int64_t, std::vector<models::Highlight> *> byMotif;
    byMotif.reserve(motifs.size());
    for (models::Motif &motif : motifs)
        byMotif.emplace(motif.ID, &*motif.Highlights);

    // The column names arrive only with the first row, so the reader is made then and reused for
    // the rest; with no rows it is never made.
    std::optional<models::RecordReader<models::Highlight>> reader;
    db.queryEach(codingsSql(condition), condition.params,
                 [&](const std::vector<std::string> &columns,
                     const std::vector<models::SqlValue> &row) {
                     if (!reader)
                         reader.emplace(columns);
                     models::Highlight coding = reader->read(row);
                     const auto found = byMotif.find(coding.MotifID);
                     if (found != byMotif.end())
                         found->second->push_back(std::move(coding));
                 });
}

} // namespace

ResolvedValue motifHasChildren(const ResolverParams &params)
{
    const auto parent = params.arguments.integer("parentMotifId");
    return readField(params, [&parent](models::Database &db) -> ResolvedValue {
        // Without a parent the answer is null, which differs from a count of 0.
        if (!parent)
            return nullptr;
        // Counts direct children only, and answers a number rather than yes or no. If motifs 2 and
        // 3 have parent 1 and motif 4 has parent 2, asking for 1 gives 2.
        return readCount(db, "select count(*) from tbl_motif where \"parentMotifId\" = ?",
                         {*parent});
    });
}

ResolvedValue motifOverlapCount(const ResolverParams &params)
{
    const auto id = params.arguments.integer("id");
    return readField(params, [&id](models::Database &db) -> ResolvedValue {
        if (!id)
            return nullptr;
        // The id is bound twice: first to find the motif's own codings, then to keep the motif out
        // of its own count. If codings of motif 5 overlap two codings of motif 8 and one more of
        // motif 5, the answer for 5 is 1.
        return readCount(db,
                         "select count(distinct \"motifId\") from v_highlight_overlap "
                         "where \"mainHighlightId\" in "
                         "(select \"highlightId\" from tbl_highlight where \"motifId\" = ?) "
                         "and \"motifId\" <> ?",
                         {*id, *id});
    });
}

ResolvedValue motifIdsForMotifsWithOverlap(const ResolverParams &params)
{
    return readField(params, [](models::Database &db) -> ResolvedValue {
        std::vector<ResolvedValue> ids;
        try {
            const models::SqlResult result = db.query(
                "select distinct \"motifId\" from v_highlight_overlap "
                "where \"motifId\" is not null order by \"motifId\"");
            for (std::size_t row = 0; row < result.rowCount(); ++row)
                ids.emplace_back(result.value(row, 0).toInt());
        } catch (const models::DatabaseError &) {
            // A database error gives an empty list instead of an error, and drops ids gathered
            // before it.
            ids.clear();
        }
        return ResolvedValue::list(std::move(ids));
    });
}

ResolvedValue motifQueryListWithHighlightsAndCriteria(const ResolverParams &params)
{
    const auto &arguments = params.arguments;
    HighlightCriterion criterion;
    // Field name, operator and value form one criterion. A field name without the other two makes
    // the whole answer null before the database is touched; an operator or value without a field
    // name is ignored.
    if (const auto fieldName = arguments.string("fieldName")) {
        const auto op = arguments.string("operator");
        const auto value = arguments.string("value");
        if (!op || !value)
            return nullptr;
        criterion.fieldName = *fieldName;
        criterion.op = *op;
        criterion.value = *value;
    }
    // Independent of the three above, so a key id counts even when no field name is given.
    if (const auto keyId = arguments.integer("keyId"))
        criterion.keyId = *keyId;

    return readField(params, [&criterion](models::Database &db) -> ResolvedValue {
        std::vector<models::Motif> motifs
            = readList<models::Motif>(db, "select * from tbl_motif order by \"motifId\"");
        // Gives each motif a present, empty list: distributeCodings needs it, and a motif without
        // codings then shows an empty list instead of null.
        for (models::Motif &motif : motifs)
            motif.Highlights.emplace();
        // One statement for all motifs: the criterion is the same for each of them.
        if (const auto condition = criterion.condition(db.driver())) {
            // Without a condition this step is skipped and the motifs go out with empty lists.
            try {
                distributeCodings(db, *condition, motifs);
            } catch (const models::DatabaseError &) {
                // The error may come after some rows were handed out, so all lists are emptied
                // rather than left half filled.
                for (models::Motif &motif : motifs)
                    motif.Highlights->clear();
            }
        }
        return records(std::move(motifs));
    });
}

} // namespace tessaro::resolvers::query
