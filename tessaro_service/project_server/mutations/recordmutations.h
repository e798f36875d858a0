#pragma once

#include "console.h"
#include "databaseerror.h"
#include "entitydescription.h"
#include "idmanager.h"
#include "keysql.h"
#include "recordmapping.h"
#include "recordstore.h"
#include "resolverkit.h"

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <type_traits>

// The create-or-update and remove operations that every entity family shares, driven by the
// record type's field table: the arguments fill the fields of the same JSON key, the first field
// is the key, and a row is stored under that key by overwriting every stored column, or inserted
// when no row has it.
namespace tessaro::resolvers {

// The current time as stored: whole microseconds, the finest step both databases keep, so that
// the answer of a save equals what a later read returns.
inline models::Timestamp storedNow()
{
    const models::Timestamp now = models::Timestamp::now();
    return models::Timestamp::fromUnix(now.unixSeconds(), now.nanoseconds() / 1000 * 1000,
                                       now.offsetSeconds());
}

// A record whose stored fields are taken from the arguments of the same name; fields without an
// argument keep their zero value, and time stamps are never taken from a request.
// GCC follows the visitor into member kinds that R does not have and warns about them.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Warray-bounds"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
template<class R>
R recordFromArguments(const graphql::Arguments &arguments)
{
    R record;
    for (const auto &field : R::fields()) {
        if (!field.stored)
            continue;
        std::visit(
            [&](auto member) {
                auto &target = record.*member;
                using Member = std::decay_t<decltype(target)>;
                if constexpr (std::is_same_v<Member, std::int64_t>) {
                    if (const auto value = arguments.integer(field.jsonKey))
                        target = *value;
                } else if constexpr (std::is_same_v<Member, int>) {
                    if (const auto value = arguments.integer(field.jsonKey))
                        target = static_cast<int>(*value);
                } else if constexpr (
                    std::is_same_v<
                        Member, std::string> || std::is_same_v<Member, std::optional<std::string>>) {
                    if (const auto value = arguments.string(field.jsonKey))
                        target = std::string(*value);
                } else if constexpr (std::is_same_v<Member, std::optional<bool>>) {
                    if (const auto value = arguments.boolean(field.jsonKey))
                        target = *value;
                }
            },
            field.member);
    }
    return record;
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

template<class R>
void setTimestamps(R &record, const models::Timestamp &time)
{
    for (const auto &field : R::fields()) {
        if (const auto member = std::get_if<models::Timestamp R::*>(&field.member))
            record.**member = time;
    }
}

// The key of a record with an integer id.
template<class R>
std::int64_t &recordId(R &record)
{
    return record.*std::get<std::int64_t R::*>(models::RecordStore<R>::keyField().member);
}

// Stores the record under its key: every row with that key takes all its values (zero values
// included), or one row is inserted when none has it. Throws DatabaseError.
template<class R>
void storeRecord(models::Database &db, const R &record)
{
    if (models::RecordStore<R>::update(db, record) == 0)
        models::RecordStore<R>::insert(db, record);
}

// Holds the project's lock, when there is one, for the look-up and write of one key.
class ProjectLockGuard
{
public:
    explicit ProjectLockGuard(const UserEnv &userEnv)
        : m_mutex(userEnv.projectLock())
    {
        if (m_mutex)
            m_mutex->lock();
    }
    ~ProjectLockGuard()
    {
        if (m_mutex)
            m_mutex->unlock();
    }
    ProjectLockGuard(const ProjectLockGuard &) = delete;
    ProjectLockGuard &operator=(const ProjectLockGuard &) = delete;

private:
    std::shared_ptr<std::mutex> m_mutex;
};

// The save of one record built by the resolver. An id of 0 takes the next value of the entity's
// counter (which stays advanced when the save fails); any other id is stored as it is and keeps
// the counter from ever handing it out. Answers the record as stored, or null with an error when
// the database refused it.
template<class R>
ResolvedValue saveRecord(UserEnv &userEnv, R value, const EntityMutation &entity)
{
    const auto db = userEnv.db();
    const auto counters = userEnv.idManager();
    if (!db || (entity.counter && !counters))
        return noDatabaseError();
    if (entity.counter) {
        std::int64_t &id = recordId(value);
        if (id == 0)
            id = counters->get(*entity.counter, true);
    }
    if (entity.timestamped)
        setTimestamps(value, storedNow());
    try {
        ProjectLockGuard lock(userEnv);
        storeRecord(*db, value);
    } catch (const std::exception &e) {
        if (entity.printsFailures)
            console::printLine(e.what());
        return ResolvedValue::error(entity.saveError());
    }
    if (entity.counter)
        counters->raise(*entity.counter, recordId(value));
    return record(std::move(value));
}

// A create-or-update field: refused without the right to change, otherwise the record built
// from the arguments is saved.
template<class R>
ResolvedValue createOrUpdate(const ResolverParams &params, const EntityMutation &entity)
{
    UserEnv &userEnv = env(params);
    if (const auto refusal = userEnv.user().canMutate())
        return ResolvedValue::error(*refusal);
    return saveRecord(userEnv, recordFromArguments<R>(params.arguments), entity);
}

// The remove field of an entity with an integer id: an id of 0 or less answers the empty record
// and touches nothing; otherwise the row with that id is read and every row with it deleted, and
// the row read (the empty record when there was none) is the answer.
template<class R>
ResolvedValue removeById(const ResolverParams &params, const EntityMutation &entity)
{
    UserEnv &userEnv = env(params);
    if (const auto refusal = userEnv.user().canMutate())
        return ResolvedValue::error(*refusal);
    const std::int64_t id = params.arguments.integer("id").value_or(0);
    if (id <= 0)
        return record(R());
    const auto db = userEnv.db();
    if (!db)
        return noDatabaseError();
    R removed;
    try {
        ProjectLockGuard lock(userEnv);
        const auto rows = models::readRecords<R>(db->query(KeySql<R>::select(), {id}));
        if (!rows.empty())
            removed = rows.front();
        db->exec(KeySql<R>::remove(), {id});
    } catch (const std::exception &) {
        return ResolvedValue::error(entity.removeError());
    }
    return record(std::move(removed));
}

// The remove field of an entity keyed by a text (argument `keyArgument`): the row with that key
// is deleted without being read and the answer is the empty record; an empty key deletes
// nothing.
template<class R>
ResolvedValue removeByKey(const ResolverParams &params, const EntityMutation &entity,
                          const char *keyArgument)
{
    UserEnv &userEnv = env(params);
    if (const auto refusal = userEnv.user().canMutate())
        return ResolvedValue::error(*refusal);
    const auto key = params.arguments.string(keyArgument);
    if (!key || key->empty())
        return record(R());
    const auto db = userEnv.db();
    if (!db)
        return noDatabaseError();
    try {
        ProjectLockGuard lock(userEnv);
        db->exec(KeySql<R>::remove(), {std::string(*key)});
    } catch (const std::exception &) {
        return ResolvedValue::error(entity.removeError());
    }
    return record(R());
}

// The generic remove field of a described entity: by id, or by its text key.
template<class R>
ResolvedValue removeRecord(const ResolverParams &params, const EntityDescription<R> &entity)
{
    if (entity.hasTextKey())
        return removeByKey<R>(params, entity, entity.key().jsonKey);
    return removeById<R>(params, entity);
}

} // namespace tessaro::resolvers
