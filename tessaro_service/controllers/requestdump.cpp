#include "requestdump.h"

#include <algorithm>
#include <cctype>

namespace tessaro {

static bool isCredentialHeader(const std::string &name)
{
    std::string lowered = name;
    std::transform(lowered.begin(), lowered.end(), lowered.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lowered == "authorization";
}

// The query with the value of every "ticket" parameter left out.
static std::string queryWithoutTicket(const std::string &query)
{
    std::string result;
    size_t start = 0;
    while (start <= query.size()) {
        const size_t end = std::min(query.find('&', start), query.size());
        std::string pair = query.substr(start, end - start);
        const size_t equals = pair.find('=');
        if (pair.substr(0, equals) == "ticket" && equals != std::string::npos)
            pair = "ticket=";
        if (!result.empty() || start > 0)
            result += '&';
        result += pair;
        start = end + 1;
    }
    return result;
}

std::string dumpRequest(const HttpRequest &request)
{
    std::string text = request.method + " " + request.path;
    if (!request.query.empty())
        text += "?" + queryWithoutTicket(request.query);
    text += " HTTP/1.1\r\n";
    for (const auto &[name, value] : request.headers) {
        if (!isCredentialHeader(name))
            text += name + ": " + value + "\r\n";
    }
    text += "\r\n";
    text += request.body;
    return text;
}

} // namespace tessaro
