#include "dotenv.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace tessaro {
namespace {

TEST(DotEnvTest, LoadsValuesWithoutOverridingTheEnvironment)
{
    const auto path = std::filesystem::temp_directory_path() / "tessaro-dotenv-test.env";
    {
        std::ofstream file(path);
        file << "# a comment\n"
                "DOTENV_PLAIN=plain value\n"
                "export DOTENV_EXPORTED=yes\n"
                "DOTENV_QUOTED=\"a # not a comment\"\n"
                "DOTENV_SINGLE='x=y'\n"
                "DOTENV_TRAILING=value # comment\n"
                "DOTENV_SET=from file\n"
                "not a variable line\n";
    }
    ::setenv("DOTENV_SET", "from environment", 1);

    EXPECT_FALSE(loadDotEnv(path.string()).has_value());
    EXPECT_EQ(environmentValue("DOTENV_PLAIN"), "plain value");
    EXPECT_EQ(environmentValue("DOTENV_EXPORTED"), "yes");
    EXPECT_EQ(environmentValue("DOTENV_QUOTED"), "a # not a comment");
    EXPECT_EQ(environmentValue("DOTENV_SINGLE"), "x=y");
    EXPECT_EQ(environmentValue("DOTENV_TRAILING"), "value");
    EXPECT_EQ(environmentValue("DOTENV_SET"), "from environment");
    std::filesystem::remove(path);
}

TEST(DotEnvTest, MissingFileReportsAnError)
{
    const auto error = loadDotEnv("/nonexistent/.env");
    ASSERT_TRUE(error.has_value());
    EXPECT_NE(error->find("No such file"), std::string::npos) << *error;
}

} // namespace
} // namespace tessaro
