#pragma once

#include <string>

namespace tessaro::testing {

// One of the tests in a shared GoogleTest program: its name and the base names of its source
// files, separated by spaces. The build writes the program's list (tessaroTestSources), ended by
// an entry without a name.
struct TestSources
{
    const char *test;
    const char *files;
};

// Whether a test's full name ("Suite.Name") passes a filter in GoogleTest's syntax:
// "<positive patterns>[-<negative patterns>]", patterns separated by ':', '*' and '?' wildcards.
bool passesFilter(const std::string &filter, const std::string &name);

} // namespace tessaro::testing

extern const tessaro::testing::TestSources tessaroTestSources[];
