#include "testprogram.h"

#include <cstdio>
#include <map>
#include <string>

namespace {

std::map<std::string, TestProgram::Main> &tests()
{
    static std::map<std::string, TestProgram::Main> registered;
    return registered;
}

} // namespace

bool TestProgram::add(const char *name, Main main)
{
    return tests().emplace(name, main).second;
}

int main(int argc, char *argv[])
{
    const std::string program = argc > 0 ? argv[0] : "";
    const std::size_t slash = program.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string()
                                                          : program.substr(0, slash + 1);
    auto test = tests().find(program.substr(folder.size()));
    static std::string startedAs;
    if (test == tests().end() && argc > 1 && (test = tests().find(argv[1])) != tests().end()) {
        // "<program> <test> <arguments>": the test runs as if started as <test>, so that its
        // application name (and with it the place of its settings) is its own.
        startedAs = folder + argv[1];
        argv[1] = startedAs.data();
        ++argv;
        --argc;
    }
    if (test == tests().end()) {
        std::fprintf(stderr, "Usage: %s <test> [<argument>...], or started as <test>. Tests:\n",
                     program.c_str());
        for (const auto &[name, main] : tests())
            std::fprintf(stderr, "  %s\n", name.c_str());
        return 2;
    }
    return test->second(argc, argv);
}
