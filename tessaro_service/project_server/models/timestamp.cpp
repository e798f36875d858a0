/*
 * Converts between text and an instant kept as UTC seconds since 1970, nanoseconds and the offset
 * it was written with. Parsing walks the text with Cursor, checks the ranges, turns the date into
 * a day number and subtracts the offset; parseRfc3339 checks the outline and leaves the rest to
 * parse. format goes the other way: it adds the offset, splits the sum into days and seconds and
 * turns the day number back into a date. The two calendar functions must remain exact inverses, or
 * times would shift on a round trip.
 */
#include "timestamp.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <ctime>

namespace tessaro::models {

namespace {

// Days since 1970-01-01 of a proleptic Gregorian date, and back.
std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d)
{
    // Years are counted from March, so January and February belong to the year before and the leap
    // day falls at the end.
    y -= m <= 2;
    // An era is 400 years or 146097 days. Subtracting 399 first makes the division round down for
    // negative years: y = -1 gives era -1 and yoe 399.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // The days before a month counted from March come from (153 * n + 2) / 5: 0 for March, 31 for
    // April, 61 for May.
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // For 1970-01-01 the first two terms are 4 * 146097 + 135080 = 719468, so the result is 0.
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

void civilFromDays(std::int64_t z, std::int64_t &y, unsigned &m, unsigned &d)
{
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // Takes out the leap days passed so far before dividing by 365. On the last day of an era, doe
    // = 146096, this is 145999 / 365 = 399, not 400.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    y = static_cast<std::int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    // January and February go back to the next calendar year, undoing the shift in daysFromCivil.
    y += m <= 2;
}

bool isLeapYear(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int daysInMonth(int year, int month)
{
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // month must be 1 to 12, as it indexes the table; parse tests it before calling.
    return month == 2 && isLeapYear(year) ? 29 : days[month - 1];
}

// Whether the minute before this UTC midnight (seconds since 1970) ended in a leap second.
bool endsInLeapSecond(std::int64_t utcMidnight)
{
    struct Day
    {
        int year, month, day;
    };
    // Every positive leap second so far came at the end of one of these UTC days.
    static constexpr Day leapDays[] = {
        {1972, 6, 30},  {1972, 12, 31}, {1973, 12, 31}, {1974, 12, 31}, {1975, 12, 31},
        {1976, 12, 31}, {1977, 12, 31}, {1978, 12, 31}, {1979, 12, 31}, {1981, 6, 30},
        {1982, 6, 30},  {1983, 6, 30},  {1985, 6, 30},  {1987, 12, 31}, {1989, 12, 31},
        {1990, 12, 31}, {1992, 6, 30},  {1993, 6, 30},  {1994, 6, 30},  {1995, 12, 31},
        {1997, 6, 30},  {1998, 12, 31}, {2005, 12, 31}, {2008, 12, 31}, {2012, 6, 30},
        {2015, 6, 30},  {2016, 12, 31},
    };
    for (const Day &leap : leapDays) {
        // The day after the entry, in seconds, is the midnight to match: 2016-12-31 is day 17166,
        // so 17167 * 86400 = 1483228800.
        if ((daysFromCivil(leap.year, static_cast<unsigned>(leap.month),
                           static_cast<unsigned>(leap.day))
             + 1)
                * 86400
            == utcMidnight)
            return true;
    }
    return false;
}

std::int64_t floorDiv(std::int64_t a, std::int64_t b)
{
    // Plain division rounds toward zero; times before 1970 need rounding down, so that the
    // remainder is not negative. floorDiv(-1, 86400) is -1, leaving 86399 seconds of the day.
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

// Reads a text from left to right and keeps a reference to it, so the string must outlive the
// cursor. At the end peek gives a null character, which is no digit or separator. take stays in
// place on a mismatch, but digits keeps what it has consumed on failure, so parse gives up then
// rather than try another form.
class Cursor
{
public:
    explicit Cursor(const std::string &text)
        : m_text(text)
    {
    }
    bool atEnd() const { return m_pos >= m_text.size(); }
    char peek() const { return atEnd() ? '\0' : m_text[m_pos]; }
    bool take(char c)
    {
        if (peek() != c)
            return false;
        ++m_pos;
        return true;
    }
    // Exactly `count` digits.
    bool digits(int count, int &value)
    {
        value = 0;
        for (int i = 0; i < count; ++i) {
            if (!std::isdigit(static_cast<unsigned char>(peek())))
                return false;
            value = value * 10 + (m_text[m_pos++] - '0');
        }
        return true;
    }
    void skipSpaces()
    {
        while (peek() == ' ')
            ++m_pos;
    }

private:
    const std::string &m_text;
    std::size_t m_pos = 0;
};

} // namespace

// Stores the values as given, without range checks. seconds is already UTC; the offset does not
// change the instant.
Timestamp Timestamp::fromUnix(std::int64_t seconds, std::int32_t nanoseconds,
                              std::int32_t offsetSeconds)
{
    Timestamp t;
    t.m_seconds = seconds;
    t.m_nanoseconds = nanoseconds;
    t.m_offset = offsetSeconds;
    return t;
}

Timestamp Timestamp::now()
{
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    const auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(since).count();
    // Rounding down keeps the nanoseconds between 0 and 999999999 even for a clock before 1970.
    const std::int64_t seconds = floorDiv(nanos, 1000000000);
    const std::time_t asTime = static_cast<std::time_t>(seconds);
    std::tm local{};
    localtime_r(&asTime, &local);
    return fromUnix(seconds, static_cast<std::int32_t>(nanos - seconds * 1000000000),
                    static_cast<std::int32_t>(local.tm_gmtoff));
}

bool Timestamp::isZero() const
{
    return *this == Timestamp();
}

std::optional<Timestamp> Timestamp::parse(const std::string &text)
{
    Cursor c(text);
    c.skipSpaces();
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    if (!c.digits(4, year) || !c.take('-') || !c.digits(2, month) || !c.take('-')
        || !c.digits(2, day))
        return std::nullopt;
    if (month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month))
        return std::nullopt;
    std::int32_t nanos = 0;
    std::int32_t offset = 0;
    if (c.take(' ') || c.take('T') || c.take('t')) {
        if (!c.digits(2, hour) || !c.take(':') || !c.digits(2, minute) || !c.take(':')
            || !c.digits(2, second))
            return std::nullopt;
        if (hour > 23 || minute > 59 || second > 60)
            return std::nullopt;
        if (c.take('.') || c.take(',')) {
            // The first digit is worth 100000000 ns, so .25 gives 200000000 + 50000000. After nine
            // digits scale is 0, so further digits are read but add nothing.
            int scale = 100000000;
            bool any = false;
            while (std::isdigit(static_cast<unsigned char>(c.peek()))) {
                int digit = 0;
                c.digits(1, digit);
                nanos += digit * scale;
                scale /= 10;
                any = true;
            }
            if (!any)
                return std::nullopt;
        }
        c.skipSpaces();
        if (c.take('Z') || c.take('z')) {
            offset = 0;
        } else if (c.peek() == '+' || c.peek() == '-') {
            // If no minus is taken, the comma expression takes the plus and yields 1.
            const int sign = c.take('-') ? -1 : (c.take('+'), 1);
            int oh = 0, om = 0, os = 0;
            if (!c.digits(2, oh))
                return std::nullopt;
            if (c.take(':')) {
                if (!c.digits(2, om))
                    return std::nullopt;
                if (c.take(':') && !c.digits(2, os))
                    return std::nullopt;
            } else if (!c.atEnd()) {
                if (!c.digits(2, om))
                    return std::nullopt;
            }
            if (oh > 23 || om > 59 || os > 59)
                return std::nullopt;
            offset = sign * (oh * 3600 + om * 60 + os);
        }
    }
    c.skipSpaces();
    if (!c.atEnd())
        return std::nullopt;
    const std::int64_t days = daysFromCivil(year, static_cast<unsigned>(month),
                                            static_cast<unsigned>(day));
    const std::int64_t local = days * 86400 + hour * 3600 + minute * 60 + second;
    // Second 60 exists only where a leap second was inserted; it reads as the next second.
    if (second == 60 && !endsInLeapSecond(local - offset))
        return std::nullopt;
    return fromUnix(local - offset, nanos, offset);
}

std::optional<Timestamp> Timestamp::parseRfc3339(const std::string &text)
{
    // The shortest accepted form, with Z and no fraction, has 20 characters; the check also keeps
    // text[10] and size() - 6 within the text.
    if (text.size() < 20 || text[10] != 'T' || text.find(' ') != std::string::npos)
        return std::nullopt;
    const bool zulu = text.back() == 'Z';
    const std::size_t zone = text.size() - 6;
    const bool offset = !zulu && (text[zone] == '+' || text[zone] == '-') && text[zone + 3] == ':';
    if (!zulu && !offset)
        return std::nullopt;
    return parse(text);
}

std::string Timestamp::format(char separator, bool zuluForZero) const
{
    const std::int64_t local = m_seconds + m_offset;
    const std::int64_t days = floorDiv(local, 86400);
    const std::int64_t secondsOfDay = local - days * 86400;
    std::int64_t year = 0;
    unsigned month = 0, day = 0;
    civilFromDays(days, year, month, day);

    // Written by hand: this runs for every time stamp of a whole-project document.
    char buffer[48];
    char *p = buffer;
    // Writes the lowest width digits from right to left, padded with zeros; the value must not be
    // negative.
    const auto digits = [&p](std::int64_t value, int width) {
        for (int i = width - 1; i >= 0; --i) {
            p[i] = static_cast<char>('0' + value % 10);
            value /= 10;
        }
        p += width;
    };
    // A 64-bit count of seconds can reach a year of twelve digits plus a sign. With at most 31
    // characters after it that makes 44, within the 48 of the buffer.
    if (year < 0 || year > 9999) {
        const std::string wide = std::to_string(year);
        std::copy(wide.begin(), wide.end(), p);
        p += wide.size();
    } else {
        digits(year, 4);
    }
    *p++ = '-';
    digits(month, 2);
    *p++ = '-';
    digits(day, 2);
    *p++ = separator;
    digits(secondsOfDay / 3600, 2);
    *p++ = ':';
    digits(secondsOfDay / 60 % 60, 2);
    *p++ = ':';
    digits(secondsOfDay % 60, 2);
    if (m_nanoseconds != 0) {
        *p++ = '.';
        char *fraction = p;
        digits(m_nanoseconds, 9);
        // 1000 ns is written as 000001000 and trimmed to 000001. A fraction of 0 skips this block,
        // so no bare dot is left.
        while (p > fraction && p[-1] == '0')
            --p;
    }
    if (zuluForZero && m_offset == 0) {
        *p++ = 'Z';
    } else {
        // The sign is written apart so that the divisions work on a positive number: -16200 gives
        // 4 hours and 270 % 60 = 30 minutes, as -04:30.
        const int magnitude = m_offset < 0 ? -m_offset : m_offset;
        *p++ = m_offset < 0 ? '-' : '+';
        digits(magnitude / 3600, 2);
        *p++ = ':';
        digits(magnitude / 60 % 60, 2);
    }
    return std::string(buffer, p);
}

std::string Timestamp::toSqlText() const
{
    // UTC is written as +00:00 here, while toRfc3339 writes Z; parse reads both.
    return format(' ', false);
}

std::string Timestamp::toRfc3339() const
{
    return format('T', true);
}

} // namespace tessaro::models
