#include "uuidtext.h"

#include <boost/uuid/uuid_io.hpp>

namespace tessaro::models {

namespace {

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

std::optional<boost::uuids::uuid> parseUuid(const std::string &text)
{
    std::string body = text;
    const std::string urn = "urn:uuid:";
    if (body.size() == 45 && body.compare(0, urn.size(), urn) == 0)
        body = body.substr(urn.size());
    else if (body.size() == 38 && body.front() == '{' && body.back() == '}')
        body = body.substr(1, 36);
    std::string digits;
    if (body.size() == 36) {
        for (std::size_t i = 0; i < body.size(); ++i) {
            const bool dashPlace = i == 8 || i == 13 || i == 18 || i == 23;
            if (dashPlace != (body[i] == '-'))
                return std::nullopt;
            if (!dashPlace)
                digits += body[i];
        }
    } else if (body.size() == 32 && text.size() == 32) {
        digits = body;
    } else {
        return std::nullopt;
    }
    boost::uuids::uuid uuid{};
    for (std::size_t i = 0; i < 16; ++i) {
        const int high = hexValue(digits[2 * i]);
        const int low = hexValue(digits[2 * i + 1]);
        if (high < 0 || low < 0)
            return std::nullopt;
        uuid.data[i] = static_cast<std::uint8_t>(high * 16 + low);
    }
    return uuid;
}

std::string uuidText(const boost::uuids::uuid &uuid)
{
    return boost::uuids::to_string(uuid);
}

} // namespace tessaro::models
