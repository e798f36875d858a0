#include "uuidtext.h"

#include "hexdigits.h"

#include <boost/uuid/uuid_io.hpp>

#include <cstdint>

namespace tessaro {

std::optional<boost::uuids::uuid> parseUuid(std::string_view text)
{
    constexpr std::string_view urnPrefix = "urn:uuid:";
    if (text.size() == 45 && text.substr(0, urnPrefix.size()) == urnPrefix)
        text.remove_prefix(urnPrefix.size());
    else if (text.size() == 38 && text.front() == '{' && text.back() == '}')
        text = text.substr(1, 36);

    const bool dashed = text.size() == 36;
    if (!dashed && text.size() != 32)
        return std::nullopt;

    boost::uuids::uuid result{};
    std::size_t pos = 0;
    for (std::size_t byte = 0; byte < 16; ++byte) {
        if (dashed && (pos == 8 || pos == 13 || pos == 18 || pos == 23)) {
            if (text[pos] != '-')
                return std::nullopt;
            ++pos;
        }
        const int high = hexDigitValue(text[pos]);
        const int low = hexDigitValue(text[pos + 1]);
        if (high < 0 || low < 0)
            return std::nullopt;
        result.data[byte] = static_cast<std::uint8_t>(high * 16 + low);
        pos += 2;
    }
    return result;
}

std::string uuidText(const boost::uuids::uuid &uuid)
{
    return boost::uuids::to_string(uuid);
}

} // namespace tessaro
