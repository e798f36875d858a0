#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tessaro {

// The value of one hexadecimal digit, -1 for any other character.
constexpr int hexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// A query-string component with "+" read as a blank and "%XX" as that byte; nothing when an
// escape is malformed.
std::optional<std::string> percentDecoded(std::string_view text);

} // namespace tessaro
