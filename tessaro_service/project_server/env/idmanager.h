#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>

namespace tessaro::models {
class Database;
}

namespace tessaro {

// The entity types whose ids the service hands out, in counter order.
enum class IDCounter {
    HighlightID,
    MotifID,
    GroupMotifID,
    GroupID,
    MemoID,
    SourceID,
    QuestionID,
    QuestionAnswerID,
    SourceMetadataID,
    SourceMetadataKeyID,
    SourceMetadataValueID,
    ChatMessageID,
};

inline constexpr std::size_t idCounterCount = 12;

// The id counters of one open project: each starts at the largest id its table holds and only
// moves upwards, so an id is never handed out twice. Shared by every connection of a party.
class IDManager
{
public:
    // Reads the counters from the database; the table and id column of each counter.
    explicit IDManager(models::Database &db);

    // With next set, reserves and returns the next id; otherwise returns the last one.
    std::int64_t get(IDCounter counter, bool next);
    // A row stored under an explicit id: the counter never hands that id out afterwards.
    void raise(IDCounter counter, std::int64_t storedId);
    // Reads all counters again.
    void reset(models::Database &db);

    static const char *tableName(IDCounter counter);
    static const char *idColumn(IDCounter counter);

private:
    std::mutex m_mutex;
    std::array<std::int64_t, idCounterCount> m_counters{};
};

// Makes the counters of a freshly opened project and prints their values on one line.
std::shared_ptr<IDManager> NewIDManager(models::Database &db);

} // namespace tessaro
