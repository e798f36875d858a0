#include "ticketquery.h"

#include "hexdigits.h"

#include <cctype>

namespace tessaro::sessions {

namespace {

std::string_view queryOf(std::string_view target)
{
    const auto question = target.find('?');
    if (question == std::string_view::npos)
        return {};
    auto query = target.substr(question + 1);
    return query.substr(0, query.find('#'));
}

// Calls visit(key, value, pairText) for every pair of the query that decodes.
template<typename Visit>
void forEachPair(std::string_view query, Visit &&visit)
{
    while (!query.empty()) {
        const auto amp = query.find('&');
        const auto pair = query.substr(0, amp);
        query = amp == std::string_view::npos ? std::string_view{} : query.substr(amp + 1);
        if (pair.empty() || pair.find(';') != std::string_view::npos)
            continue;
        const auto equals = pair.find('=');
        const auto key = percentDecoded(pair.substr(0, equals));
        const auto value = percentDecoded(
            equals == std::string_view::npos ? std::string_view{} : pair.substr(equals + 1));
        if (key && value)
            visit(*key, *value, pair);
    }
}

} // namespace

std::optional<std::string> ticketParameter(std::string_view target)
{
    std::optional<std::string> ticket;
    forEachPair(queryOf(target),
                [&](const std::string &key, const std::string &value, std::string_view) {
                    if (!ticket && key == "ticket")
                        ticket = value;
                });
    return ticket;
}

std::string withoutTicketValue(std::string_view target)
{
    const auto question = target.find('?');
    if (question == std::string_view::npos)
        return std::string(target);
    std::string out(target.substr(0, question + 1));
    auto rest = target.substr(question + 1);
    const auto hash = rest.find('#');
    const auto fragment = hash == std::string_view::npos ? std::string_view{} : rest.substr(hash);
    rest = rest.substr(0, hash);
    bool first = true;
    while (true) {
        const auto amp = rest.find('&');
        const auto pair = rest.substr(0, amp);
        if (!first)
            out += '&';
        first = false;
        const auto equals = pair.find('=');
        const auto key = percentDecoded(pair.substr(0, equals));
        // A pair that would not be read as one is kept out as a whole: it might hide a ticket.
        if (!key || pair.find(';') != std::string_view::npos)
            out += "[removed]";
        else if (*key == "ticket")
            out += std::string(pair.substr(0, equals)) + "=";
        else
            out += pair;
        if (amp == std::string_view::npos)
            break;
        rest = rest.substr(amp + 1);
    }
    out += fragment;
    return out;
}

bool sameOrigin(const std::optional<std::string_view> &origin, std::string_view host)
{
    if (!origin)
        return true;
    const auto scheme = origin->find("://");
    if (scheme == std::string_view::npos)
        return false;
    auto authority = origin->substr(scheme + 3);
    authority = authority.substr(0, authority.find_first_of("/?#"));
    if (const auto at = authority.rfind('@'); at != std::string_view::npos)
        authority = authority.substr(at + 1);
    if (authority.empty() || authority.size() != host.size())
        return false;
    for (std::size_t i = 0; i < host.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(authority[i]))
            != std::tolower(static_cast<unsigned char>(host[i])))
            return false;
    }
    return true;
}

} // namespace tessaro::sessions
