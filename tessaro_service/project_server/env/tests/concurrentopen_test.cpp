#include "testproject.h"
#include "userenv.h"

#include <gtest/gtest.h>

#include <boost/uuid/random_generator.hpp>

#include <thread>

namespace tessaro {
namespace {

using models::testing::Backend;
using models::testing::TestProject;

class ConcurrentOpenTest : public ::testing::TestWithParam<Backend>
{};

// Many connections opening one new project at once: each open brings the schema up to date and
// re-creates the views, and none of them may fail because another is doing the same.
TEST_P(ConcurrentOpenTest, EveryConnectionOpensTheSameNewProject)
{
    TestProject project(GetParam());
    TESSARO_REQUIRE_PROJECT(project);

    constexpr int connectionCount = 24;
    std::vector<std::unique_ptr<UserEnv>> connections;
    for (int i = 0; i < connectionCount; ++i) {
        connections.push_back(std::make_unique<UserEnv>(boost::uuids::random_generator()(), nullptr,
                                                        nullptr, true, project.settings()));
    }
    std::vector<std::optional<std::string>> errors(connectionCount);
    std::vector<std::thread> threads;
    for (int i = 0; i < connectionCount; ++i) {
        threads.emplace_back(
            [&, i] { errors[i] = connections[i]->connect(project.path(), project.uuid()); });
    }
    for (auto &thread : threads)
        thread.join();

    for (int i = 0; i < connectionCount; ++i) {
        EXPECT_FALSE(errors[i].has_value()) << "connection " << i << ": " << *errors[i];
        EXPECT_EQ(connections[i]->dbw().Status(), "open");
    }
    // They share one write lock.
    EXPECT_EQ(connections.front()->projectLock(), connections.back()->projectLock());
    for (auto &connection : connections)
        connection->disconnect();
}

INSTANTIATE_TEST_SUITE_P(Backends, ConcurrentOpenTest,
                         ::testing::Values(Backend::Sqlite, Backend::Postgres),
                         models::testing::backendName);

} // namespace
} // namespace tessaro
