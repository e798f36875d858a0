#include "requestdump.h"

#include "ticketquery.h"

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

std::string dumpRequest(const HttpRequest &request)
{
    std::string text = request.method + " " + sessions::withoutTicketValue(request.target);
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
