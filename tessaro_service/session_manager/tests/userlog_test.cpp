#include "userlog.h"

#include <boost/uuid/string_generator.hpp>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>

#include <sys/stat.h>
#include <unistd.h>

using namespace tessaro::sessions;
using namespace std::chrono;

namespace {

const auto user = boost::uuids::string_generator()("3F2A8C1E-5B6D-4E7F-8A9B-0C1D2E3F4A5B");

class UserLogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/tessaro-userlog.XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_dir = std::string(pattern) + "/";
        m_oldTz = std::getenv("TZ") ? std::getenv("TZ") : "";
        setenv("TZ", "UTC", 1);
        tzset();
    }
    void TearDown() override
    {
        std::system(("rm -rf '" + m_dir + "'").c_str());
        if (m_oldTz.empty())
            unsetenv("TZ");
        else
            setenv("TZ", m_oldTz.c_str(), 1);
        tzset();
    }

    static std::string read(const std::string &path)
    {
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    std::string m_dir;
    std::string m_oldTz;
};

// 2026-03-04 23:59:58 UTC
const system_clock::time_point lateEvening = system_clock::time_point(seconds(1772668798));

} // namespace

TEST_F(UserLogTest, NamesTheFileByFolderUserAndDay)
{
    EXPECT_EQ(UserLog::fileName("/var/log/t/", user, lateEvening),
              "/var/log/t/3f2a8c1e-5b6d-4e7f-8a9b-0c1d2e3f4a5b-2026-03-04");
    EXPECT_EQ(UserLog::fileName("", user, lateEvening + seconds(2)),
              "3f2a8c1e-5b6d-4e7f-8a9b-0c1d2e3f4a5b-2026-03-05");
    EXPECT_EQ(UserLog::fileName("logs", user, lateEvening),
              "logs3f2a8c1e-5b6d-4e7f-8a9b-0c1d2e3f4a5b-2026-03-04")
        << "the folder is a prefix, taken as given";
    EXPECT_EQ(LogFile::linePrefix(lateEvening), "2026/03/04 23:59:58 ");
}

TEST_F(UserLogTest, SharesOneAppendingFilePerUserAndDay)
{
    const std::string path = UserLog::fileName(m_dir, user, lateEvening);
    {
        std::ofstream(path) << "earlier line\n";
    }

    std::string error;
    auto first = UserLog::open(m_dir, user, error, lateEvening);
    auto second = UserLog::open(m_dir, user, error, lateEvening - hours(1));
    auto nextDay = UserLog::open(m_dir, user, error, lateEvening + seconds(2));
    ASSERT_TRUE(first && second && nextDay) << error;
    EXPECT_EQ(first, second);
    EXPECT_NE(first, nextDay);
    EXPECT_EQ(first->path(), path);

    EXPECT_TRUE(first->write("upgrading"));
    EXPECT_TRUE(second->write("REQUEST i_1 {x}\n"));
    const std::regex expected("earlier line\n"
                              "\\d{4}/\\d\\d/\\d\\d \\d\\d:\\d\\d:\\d\\d upgrading\n"
                              "\\d{4}/\\d\\d/\\d\\d \\d\\d:\\d\\d:\\d\\d REQUEST i_1 \\{x\\}\n");
    EXPECT_TRUE(std::regex_match(read(path), expected)) << read(path);

    // Once every connection has let it go, the next connection opens the file anew.
    first.reset();
    second.reset();
    auto reopened = UserLog::open(m_dir, user, error, lateEvening);
    ASSERT_TRUE(reopened);
    reopened->write("again");
    EXPECT_NE(read(path).find(" again\n"), std::string::npos);
}

TEST_F(UserLogTest, CreatesWithUmaskAndReportsFailures)
{
    const struct
    {
        mode_t umask;
        mode_t mode;
    } cases[] = {{022, 0644}, {0, 0666}, {077, 0600}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.umask);
        const mode_t previous = ::umask(c.umask);
        std::string error;
        const std::string path = m_dir + "process-" + std::to_string(c.umask) + ".log";
        auto log = LogFile::open(path, error);
        ::umask(previous);
        ASSERT_TRUE(log) << error;
        struct stat info
        {};
        ASSERT_EQ(::stat(path.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, c.mode);
    }

    std::string error;
    EXPECT_FALSE(UserLog::open(m_dir + "missing/", user, error, lateEvening));
    EXPECT_EQ(error, "open " + UserLog::fileName(m_dir + "missing/", user, lateEvening)
                         + ": No such file or directory");
    EXPECT_FALSE(LogFile::open("", error));
    EXPECT_EQ(error, "open : No such file or directory");
}
