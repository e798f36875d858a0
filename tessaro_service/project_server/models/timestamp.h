#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace tessaro::models {

// A point in time together with the zone offset it was taken in. The default value is the zero
// time, 0001-01-01 00:00:00 UTC, which is what a record reads when its column holds no value.
class Timestamp
{
public:
    Timestamp() = default;

    // Seconds since 1970-01-01 00:00:00 UTC, nanoseconds within that second, offset in seconds.
    static Timestamp fromUnix(std::int64_t seconds, std::int32_t nanoseconds = 0,
                              std::int32_t offsetSeconds = 0);
    // The current time of the service's clock, with the local zone offset.
    static Timestamp now();

    // Reads the text that the project files hold ("2020-03-01 14:05:09.5+01:00"), the text that
    // PostgreSQL returns ("2020-03-01 13:05:09.5+00") and RFC 3339 ("2020-03-01T14:05:09.5Z").
    // A missing offset is taken as UTC. Only real instants are read: no 31 February, second 60
    // only at a leap second, offsets up to 23:59.
    static std::optional<Timestamp> parse(const std::string &text);

    // Strict RFC 3339 as JSON documents carry it: "T" between date and time, an optional
    // fraction, and "Z" or a +hh:mm / -hh:mm offset.
    static std::optional<Timestamp> parseRfc3339(const std::string &text);

    std::int64_t unixSeconds() const { return m_seconds; }
    std::int32_t nanoseconds() const { return m_nanoseconds; }
    std::int32_t offsetSeconds() const { return m_offset; }
    bool isZero() const;

    // "2020-03-01 14:05:09.5+01:00": the form stored in project files; also accepted by
    // PostgreSQL for timestamp with time zone.
    std::string toSqlText() const;
    // "2020-03-01T14:05:09.5+01:00", or "...Z" for a zero offset.
    std::string toRfc3339() const;

    // The same instant (offsets are ignored).
    bool operator==(const Timestamp &other) const
    {
        return m_seconds == other.m_seconds && m_nanoseconds == other.m_nanoseconds;
    }
    bool operator!=(const Timestamp &other) const { return !(*this == other); }

private:
    std::string format(char dateTimeSeparator, bool zuluForZero) const;

    std::int64_t m_seconds = -62135596800; // 0001-01-01 00:00:00 UTC
    std::int32_t m_nanoseconds = 0;
    std::int32_t m_offset = 0;
};

} // namespace tessaro::models
