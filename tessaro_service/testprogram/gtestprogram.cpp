// The main of a GoogleTest program that several CTest tests share. Started as build/bin/<test>, a
// link to the program, or with <test> as its first argument, it runs the tests defined in <test>'s
// source files that pass the filter given as usual (--gtest_filter, GTEST_FILTER).

#include "gtestprogram.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <vector>

namespace tessaro::testing {

namespace {

bool matchesPattern(const char *pattern, const char *name)
{
    for (;; ++pattern, ++name) {
        if (*pattern == '*') {
            for (;; ++name) {
                if (matchesPattern(pattern + 1, name))
                    return true;
                if (!*name)
                    return false;
            }
        }
        if (!*pattern || !*name)
            return !*pattern && !*name;
        if (*pattern != '?' && *pattern != *name)
            return false;
    }
}

bool matchesAny(const std::string &patterns, const std::string &name)
{
    std::istringstream list(patterns);
    for (std::string pattern; std::getline(list, pattern, ':');) {
        if (matchesPattern(pattern.c_str(), name.c_str()))
            return true;
    }
    return false;
}

std::string baseName(const std::string &path)
{
    return path.substr(path.rfind('/') + 1);
}

} // namespace

bool passesFilter(const std::string &filter, const std::string &name)
{
    const std::size_t dash = filter.find('-');
    const std::string positive = filter.substr(0, dash);
    const std::string negative = dash == std::string::npos ? std::string()
                                                           : filter.substr(dash + 1);
    return matchesAny(positive.empty() ? "*" : positive, name) && !matchesAny(negative, name);
}

} // namespace tessaro::testing

int main(int argc, char **argv)
{
    using namespace tessaro::testing;
    const TestSources *test = tessaroTestSources;
    const auto select = [&](const std::string &name) {
        for (test = tessaroTestSources; test->test && name != test->test; ++test) {
        }
        return test->test != nullptr;
    };
    if (!select(baseName(argc > 0 ? argv[0] : "")) && argc > 1 && select(argv[1])) {
        argv[1] = argv[0];
        ++argv;
        --argc;
    }
    if (!test->test) {
        std::fprintf(stderr, "Usage: %s <test> [<argument>...], or started as <test>. Tests:\n",
                     argc > 0 ? argv[0] : "");
        for (const TestSources *each = tessaroTestSources; each->test; ++each)
            std::fprintf(stderr, "  %s\n", each->test);
        return 2;
    }

    ::testing::InitGoogleTest(&argc, argv);
    std::vector<std::string> files;
    std::istringstream list(test->files);
    for (std::string file; list >> file;)
        files.push_back(file);
    const std::string given = GTEST_FLAG_GET(filter);
    std::string selected;
    const ::testing::UnitTest &unit = *::testing::UnitTest::GetInstance();
    for (int i = 0; i < unit.total_test_suite_count(); ++i) {
        const ::testing::TestSuite &suite = *unit.GetTestSuite(i);
        for (int j = 0; j < suite.total_test_count(); ++j) {
            const ::testing::TestInfo &info = *suite.GetTestInfo(j);
            const std::string name = std::string(info.test_suite_name()) + "." + info.name();
            if (std::find(files.begin(), files.end(), baseName(info.file())) != files.end()
                && passesFilter(given, name))
                selected += (selected.empty() ? "" : ":") + name;
        }
    }
    // Nothing selected runs nothing, not everything.
    GTEST_FLAG_SET(filter, selected.empty() ? std::string("-*") : selected);
    return RUN_ALL_TESTS();
}
