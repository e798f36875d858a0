#include "graphqlerror.h"

#include "jsonwriter.h"

#include <cstdint>
#include <cstring>

namespace tessaro::graphql {

void appendJsonString(std::string &out, std::string_view text)
{
    JsonWriter writer(out);
    writer.string(text);
    writer.finish();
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
