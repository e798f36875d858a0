#pragma once

#include "httpmessage.h"

#include <string>

namespace tessaro {

// The request in its HTTP/1.1 form (request line, headers, blank line, body) without its
// credentials: no "Authorization" header and no value of the "ticket" query parameter.
std::string dumpRequest(const HttpRequest &request);

} // namespace tessaro
