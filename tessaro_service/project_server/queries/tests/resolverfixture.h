#pragma once

#include "serviceproject.h"

#include <boost/json.hpp>
#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace tessaro::testing {

// A test suite over both backends whose every test gets a freshly opened empty project (opened
// by a "dbOpen" request, as a client opens it).
class ResolverFixture : public ::testing::TestWithParam<Backend>
{
protected:
    void SetUp() override;
    void TearDown() override;

    boost::json::value run(const std::string &request, const std::string &variables = {})
    {
        return m_project->run(request, variables);
    }
    boost::json::value data(const std::string &request, const std::string &variables = {})
    {
        return m_project->data(request, variables);
    }
    std::string error(const std::string &request) { return m_project->error(request); }

    UserEnv &userEnv() { return m_project->userEnv(); }
    models::Database &db() { return m_project->db(); }

    std::unique_ptr<ServiceProject> m_project;
};

} // namespace tessaro::testing

// Stops the test when its backend is not available (failure or skip already recorded).
#define TESSARO_REQUIRE_FIXTURE() \
    do { \
        if (!m_project || !m_project->ready()) \
            return; \
    } while (false)
