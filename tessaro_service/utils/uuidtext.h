#pragma once

#include <boost/uuid/uuid.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace tessaro {

// Parses a UUID written as 8-4-4-4-12 hexadecimal digits, the same in braces, with the prefix
// "urn:uuid:", or as 32 hexadecimal digits without dashes (either letter case).
std::optional<boost::uuids::uuid> parseUuid(std::string_view text);

// The canonical lower-case 8-4-4-4-12 form.
std::string uuidText(const boost::uuids::uuid &uuid);

} // namespace tessaro
