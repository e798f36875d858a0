#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>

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

// Ids travel as GraphQL Int values: no counter hands out an id beyond this one.
inline constexpr std::int64_t largestId = 2147483647;

// Thrown when a counter has no id left; the request that needed one fails before it stores
// anything.
class IdRangeError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The id counters of one open project: each starts at the largest id its table holds and only
// moves upwards, so an id is never handed out twice. Shared by every connection of a party.
class IDManager
{
public:
    // Reads the counters from the database; the table and id column of each counter.
    explicit IDManager(models::Database &db);

    // With next set, reserves and returns the next id (IdRangeError when it would pass
    // largestId; the counter then stays); otherwise returns the last one.
    std::int64_t get(IDCounter counter, bool next);
    // A row stored under an explicit id: the counter never hands that id out afterwards.
    void raise(IDCounter counter, std::int64_t storedId);
    // Reads all counters again.
    void reset(models::Database &db);

    static const char *tableName(IDCounter counter);
    // The error of a request that needs an id the counter cannot give.
    static std::string noIdLeft(IDCounter counter);
    static const char *idColumn(IDCounter counter);

private:
    std::mutex m_mutex;
    std::array<std::int64_t, idCounterCount> m_counters{};
};

// Makes the counters of a freshly opened project and prints their values on one line.
std::shared_ptr<IDManager> NewIDManager(models::Database &db);

} // namespace tessaro
