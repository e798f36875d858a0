#include "ticketquery.h"

#include <gtest/gtest.h>

using namespace tessaro::sessions;

TEST(TicketQuery, FindsTheFirstTicketValue)
{
    const struct
    {
        const char *target;
        std::optional<std::string> ticket;
    } cases[] = {
        {"/v1/tessaro?ticket=Ab3dEf6hIj9lMn0p", "Ab3dEf6hIj9lMn0p"},
        {"/v1/tessaro", std::nullopt},
        {"/v1/tessaro?", std::nullopt},
        {"/v1/tessaro?tickets=x&Ticket=y", std::nullopt},
        {"/v1/tessaro?ticket=", ""},
        {"/v1/tessaro?ticket", ""},
        {"/v1/tessaro?a=1&ticket=first&ticket=second", "first"},
        {"/v1/tessaro?%74icket=a%2Bb+c", "a+b c"},
        {"/v1/tessaro?ticket=%zz&ticket=good", "good"},
        {"/v1/tessaro?ticket=bad%2&ticket=good", "good"},
        {"/v1/tessaro?ticket=a;b", std::nullopt},
        {"/v1/tessaro?ticket=abc#ticket=def", "abc"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.target);
        EXPECT_EQ(ticketParameter(c.target), c.ticket);
    }
}

TEST(TicketQuery, LeavesTicketValuesOutOfLogs)
{
    const struct
    {
        const char *target;
        const char *logged;
    } cases[] = {
        {"/v1/tessaro?ticket=Ab3dEf6hIj9lMn0p", "/v1/tessaro?ticket="},
        {"/v1/tessaro?a=1&ticket=x&b=2&ticket=y#f", "/v1/tessaro?a=1&ticket=&b=2&ticket=#f"},
        {"/v1/tessaro?%74icket=secret", "/v1/tessaro?%74icket="},
        {"/v1/tessaro?x=1;ticket=secret&%zz=secret", "/v1/tessaro?[removed]&[removed]"},
        {"/v1/tessaro/ticket", "/v1/tessaro/ticket"},
        {"/v1/tessaro?", "/v1/tessaro?"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.target);
        EXPECT_EQ(withoutTicketValue(c.target), c.logged);
    }
}

TEST(TicketQuery, AcceptsOnlyTheSameOrigin)
{
    const struct
    {
        std::optional<std::string_view> origin;
        const char *host;
        bool accepted;
    } cases[] = {
        {std::nullopt, "cloud.example:8000", true},
        {"https://cloud.example:8000", "cloud.example:8000", true},
        {"https://Cloud.Example:8000/path", "cloud.example:8000", true},
        {"https://user@cloud.example:8000", "cloud.example:8000", true},
        {"https://cloud.example", "cloud.example:8000", false},
        {"https://evil.example:8000", "cloud.example:8000", false},
        {"https://cloud.example:8000.evil.example", "cloud.example:8000", false},
        {"null", "cloud.example:8000", false},
        {"", "cloud.example:8000", false},
        {"https://", "", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.origin.value_or("(none)")) + " / " + c.host);
        EXPECT_EQ(sameOrigin(c.origin, c.host), c.accepted);
    }
}
