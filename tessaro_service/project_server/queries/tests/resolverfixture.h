#pragma once

#include "testproject.h"
#include "userenv.h"

#include <boost/json.hpp>
#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace tessaro::testing {

using models::testing::Backend;

// One connection of the local service, run in-process: a UserEnv with a freshly opened empty
// project on one backend, and the service schema to execute requests against.
class ResolverFixture : public ::testing::TestWithParam<Backend>
{
protected:
    void SetUp() override;
    void TearDown() override;

    // The whole result of one request ("data" and, when there are any, "errors").
    boost::json::value run(const std::string &request, const std::string &variables = {});
    // The "data" of a request that must succeed without errors.
    boost::json::value data(const std::string &request, const std::string &variables = {});
    // The one error message of a request that must fail with exactly one error.
    std::string error(const std::string &request);

    UserEnv &userEnv() { return *m_env; }
    models::Database &db() { return *m_env->db(); }

    std::unique_ptr<models::testing::TestProject> m_project;
    std::unique_ptr<UserEnv> m_env;
};

// A GraphQL string literal for any text.
std::string quoted(const std::string &text);
// GraphQL arguments ("a: 1, b: \"x\"") from the members of a JSON object.
std::string graphqlArguments(const boost::json::object &values);

} // namespace tessaro::testing

// Stops the test when its backend is not available (failure or skip already recorded).
#define TESSARO_REQUIRE_FIXTURE()                                                                  \
    do {                                                                                           \
        if (!m_env)                                                                                \
            return;                                                                                \
    } while (false)
