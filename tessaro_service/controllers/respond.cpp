#include "respond.h"

#include <boost/json/serialize.hpp>
#include <boost/json/string_view.hpp>

namespace tessaro {

std::string jsonString(std::string_view text)
{
    return boost::json::serialize(boost::json::string_view(text));
}

void respond(HttpResponse &response, const JsonFields &fields)
{
    std::string body = "{";
    for (const auto &[key, value] : fields) {
        if (body.size() > 1)
            body += ',';
        body += jsonString(key);
        body += ':';
        body += value;
    }
    body += "}\n";
    response.setHeader("Content-Type", "application/json");
    response.body = std::move(body);
}

} // namespace tessaro
