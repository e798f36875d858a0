#include "graphqlerror.h"

namespace tessaro::graphql {

void appendJsonString(std::string &out, std::string_view text)
{
    static const char hex[] = "0123456789abcdef";
    out += '"';
    size_t chunk = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c != '"' && c != '\\')
            continue;
        out.append(text.data() + chunk, i - chunk);
        chunk = i + 1;
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        default:
            out += "\\u00";
            out += hex[c >> 4];
            out += hex[c & 0xF];
        }
    }
    out.append(text.data() + chunk, text.size() - chunk);
    out += '"';
}

void appendErrorsJson(std::string &out, const std::vector<GraphqlError> &errors)
{
    out += '[';
    for (size_t i = 0; i < errors.size(); ++i) {
        const GraphqlError &error = errors[i];
        if (i)
            out += ',';
        out += "{\"message\":";
        appendJsonString(out, error.message);
        out += ",\"locations\":";
        if (error.locations.empty()) {
            out += "null";
        } else {
            out += '[';
            for (size_t l = 0; l < error.locations.size(); ++l) {
                if (l)
                    out += ',';
                out += "{\"line\":";
                out += std::to_string(error.locations[l].line);
                out += ",\"column\":";
                out += std::to_string(error.locations[l].column);
                out += '}';
            }
            out += ']';
        }
        if (error.hasPath) {
            out += ",\"path\":[";
            for (size_t p = 0; p < error.path.size(); ++p) {
                if (p)
                    out += ',';
                if (const auto *name = std::get_if<std::string>(&error.path[p]))
                    appendJsonString(out, *name);
                else
                    out += std::to_string(std::get<int64_t>(error.path[p]));
            }
            out += ']';
        }
        out += '}';
    }
    out += ']';
}

} // namespace tessaro::graphql
