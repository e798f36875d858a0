#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tessaro::sessions {

// The first value of the query parameter "ticket" of a request target ("/v1/tessaro?ticket=..."),
// decoded ("%xx" and "+"); empty when the target has no such parameter. Pairs that do not
// decode, or that hold a ";", are skipped.
std::optional<std::string> ticketParameter(std::string_view target);

// The target with the value of every "ticket" parameter left out ("ticket="), for logs.
std::string withoutTicketValue(std::string_view target);

// The check of the "Origin" header of a WebSocket upgrade: true when the request has no such
// header, or when it names the host and port of the "Host" header (letters in any case).
bool sameOrigin(const std::optional<std::string_view> &origin, std::string_view host);

} // namespace tessaro::sessions
