#pragma once

#include "httpmessage.h"

#include <map>
#include <string>
#include <string_view>

namespace tessaro {

// Keys with their values as JSON text; std::map keeps the keys in alphabetical order.
using JsonFields = std::map<std::string, std::string>;

std::string jsonString(std::string_view text);
inline std::string jsonBool(bool value)
{
    return value ? "true" : "false";
}

// Answers with the fields as one JSON object and a line end: status 200, "application/json".
void respond(HttpResponse &response, const JsonFields &fields);

} // namespace tessaro
