#include "dotenv.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>

namespace tessaro {

static std::string trimmed(const std::string &text)
{
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

// Strips matching quotes; double-quoted values understand \n and escaped quotes. An unquoted value
// ends at " #", the start of a trailing comment.
static std::string unquoted(const std::string &raw)
{
    if (raw.size() >= 2 && raw.front() == '\'' && raw.back() == '\'')
        return raw.substr(1, raw.size() - 2);
    if (raw.size() >= 2 && raw.front() == '"' && raw.back() == '"') {
        std::string value;
        for (size_t i = 1; i + 1 < raw.size(); ++i) {
            if (raw[i] == '\\' && i + 2 < raw.size()) {
                const char next = raw[++i];
                value += next == 'n' ? '\n' : next;
            } else {
                value += raw[i];
            }
        }
        return value;
    }
    const auto comment = raw.find(" #");
    return trimmed(comment == std::string::npos ? raw : raw.substr(0, comment));
}

std::optional<std::string> loadDotEnv(const std::string &path)
{
    std::ifstream file(path);
    if (!file)
        return "open " + path + ": " + std::strerror(errno ? errno : ENOENT);

    std::string line;
    while (std::getline(file, line)) {
        line = trimmed(line);
        if (line.empty() || line.front() == '#')
            continue;
        if (line.rfind("export ", 0) == 0)
            line = trimmed(line.substr(7));
        const auto equals = line.find('=');
        if (equals == std::string::npos || equals == 0)
            continue;
        const std::string name = trimmed(line.substr(0, equals));
        const std::string value = unquoted(trimmed(line.substr(equals + 1)));
        ::setenv(name.c_str(), value.c_str(), 0);
    }
    return std::nullopt;
}

std::string environmentValue(const char *name)
{
    const char *value = std::getenv(name);
    return value ? value : std::string();
}

} // namespace tessaro
