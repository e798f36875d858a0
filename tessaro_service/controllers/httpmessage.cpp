/*
 * Compares names and finds values in a request's headers and query string, and sets response
 * headers; lookups scan in order, so the first usable match wins.
 */
#include "httpmessage.h"

#include "hexdigits.h"

#include <algorithm>
#include <cctype>

namespace tessaro {

static bool equalsIgnoringCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // tolower is defined for unsigned char values and EOF alone, so a negative char
               // must be cast first.
               return std::tolower(static_cast<unsigned char>(x))
                      == std::tolower(static_cast<unsigned char>(y));
           });
}

std::string HttpRequest::header(std::string_view name) const
{
    for (const auto &[key, value] : headers) {
        if (equalsIgnoringCase(key, name))
            return value;
    }
    return {};
}

bool HttpRequest::hasHeader(std::string_view name) const
{
    return std::any_of(headers.begin(), headers.end(),
                       [name](const auto &entry) { return equalsIgnoringCase(entry.first, name); });
}

std::optional<std::string> HttpRequest::queryValue(std::string_view name) const
{
    std::string_view rest = query;
    while (!rest.empty()) {
        const auto amp = rest.find('&');
        const std::string_view pair = rest.substr(0, amp);
        // For "a=1&b=2" the first pair is "a=1" and rest becomes "b=2"; without another '&' rest
        // turns empty and ends the loop.
        rest = amp == std::string_view::npos ? std::string_view() : rest.substr(amp + 1);
        const auto equals = pair.find('=');
        // A pair whose escapes are malformed is passed over.
        const auto key = percentDecoded(pair.substr(0, equals));
        if (!key || *key != name)
            continue;
        // A bare "flag" yields an empty string, which differs from nullopt for an absent name; a
        // malformed value lets a later pair of that name answer.
        auto value = percentDecoded(equals == std::string_view::npos ? std::string_view()
                                                                     : pair.substr(equals + 1));
        if (value)
            return value;
    }
    return std::nullopt;
}

void HttpResponse::setHeader(std::string name, std::string value)
{
    for (auto &entry : headers) {
        if (equalsIgnoringCase(entry.first, name)) {
            // The entry keeps its place and the spelling of its name.
            entry.second = std::move(value);
            return;
        }
    }
    headers.emplace_back(std::move(name), std::move(value));
}

} // namespace tessaro
