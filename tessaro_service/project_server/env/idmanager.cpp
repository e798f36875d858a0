#include "idmanager.h"

#include "console.h"
#include "database.h"

#include <string>

namespace tessaro {

namespace {

struct CounterTable
{
    const char *table;
    const char *column;
};

constexpr CounterTable counterTables[idCounterCount] = {
    {"tbl_highlight", "highlightId"},
    {"tbl_motif", "motifId"},
    {"tbl_level_motif", "id"},
    {"tbl_level", "level"},
    {"tbl_memo", "memoId"},
    {"tbl_source", "sourceId"},
    {"tbl_question", "questionId"},
    {"tbl_question_answer", "answerId"},
    {"tbl_source_metadata", "metadataId"},
    {"tbl_source_metadata_key", "keyId"},
    {"tbl_source_metadata_value", "valueId"},
    {"tbl_chat", "id"},
};

std::size_t indexOf(IDCounter counter)
{
    return static_cast<std::size_t>(counter);
}

} // namespace

IDManager::IDManager(models::Database &db)
{
    reset(db);
}

const char *IDManager::tableName(IDCounter counter)
{
    return counterTables[indexOf(counter)].table;
}

std::string IDManager::noIdLeft(IDCounter counter)
{
    return std::string("No new id is left in ") + tableName(counter) + ": ids end at "
           + std::to_string(largestId) + ".";
}

const char *IDManager::idColumn(IDCounter counter)
{
    return counterTables[indexOf(counter)].column;
}

std::int64_t IDManager::get(IDCounter counter, bool next)
{
    std::lock_guard lock(m_mutex);
    auto &value = m_counters[indexOf(counter)];
    if (next) {
        if (value >= largestId)
            throw IdRangeError(noIdLeft(counter));
        ++value;
    }
    return value;
}

void IDManager::raise(IDCounter counter, std::int64_t storedId)
{
    std::lock_guard lock(m_mutex);
    auto &value = m_counters[indexOf(counter)];
    if (storedId > value)
        value = storedId;
}

void IDManager::reset(models::Database &db)
{
    std::array<std::int64_t, idCounterCount> counters{};
    for (std::size_t i = 0; i < idCounterCount; ++i) {
        const std::string sql = std::string("select \"") + counterTables[i].column + "\" from "
                                + counterTables[i].table + " order by \"" + counterTables[i].column
                                + "\" desc limit 1";
        try {
            const auto result = db.query(sql);
            if (result.rowCount() > 0)
                counters[i] = result.value(0, 0).toInt();
        } catch (const std::exception &) {
            counters[i] = 0;
        }
    }
    std::lock_guard lock(m_mutex);
    m_counters = counters;
}

std::shared_ptr<IDManager> NewIDManager(models::Database &db)
{
    auto manager = std::make_shared<IDManager>(db);
    std::string line = "id counters:";
    for (std::size_t i = 0; i < idCounterCount; ++i)
        line += " " + std::to_string(manager->get(static_cast<IDCounter>(i), false));
    console::printLine(line);
    return manager;
}

} // namespace tessaro
