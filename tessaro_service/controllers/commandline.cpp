#include "commandline.h"

#include <string_view>

namespace tessaro {

static std::string usage(const char *program)
{
    return std::string("Usage of ") + program + ":\n" + "  -local\n"
           + "    \tUse this flag to indicate the local use of the server\n";
}

static std::optional<bool> parseBool(std::string_view text)
{
    for (std::string_view yes : {"1", "t", "T", "TRUE", "true", "True"}) {
        if (text == yes)
            return true;
    }
    for (std::string_view no : {"0", "f", "F", "FALSE", "false", "False"}) {
        if (text == no)
            return false;
    }
    return std::nullopt;
}

std::optional<int> parseCommandLine(int argc, const char *const argv[], CommandLine &commandLine,
                                    std::string &errorOutput)
{
    const char *program = argc > 0 ? argv[0] : "tessaro-service";
    auto fail = [&](const std::string &error) {
        if (!error.empty())
            errorOutput += error + "\n";
        errorOutput += usage(program);
        return std::optional<int>(2);
    };

    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        // The first argument that is not a flag ends the flags; "--" ends them too.
        if (argument.size() < 2 || argument[0] != '-')
            break;
        size_t dashes = argument[1] == '-' ? 2 : 1;
        if (dashes == 2 && argument.size() == 2)
            break;
        std::string_view name = argument.substr(dashes);
        if (name.empty() || name[0] == '-' || name[0] == '=')
            return fail("bad flag syntax: " + std::string(argument));

        std::optional<std::string_view> value;
        if (const auto equals = name.find('='); equals != std::string_view::npos) {
            value = name.substr(equals + 1);
            name = name.substr(0, equals);
        }
        if (name == "h" || name == "help")
            return fail({});
        if (name != "local")
            return fail("flag provided but not defined: -" + std::string(name));
        if (!value) {
            commandLine.local = true;
            continue;
        }
        const auto parsed = parseBool(*value);
        if (!parsed)
            return fail("invalid boolean value \"" + std::string(*value)
                        + "\" for -local: parse error");
        commandLine.local = *parsed;
    }
    return std::nullopt;
}

} // namespace tessaro
