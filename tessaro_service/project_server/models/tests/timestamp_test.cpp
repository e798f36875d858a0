/*
 * Pins down the text forms of Timestamp in both directions. Tables of cases go through loops that
 * compare written text, parsed fields or a refusal, with SCOPED_TRACE naming the failing row.
 * parse is the lenient reader for text from databases and parseRfc3339 the strict one; both are
 * held to the same calendar, leap second and offset limits.
 */
#include "timestamp.h"

#include <gtest/gtest.h>

using tessaro::models::Timestamp;

TEST(Timestamp, StoredTextDropsTrailingZerosOfTheFraction)
{
    struct Case
    {
        std::int64_t seconds;
        std::int32_t nanoseconds;
        std::int32_t offset;
        const char *sql;
        const char *rfc3339;
    };
    // The seconds count from 1970 in UTC and the offset moves the written clock: 1583067909 is
    // 13:05:09 UTC, written as 14:05:09 with 3600 and as 08:35:09 with -16200. The row with -1
    // checks rounding down before 1970, and 1000 nanoseconds must appear as .000001.
    const Case cases[] = {
        {-62135596800, 0, 0, "0001-01-01 00:00:00+00:00", "0001-01-01T00:00:00Z"},
        {1583067909, 500000000, 3600, "2020-03-01 14:05:09.5+01:00", "2020-03-01T14:05:09.5+01:00"},
        {1583067909, 123456789, -16200, "2020-03-01 08:35:09.123456789-04:30",
         "2020-03-01T08:35:09.123456789-04:30"},
        {1583067909, 1000, 0, "2020-03-01 13:05:09.000001+00:00", "2020-03-01T13:05:09.000001Z"},
        {951782400, 0, 0, "2000-02-29 00:00:00+00:00", "2000-02-29T00:00:00Z"},
        {-1, 0, 0, "1969-12-31 23:59:59+00:00", "1969-12-31T23:59:59Z"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sql);
        const Timestamp t = Timestamp::fromUnix(c.seconds, c.nanoseconds, c.offset);
        EXPECT_EQ(t.toSqlText(), c.sql);
        EXPECT_EQ(t.toRfc3339(), c.rfc3339);
        // Reading the text back must give the same three fields, so the offset survives and not
        // just the instant.
        const auto back = Timestamp::parse(c.sql);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->unixSeconds(), c.seconds);
        EXPECT_EQ(back->nanoseconds(), c.nanoseconds);
        EXPECT_EQ(back->offsetSeconds(), c.offset);
        EXPECT_EQ(Timestamp::parse(c.rfc3339)->toSqlText(), c.sql);
    }
    EXPECT_TRUE(Timestamp().isZero());
}

TEST(Timestamp, ParsesTheFormsDatabasesReturn)
{
    struct Case
    {
        const char *text;
        const char *sql; // nullptr: refused
    };
    // An offset may be hours alone, hours and minutes with or without a colon, or absent; a date
    // alone means midnight UTC. A dot without digits and trailing text are refused.
    const Case cases[] = {
        {"2020-03-01 13:05:09.5+00", "2020-03-01 13:05:09.5+00:00"}, // PostgreSQL
        {"2020-03-01 18:35:09+05:30", "2020-03-01 18:35:09+05:30"},
        {"2020-03-01 13:05:09", "2020-03-01 13:05:09+00:00"}, // no zone: UTC
        {"2020-03-01T13:05:09.250z", "2020-03-01 13:05:09.25+00:00"},
        {"2020-03-01", "2020-03-01 00:00:00+00:00"},
        {"2020-03-01 13:05:09-0800", "2020-03-01 13:05:09-08:00"},
        {"", nullptr},
        {"2020-13-01 00:00:00", nullptr},
        {"2020-03-01 25:00:00", nullptr},
        {"2020-03-01 13:05:09.", nullptr},
        {"2020-03-01 13:05:09 junk", nullptr},
        {"yesterday", nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const auto parsed = Timestamp::parse(c.text);
        if (!c.sql) {
            EXPECT_FALSE(parsed);
            continue;
        }
        ASSERT_TRUE(parsed);
        EXPECT_EQ(parsed->toSqlText(), c.sql);
    }
}

// Only real instants are read, in every form: the day must exist in its month, second 60 only
// where a leap second was inserted (read as the next second), an offset reaches 23:59 at most.
TEST(Timestamp, ReadsOnlyRealInstants)
{
    struct Case
    {
        const char *text;
        const char *rfc3339; // nullptr: refused
    };
    // Second 60 is judged in UTC: 00:59:60.5+01:00 on 2017-01-01 is 23:59:60.5 UTC on the day
    // before and is accepted, while 23:59:60+01:00 on 2016-12-31 is 22:59:60 UTC and is refused.
    const Case cases[] = {
        {"2021-02-31T00:00:00Z", nullptr},
        {"2021-02-29T00:00:00Z", nullptr},
        {"2020-02-29T00:00:00Z", "2020-02-29T00:00:00Z"},
        {"1900-02-29T00:00:00Z", nullptr},
        {"2000-02-29T00:00:00Z", "2000-02-29T00:00:00Z"},
        {"2021-04-31T00:00:00Z", nullptr},
        {"2021-12-31T23:59:60Z", nullptr},
        {"2016-06-30T23:59:60Z", nullptr},
        {"2016-12-31T12:00:60Z", nullptr},
        {"2016-12-31T23:59:60Z", "2017-01-01T00:00:00Z"},
        {"2017-01-01T00:59:60.5+01:00", "2017-01-01T01:00:00.5+01:00"},
        {"2016-12-31T23:59:60+01:00", nullptr},
        {"1972-06-30T23:59:60Z", "1972-07-01T00:00:00Z"},
        {"2020-03-01T00:00:00+23:59", "2020-03-01T00:00:00+23:59"},
        {"2020-03-01T00:00:00-23:59", "2020-03-01T00:00:00-23:59"},
        {"2020-03-01T00:00:00+24:00", nullptr},
        {"2020-03-01T00:00:00-99:00", nullptr},
        {"2020-03-01T00:00:00+05:60", nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const auto strict = Timestamp::parseRfc3339(c.text);
        std::string stored = c.text;
        // Index 10 is the T in each of these texts; a space there gives the stored form, which
        // parse must judge the same way.
        stored[10] = ' ';
        const auto lenient = Timestamp::parse(stored);
        if (!c.rfc3339) {
            EXPECT_FALSE(strict);
            EXPECT_FALSE(lenient);
            continue;
        }
        ASSERT_TRUE(strict);
        ASSERT_TRUE(lenient);
        EXPECT_EQ(strict->toRfc3339(), c.rfc3339);
        EXPECT_EQ(*lenient, *strict);
    }
}

TEST(Timestamp, NowCarriesTheLocalOffset)
{
    const Timestamp now = Timestamp::now();
    EXPECT_FALSE(now.isZero());
    // The current time has no fixed expected text, so the check is that a round trip through parse
    // leaves it unchanged.
    EXPECT_EQ(Timestamp::parse(now.toSqlText())->toSqlText(), now.toSqlText());
}
