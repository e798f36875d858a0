#include "bearer.h"

#include <algorithm>
#include <cctype>

namespace tessaro {

bool sameSecret(std::string_view given, std::string_view expected)
{
    unsigned char difference = given.size() == expected.size() ? 0 : 1;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const char offered = i < given.size() ? given[i] : '\0';
        difference |= static_cast<unsigned char>(offered ^ expected[i]);
    }
    return difference == 0;
}

bool carriesBearer(std::string_view authorization, std::string_view secret)
{
    constexpr std::string_view scheme = "bearer ";
    if (secret.empty() || authorization.size() < scheme.size())
        return false;
    const bool schemeMatches
        = std::equal(scheme.begin(), scheme.end(), authorization.begin(), [](char a, char b) {
              return a == std::tolower(static_cast<unsigned char>(b));
          });
    return schemeMatches && sameSecret(authorization.substr(scheme.size()), secret);
}

} // namespace tessaro
