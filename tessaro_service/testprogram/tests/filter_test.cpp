#include "gtestprogram.h"

#include <gtest/gtest.h>

// The filters that the shared programs apply on top of their own choice of tests.
TEST(TestProgramFilter, FollowsGoogleTestSyntax)
{
    const struct
    {
        const char *filter;
        const char *name;
        bool passes;
    } cases[] = {
        {"", "Suite.Test", true},
        {"*", "Suite.Test", true},
        {"Suite.*", "Suite.Test", true},
        {"Suite.*", "SuiteTwo.Test", false},
        {"*.Large*", "Bounds.LargeFrames", true},
        {"*.Large*", "Bounds.SmallFrames", false},
        {"-*.Large*", "Bounds.LargeFrames", false},
        {"-*.Large*", "Bounds.SmallFrames", true},
        {"A.*:B.*", "B.Test", true},
        {"A.*:B.*-B.Slow", "B.Slow", false},
        {"A.*:B.*-B.Slow", "B.Fast", true},
        {"Suite.Tes?", "Suite.Test", true},
        {"Suite.Tes?", "Suite.Tests", false},
        {"Prefix/Suite.Name/*", "Prefix/Suite.Name/3", true},
        {"-*", "Suite.Test", false},
    };
    for (const auto &each : cases) {
        SCOPED_TRACE(std::string(each.filter) + " on " + each.name);
        EXPECT_EQ(tessaro::testing::passesFilter(each.filter, each.name), each.passes);
    }
}
