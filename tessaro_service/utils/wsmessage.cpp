#include "wsmessage.h"

#include <boost/json.hpp>

#include <algorithm>
#include <cctype>

namespace json = boost::json;

namespace tessaro {

static bool sameKey(std::string_view key, std::string_view field)
{
    return key.size() == field.size()
        && std::equal(key.begin(), key.end(), field.begin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) == b;
           });
}

static std::string typeError(std::string_view field, std::string_view expected)
{
    return "cannot decode \"" + std::string(field) + "\": expected " + std::string(expected);
}

DecodedMessage decodeMessage(std::string_view frame)
{
    DecodedMessage decoded;
    json::error_code ec;
    json::value root = json::parse(frame, ec);
    if (ec) {
        decoded.error = "invalid JSON: " + ec.message();
        return decoded;
    }
    if (root.is_null()) {
        decoded.error = "the message is null";
        return decoded;
    }
    if (!root.is_object()) {
        decoded.error = "the message is not a JSON object";
        return decoded;
    }

    // Keys in document order, so a key given twice keeps its last value; a null leaves the field
    // as it was.
    std::optional<json::value> jsonData;
    for (const auto &member : root.as_object()) {
        const std::string_view key = member.key();
        const json::value &value = member.value();
        if (sameKey(key, "msg_id")) {
            if (value.is_string())
                decoded.message.msgId = std::string(value.as_string());
            else if (!value.is_null() && decoded.error.empty())
                decoded.error = typeError("msg_id", "a string");
        } else if (sameKey(key, "status")) {
            if (value.is_uint64())
                decoded.message.status = value.as_uint64();
            else if (value.is_int64() && value.as_int64() >= 0)
                decoded.message.status = static_cast<unsigned long long>(value.as_int64());
            else if (!value.is_null() && decoded.error.empty())
                decoded.error = typeError("status", "a non-negative whole number");
        } else if (sameKey(key, "auth")) {
            if (value.is_string())
                decoded.message.auth = std::string(value.as_string());
            else if (!value.is_null() && decoded.error.empty())
                decoded.error = typeError("auth", "a string");
        } else if (sameKey(key, "json_data")) {
            jsonData = value;
        }
    }

    if (jsonData) {
        decoded.message.jsonData = json::serialize(*jsonData);
        if (jsonData->is_string())
            decoded.requestText = std::string(jsonData->as_string());
    }
    return decoded;
}

std::string encodeMessage(const WSMessage &message)
{
    std::string text;
    text.reserve(message.jsonData.size() + message.msgId.size() + 64);
    text += "{\"msg_id\":";
    text += json::serialize(json::string_view(message.msgId));
    text += ",\"status\":";
    text += std::to_string(message.status);
    if (!message.auth.empty()) {
        text += ",\"auth\":";
        text += json::serialize(json::string_view(message.auth));
    }
    text += ",\"json_data\":";
    text += message.jsonData.empty() ? std::string_view("null") : message.jsonData;
    text += "}\n";
    return text;
}

std::string errorBody(std::string_view text)
{
    return "{\"errors\":[{\"message\":" + json::serialize(json::string_view(text)) + "}]}";
}

} // namespace tessaro
