#include "entitytable.h"
#include "queryresolvers.h"

#include "codingcriterion.h"
#include "databaseerror.h"
#include "highlight.h"
#include "memo.h"
#include "recordmapping.h"

#include <algorithm>
#include <charconv>
#include <string>
#include <vector>

namespace tessaro::resolvers::query {

namespace {

using models::Highlight;
using models::Memo;
using models::SqlValue;

// The open project's database for a read field: nothing when the read is refused (null, no
// error), or an error when the right was granted but no database is usable.
struct ReadAccess
{
    std::shared_ptr<models::Database> db;
    std::optional<ResolvedValue> answer; // set when the field answers without reading
};

ReadAccess readAccess(const ResolverParams &params)
{
    UserEnv &userEnv = env(params);
    if (!userEnv.user().canQuery())
        return {nullptr, ResolvedValue(nullptr)};
    auto db = userEnv.db();
    if (!db)
        return {nullptr, noDatabaseError()};
    return {std::move(db), std::nullopt};
}

// Runs a read; a failed read answers what was read so far (normally nothing).
template<class R>
std::vector<R> readList(models::Database &db, const std::string &sql,
                        const std::vector<SqlValue> &values)
{
    try {
        return models::readRecords<R>(db.query(sql, values));
    } catch (const models::DatabaseError &) {
        return {};
    }
}

// The equality filter of a list field: each argument given with a value other than 0 or the
// empty text adds "column = value".
void addFilter(const ResolverParams &params, const char *argument, std::string &where,
               std::vector<SqlValue> &values)
{
    const graphql::InputValue given = params.arguments.value(argument);
    if (const auto integer = given.toInteger(); integer && *integer != 0) {
        values.emplace_back(static_cast<long long>(*integer));
    } else if (given.raw() && given.raw()->kind == graphql::Value::Kind::String
               && !given.raw()->text.empty()) {
        values.emplace_back(std::string(given.raw()->text));
    } else {
        return;
    }
    where += std::string(" and \"") + argument + "\" = ?";
}

// The list field of codings or memos: the rows of `from` that match every equality filter given
// among `arguments`, ordered by `idColumn`.
template<class R>
ResolvedValue filteredList(const ResolverParams &params, const char *from,
                           const std::vector<ListFilter> &filters, const char *idColumn)
{
    ReadAccess access = readAccess(params);
    if (access.answer)
        return *access.answer;
    std::string where;
    std::vector<SqlValue> values;
    for (const ListFilter &filter : filters)
        addFilter(params, filter.argument, where, values);
    return records(readList<R>(*access.db,
                               std::string("select * from ") + from + " where 1 = 1" + where
                                   + " order by \"" + idColumn + "\"",
                               values));
}

// The look-up field of codings or memos: null without an id, the empty record for id 0 (which
// never names a row), otherwise what `read` finds for the id.
template<class R, class Read>
ResolvedValue recordById(const ResolverParams &params, Read &&read)
{
    ReadAccess access = readAccess(params);
    if (access.answer)
        return *access.answer;
    const auto id = params.arguments.integer("id");
    if (!id)
        return nullptr;
    if (*id == 0)
        return record(R());
    return record(read(*access.db, *id));
}

// The rows of one answer text that touch the window [offset, offset + length), clipped to it and
// moved so that the window starts at 0, ordered by their new start and end. The record's columns
// are listed one by one, with the clipped start and length in place of the stored ones.
template<class R>
std::string windowSql(const models::Database &db, const char *from)
{
    const bool postgres = db.isPostgres();
    std::string columns;
    for (const auto &field : R::fields()) {
        const std::string column = field.column;
        if (column.empty())
            continue;
        columns += columns.empty() ? "" : ", ";
        if (column == "start")
            columns += "w.cs as start";
        else if (column == "length")
            columns += "w.ce - w.cs as length";
        else
            columns += "w.\"" + column + "\"";
    }
    return "select " + columns + " from (select t.*, " + (postgres ? "greatest" : "max")
           + "(0, t.start - cast(? as bigint)) as cs, " + (postgres ? "least" : "min")
           + "(t.start + t.length - cast(? as bigint), cast(? as bigint)) as ce from " + from
           + " as t where t.\"sourceId\" = ? and t.\"questionId\" = ?) as w"
             " where w.ce > w.cs and w.cs < cast(? as bigint) + cast(? as bigint)"
             " order by w.cs, w.ce";
}

template<class R>
ResolvedValue windowList(const ResolverParams &params, const char *from)
{
    ReadAccess access = readAccess(params);
    if (access.answer)
        return *access.answer;
    const auto question = params.arguments.integer("questionId");
    const auto source = params.arguments.integer("sourceId");
    const auto offset = params.arguments.integer("sourceOffset");
    const auto length = params.arguments.integer("sourceLength");
    if (!question || !source || !offset || !length)
        return nullptr;
    // Built from plain integers: GCC misreads a list of SqlValue temporaries here.
    std::vector<SqlValue> values;
    for (const std::int64_t value :
         {*offset, *offset, *length, *source, *question, *offset, *length})
        values.emplace_back(value);
    return records(readList<R>(*access.db, windowSql<R>(*access.db, from), values));
}

// "3, 5,7" -> {3, 5, 7}; nothing when the text is empty or is not such a list.
std::optional<std::vector<std::int64_t>> parseIdList(std::string_view text)
{
    std::vector<std::int64_t> ids;
    std::size_t position = 0;
    while (true) {
        const std::size_t comma = std::min(text.find(',', position), text.size());
        std::string_view part = text.substr(position, comma - position);
        while (!part.empty() && (part.front() == ' ' || part.front() == '\t'))
            part.remove_prefix(1);
        while (!part.empty() && (part.back() == ' ' || part.back() == '\t'))
            part.remove_suffix(1);
        if (!part.empty() && part.front() == '+')
            part.remove_prefix(1);
        std::int64_t id = 0;
        const auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), id);
        if (part.empty() || error != std::errc() || end != part.data() + part.size())
            return std::nullopt;
        ids.push_back(id);
        if (comma == text.size())
            return ids;
        position = comma + 1;
    }
}

} // namespace

