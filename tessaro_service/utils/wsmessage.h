#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tessaro {

// The envelope of every WebSocket frame: {"msg_id", "status", "auth", "json_data"}.
struct WSMessage
{
    std::string msgId;
    unsigned long long status = 0;
    std::string auth;
    // "json_data" as JSON text, written as it stands; empty means null.
    std::string jsonData;
};

// What reading a frame as an envelope gave. A field of the wrong type spoils the envelope
// (error is set) but the fields that could be read, "msg_id" among them, are kept.
struct DecodedMessage
{
    WSMessage message;
    // The GraphQL text when "json_data" is a JSON string.
    std::optional<std::string> requestText;
    std::string error;

    bool ok() const { return error.empty(); }
};

DecodedMessage decodeMessage(std::string_view frame);

// The envelope as one line of JSON (keys in fixed order, "auth" only when set, a line end).
std::string encodeMessage(const WSMessage &message);

// {"errors":[{"message":<text>}]}: the body of every error envelope.
std::string errorBody(std::string_view text);

inline constexpr std::string_view unmarshalError = "Unable to unmarshal message";

} // namespace tessaro
