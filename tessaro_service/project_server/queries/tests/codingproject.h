#pragma once

#include "testproject.h"
#include "userenv.h"

#include <boost/json/value.hpp>

#include <memory>
#include <string>

namespace tessaro::testing {

// A project opened through a connection's environment, with requests run against the service's
// schema in-process, as a connection runs them.
class CodingProject
{
public:
    explicit CodingProject(models::testing::Backend backend);
    ~CodingProject();

    bool ready() const { return m_ready; }
    // The whole result of one request ({"data": ..., "errors": ...}).
    boost::json::value run(const std::string &request);
    // The "data" entry of one field of a request that must not fail.
    boost::json::value field(const std::string &request, const std::string &name);

    models::Database &db() { return *m_env->db(); }
    UserEnv &userEnv() { return *m_env; }
    std::int64_t count(const std::string &table);
    // Reads the id counters from the tables again, after rows were stored directly.
    void rereadCounters();
    // A motif row (top level) with the given colour.
    void addMotif(std::int64_t id, const std::string &color, const std::string &author = "ann");
    // A coding row stored directly.
    void addCoding(std::int64_t id, std::int64_t motif, std::int64_t source, std::int64_t question,
                   std::int64_t start, std::int64_t length, const std::string &author = "ann");

private:
    models::testing::TestProject m_project;
    std::unique_ptr<UserEnv> m_env;
    bool m_ready = false;
};

} // namespace tessaro::testing