ResolvedValue highlightQueryById(const ResolverParams &params)
{
    return recordById<Highlight>(params, [](models::Database &db, std::int64_t id) {
        // A coding whose motif is missing is answered without colour.
        Highlight coding;
        return coding.Read(id, db) ? Highlight() : coding;
    });
}

ResolvedValue highlightQueryList(const ResolverParams &params)
{
    return filteredList<Highlight>(params, "v_highlight", entityTable().highlight.filters,
                                   "highlightId");
}

ResolvedValue highlightQueryListWithOffset(const ResolverParams &params)
{
    return windowList<Highlight>(params, "v_highlight");
}

ResolvedValue highlightQueryListBySourceQuestionAndMotifs(const ResolverParams &params)
{
    ReadAccess access = readAccess(params);
    if (access.answer)
        return *access.answer;
    const auto source = params.arguments.integer("sourceId");
    const auto question = params.arguments.integer("questionId");
    const auto motifIds = params.arguments.string("motifIds");
    if (!source || !question || !motifIds)
        return nullptr;
    auto ids = parseIdList(*motifIds);
    if (!ids)
        return records(std::vector<Highlight>());
    std::sort(ids->begin(), ids->end());
    ids->erase(std::unique(ids->begin(), ids->end()), ids->end());

    // A few hundred motif ids per statement; the lists are padded to a power of two with the
    // last id so that few statement texts are ever prepared.
    constexpr std::size_t chunk = 512;
    std::vector<Highlight> found;
    for (std::size_t first = 0; first < ids->size(); first += chunk) {
        const std::size_t count = std::min(chunk, ids->size() - first);
        std::size_t places = 1;
        while (places < count)
            places *= 2;
        std::string sql = "select * from v_highlight where \"sourceId\" = ? and \"questionId\" = ?"
                          " and \"motifId\" in (?";
        std::vector<SqlValue> values{*source, *question};
        for (std::size_t i = 0; i < places; ++i) {
            if (i > 0)
                sql += ", ?";
            values.emplace_back(static_cast<long long>((*ids)[first + std::min(i, count - 1)]));
        }
        sql += ")";
        auto part = readList<Highlight>(*access.db, sql, values);
        found.insert(found.end(), part.begin(), part.end());
    }
    return records(std::move(found));
}

ResolvedValue highlightQueryListWithCriteria(const ResolverParams &params)
{
    ReadAccess access = readAccess(params);
    if (access.answer)
        return *access.answer;
    const auto motifId = params.arguments.integer("motifId");
    if (!motifId)
        return nullptr;
    const auto statement = codingCriterionSql(access.db->isPostgres(), *motifId,
                                              params.arguments.string("fieldName"),
                                              params.arguments.string("operator"),
                                              params.arguments.string("value"),
                                              params.arguments.integer("keyId"));
    if (!statement)
        return records(std::vector<Highlight>());
    return records(readList<Highlight>(*access.db, statement->sql, statement->values));
}

ResolvedValue highlightOverlapCount(const ResolverParams &params)
{
    ReadAccess access = readAccess(params);
    if (access.answer)
        return *access.answer;
    const auto motif1 = params.arguments.integer("motifId1");
    const auto motif2 = params.arguments.integer("motifId2");
    if (!motif1 || !motif2)
        return nullptr;
    // Pairs of a coding a of the second motif and a coding b of the first one in the same text
    // that share at least one character.
    try {
        const auto result = access.db->query(
            "select count(*) from tbl_highlight as a inner join tbl_highlight as b"
            " on a.\"sourceId\" = b.\"sourceId\" and a.\"questionId\" = b.\"questionId\""
            " where a.\"motifId\" = ? and b.\"motifId\" = ?"
            " and a.start < b.start + b.length and a.start + a.length > b.start",
            {*motif2, *motif1});
        return result.empty() ? 0 : result.value(0, 0).toInt();
    } catch (const models::DatabaseError &) {
        return 0;
    }
}

ResolvedValue memoQueryById(const ResolverParams &params)
{
    return recordById<Memo>(params, [](models::Database &db, std::int64_t id) {
        auto found = readList<Memo>(db, "select * from tbl_memo where \"memoId\" = ? limit 1", {id});
        return found.empty() ? Memo() : std::move(found.front());
    });
}

ResolvedValue memoQueryList(const ResolverParams &params)
{
    return filteredList<Memo>(params, "tbl_memo", entityTable().memo.filters, "memoId");
}

ResolvedValue memoQueryListWithOffset(const ResolverParams &params)
{
    return windowList<Memo>(params, "tbl_memo");
}

} // namespace tessaro::resolvers::query
