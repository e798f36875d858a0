#include "mutationresolvers.h"

#include "batchwriter.h"
#include "console.h"
#include "databaseerror.h"
#include "highlight.h"
#include "idmanager.h"
#include "memo.h"
#include "resultrecords.h"
#include "transaction.h"

#include <boost/json.hpp>

#include <algorithm>
#include <mutex>
#include <type_traits>
#include <unordered_set>

namespace tessaro::resolvers::mutation {

namespace {

using models::Highlight;
using models::Memo;

// The open project as the coding resolvers need it; `db` is null when none is usable.
struct Project
{
    std::shared_ptr<models::Database> db;
    std::shared_ptr<IDManager> counters;
    std::shared_ptr<std::mutex> lock;

    explicit Project(const UserEnv &userEnv)
        : db(userEnv.db())
        , counters(userEnv.idManager())
        , lock(userEnv.projectLock())
    {
        if (!counters)
            db.reset();
    }

    // Serialises look-up and write against the other connections of the same project.
    std::unique_lock<std::mutex> guard() const
    {
        return lock ? std::unique_lock<std::mutex>(*lock) : std::unique_lock<std::mutex>();
    }
};

std::int64_t intArgument(const ResolverParams &params, const char *name)
{
    return params.arguments.integer(name).value_or(0);
}

std::string textArgument(const ResolverParams &params, const char *name)
{
    return std::string(params.arguments.string(name).value_or(std::string_view()));
}

// One input object of a batch as the map that HighlightFromMap and MemoFromMap read: each field
// that the item gives, with the JSON kind of its value.
boost::json::object itemMap(const graphql::InputValue &item,
                            std::initializer_list<const char *> keys)
{
    boost::json::object values;
    for (const char *key : keys) {
        const graphql::InputValue value = item.field(key);
        if (value.isNull())
            continue;
        switch (value.raw()->kind) {
        case graphql::Value::Kind::Int:
            if (const auto integer = value.toInteger())
                values[key] = *integer;
            break;
        case graphql::Value::Kind::Float:
            values[key] = value.raw()->number;
            break;
        case graphql::Value::Kind::Boolean:
            values[key] = value.raw()->boolean;
            break;
        case graphql::Value::Kind::String:
        case graphql::Value::Kind::Enum:
            values[key] = boost::json::string_view(value.raw()->text.data(),
                                                   value.raw()->text.size());
            break;
        default:
            break;
        }
    }
    return values;
}

Highlight highlightFromItem(const graphql::InputValue &item)
{
    return models::HighlightFromMap(itemMap(item, {"id", "questionId", "motifId", "sourceId",
                                                   "start", "length", "author", "timestamp"}));
}

Memo memoFromItem(const graphql::InputValue &item)
{
    return models::MemoFromMap(itemMap(item, {"id", "questionId", "sourceId", "start", "length",
                                              "author", "content", "timestamp"}));
}

// The items of a batch turned into records, with the source and question ids to reload.
template<class R>
struct BatchItems
{
    std::vector<R> records;
    ToReload reload;
    std::optional<std::string> error; // a null item
};

template<class R>
BatchItems<R> readItems(const graphql::InputValue &list, R (*fromItem)(const graphql::InputValue &))
{
    BatchItems<R> items;
    const std::size_t count = list.size();
    items.records.reserve(count);
    // Each id once, in the order of its first item.
    std::unordered_set<std::int64_t> sources, questions;
    const auto appendOnce = [](std::vector<std::int64_t> &ids,
                               std::unordered_set<std::int64_t> &seen, std::int64_t id) {
        if (seen.insert(id).second)
            ids.push_back(id);
    };
    for (std::size_t i = 0; i < count; ++i) {
        const graphql::InputValue item = list[i];
        if (item.isNull()) {
            items.error = "Item " + std::to_string(i + 1)
                          + " of the batch is null; nothing was stored.";
            return items;
        }
        items.records.push_back(fromItem(item));
        appendOnce(items.reload.SourceIDs, sources, items.records.back().SourceID);
        appendOnce(items.reload.QuestionIDs, questions, items.records.back().QuestionID);
    }
    return items;
}

// Gives every record with id 0 the next id of the counter (it stays drawn if the save fails).
template<class R>
void assignIds(std::vector<R> &records, IDManager &counters, IDCounter counter)
{
    for (R &record : records) {
        if (record.ID == 0)
            record.ID = counters.get(counter, true);
    }
}

// After a save: the counter passes the largest id stored, so it never hands that id out.
template<class R>
void raiseCounter(const std::vector<R> &records, IDManager &counters, IDCounter counter)
{
    std::int64_t highest = 0;
    for (const R &record : records)
        highest = std::max(highest, record.ID);
    if (highest > 0)
        counters.raise(counter, highest);
}

// Stores a memo under its id. An update leaves the stored text alone when the memo has none.
void storeMemo(models::Database &db, const Memo &memo)
{
    BatchWriter<Memo> writer(db, {memo});
    writer.store(memo, memo.Content ? nullptr : "content");
}

// The common part of the single-record writes: a refused write and a missing database are
// answered here; otherwise `write` gets the project.
template<class Write>
ResolvedValue withProject(const ResolverParams &params, Write &&write)
{
    UserEnv &userEnv = env(params);
    if (const auto refusal = userEnv.user().canMutate())
        return ResolvedValue::error(*refusal);
    const Project project(userEnv);
    if (!project.db)
        return noDatabaseError();
    return write(project);
}

// The common part of the single-record removals: a refused write is answered with its refusal,
// a missing id with null, an id that is not positive with the empty record and a missing
// database with its error; otherwise `remove` runs under the project's lock with the id.
template<class R, class Remove>
ResolvedValue removeOne(const ResolverParams &params, Remove &&remove)
{
    UserEnv &userEnv = env(params);
    if (const auto refusal = userEnv.user().canMutate())
        return ResolvedValue::error(*refusal);
    const auto id = params.arguments.integer("id");
    if (!id)
        return nullptr;
    if (*id <= 0)
        return record(R());
    const Project project(userEnv);
    if (!project.db)
        return noDatabaseError();

    const auto guard = project.guard();
    return remove(*project.db, *id);
}

// Runs `work` in one transaction under the project's lock; on a database failure everything is
// rolled back, the failure's text goes to standard output and `failure` is answered.
template<class Work>
ResolvedValue inTransaction(const Project &project, const char *failure, Work &&work)
{
    try {
        const auto guard = project.guard();
        models::Transaction transaction(*project.db);
        work(*project.db);
        transaction.commit();
    } catch (const models::DatabaseError &e) {
        console::printLine(e.what());
        return ResolvedValue::error(failure);
    }
    return nullptr;
}

// The common part of the batch fields: refused writes, a missing list (null) and a missing
// database are answered here; otherwise `work` gets the project and the batch's items.
template<class R, class Work>
ResolvedValue withBatch(const ResolverParams &params, const char *argument,
                        R (*fromItem)(const graphql::InputValue &), Work &&work)
{
    UserEnv &userEnv = env(params);
    if (const auto refusal = userEnv.user().canMutate())
        return ResolvedValue::error(*refusal);
    const graphql::InputValue list = params.arguments.value(argument);
    if (list.isNull())
        return nullptr;
    const Project project(userEnv);
    if (!project.db)
        return noDatabaseError();

    BatchItems<R> items = readItems(list, fromItem);
    if (items.error)
        return ResolvedValue::error(*items.error);
    return work(project, items);
}

template<class R>
ResolvedValue batchCreateOrUpdate(const ResolverParams &params, const char *argument,
                                  R (*fromItem)(const graphql::InputValue &), IDCounter counter,
                                  const char *failure)
{
    return withBatch(params, argument, fromItem, [&](const Project &project, BatchItems<R> &items) {
        assignIds(items.records, *project.counters, counter);
        const models::Timestamp now = models::Timestamp::now();
        for (R &record : items.records)
            record.Timestamp = now;

        const ResolvedValue failed = inTransaction(project, failure, [&](models::Database &db) {
            BatchWriter<R> writer(db, items.records);
            for (const R &record : items.records) {
                if constexpr (std::is_same_v<R, Memo>)
                    writer.store(record, record.Content ? nullptr : "content");
                else
                    writer.store(record);
            }
        });
        if (failed.isError())
            return failed;
        raiseCounter(items.records, *project.counters, counter);
        return record(std::move(items.reload));
    });
}

template<class R>
ResolvedValue batchRemove(const ResolverParams &params, const char *argument,
                          R (*fromItem)(const graphql::InputValue &), const char *failure)
{
    return withBatch(params, argument, fromItem, [&](const Project &project, BatchItems<R> &items) {
        std::vector<std::int64_t> ids;
        ids.reserve(items.records.size());
        for (const R &record : items.records) {
            if (record.ID > 0)
                ids.push_back(record.ID);
            else if constexpr (std::is_same_v<R, Highlight>)
                console::printLine("highlight deletion failed: ID must be positive");
        }
        const ResolvedValue failed = inTransaction(project, failure, [&](models::Database &db) {
            deleteByIds<R>(db, ids);
        });
        if (failed.isError())
            return failed;
        return record(std::move(items.reload));
    });
}

} // namespace

ResolvedValue highlightCreateOrUpdate(const ResolverParams &params)
{
    return withProject(params, [&params](const Project &project) {
        Highlight coding;
        coding.ID = intArgument(params, "id");
        coding.Author = textArgument(params, "author");
        coding.QuestionID = intArgument(params, "questionId");
        coding.MotifID = intArgument(params, "motifId");
        coding.SourceID = intArgument(params, "sourceId");
        coding.Start = intArgument(params, "start");
        coding.Length = intArgument(params, "length");
        if (coding.ID == 0)
            coding.ID = project.counters->get(IDCounter::HighlightID, true);

        Highlight stored;
        {
            const auto guard = project.guard();
            if (const models::Error error = coding.CreateOrUpdate(*project.db)) {
                console::printLine(*error);
                return ResolvedValue::error("Unable to save highlight.");
            }
            if (coding.ID > 0)
                project.counters->raise(IDCounter::HighlightID, coding.ID);
            // Read back with its motif's colour; a coding whose motif is missing is answered with
            // an empty colour.
            if (const models::Error error = stored.Read(coding.ID, *project.db)) {
                console::printLine(*error);
                return record(Highlight());
            }
        }
        return record(std::move(stored));
    });
}

ResolvedValue highlightRemove(const ResolverParams &params)
{
    return removeOne<Highlight>(params, [](models::Database &db, std::int64_t id) {
        Highlight removed;
        if (const models::Error error = removed.Read(id, db)) {
            console::printLine(*error);
            return record(Highlight());
        }
        if (const models::Error error = removed.Delete(db)) {
            console::printLine(*error);
            return ResolvedValue::error("Unable to remove highlight.");
        }
        return record(std::move(removed));
    });
}

ResolvedValue highlightBatchCreateOrUpdate(const ResolverParams &params)
{
    return batchCreateOrUpdate<Highlight>(params, "highlights", highlightFromItem,
                                          IDCounter::HighlightID, "Unable to save highlights.");
}

ResolvedValue highlightBatchRemove(const ResolverParams &params)
{
    return batchRemove<Highlight>(params, "highlights", highlightFromItem,
                                  "Unable to remove highlights.");
}

ResolvedValue memoCreateOrUpdate(const ResolverParams &params)
{
    return withProject(params, [&params](const Project &project) {
        Memo memo;
        memo.ID = intArgument(params, "id");
        memo.Author = textArgument(params, "author");
        if (const auto content = params.arguments.string("content"))
            memo.Content = std::string(*content);
        memo.QuestionID = intArgument(params, "questionId");
        memo.SourceID = intArgument(params, "sourceId");
        memo.Start = intArgument(params, "start");
        memo.Length = intArgument(params, "length");
        if (memo.ID == 0)
            memo.ID = project.counters->get(IDCounter::MemoID, true);
        memo.Timestamp = models::Timestamp::now();

        const ResolvedValue failed = inTransaction(project, "Unable to save memo.",
                                                   [&memo](models::Database &db) {
                                                       storeMemo(db, memo);
                                                   });
        if (failed.isError())
            return failed;
        if (memo.ID > 0)
            project.counters->raise(IDCounter::MemoID, memo.ID);
        return record(std::move(memo));
    });
}

ResolvedValue memoRemove(const ResolverParams &params)
{
    return removeOne<Memo>(params, [](models::Database &db, std::int64_t id) {
        std::vector<Memo> found;
        try {
            found = models::readRecords<Memo>(
                db.query("select * from tbl_memo where \"memoId\" = ? limit 1", {id}));
        } catch (const models::DatabaseError &e) {
            console::printLine(e.what());
            return record(Memo());
        }
        if (found.empty())
            return record(Memo());
        try {
            db.exec("delete from tbl_memo where \"memoId\" = ?", {id});
        } catch (const models::DatabaseError &e) {
            console::printLine(e.what());
            return ResolvedValue::error("Unable to remove memo.");
        }
        return record(std::move(found.front()));
    });
}

ResolvedValue memoBatchCreateOrUpdate(const ResolverParams &params)
{
    return batchCreateOrUpdate<Memo>(params, "memos", memoFromItem, IDCounter::MemoID,
                                     "Unable to save memos.");
}

ResolvedValue memoBatchRemove(const ResolverParams &params)
{
    return batchRemove<Memo>(params, "memos", memoFromItem, "Unable to remove memos.");
}

} // namespace tessaro::resolvers::mutation
