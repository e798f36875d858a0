#pragma once

#include "testproject.h"
#include "userenv.h"

#include <boost/json.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace tessaro::testing {

using models::testing::Backend;

// A project opened by a local connection's environment, as "dbOpen" leaves it, with helpers
// that write rows straight into its tables and run requests against the service's schema.
class StatsTestProject
{
public:
    explicit StatsTestProject(Backend backend);
    ~StatsTestProject();

    // False when the backend is not available (failure or skip already recorded).
    bool ready() const { return m_ready; }
    models::Database &db() { return *m_env->db(); }
    UserEnv &env() { return *m_env; }

    // The whole result object of a request.
    boost::json::value run(const std::string &request);
    // The "data" member of a request's result, after checking that it has no errors.
    boost::json::value data(const std::string &request);

    void motif(std::int64_t id, std::int64_t parent = -1, const std::string &author = "ann",
               const std::string &timestamp = "2019-01-01T12:00:00Z");
    // A coding; a missing author stores NULL.
    void coding(std::int64_t id, std::int64_t motif, std::int64_t source, std::int64_t question,
                std::int64_t start, std::int64_t length,
                const std::optional<std::string> &author = std::string("ann"),
                const std::string &timestamp = "2019-01-01T12:00:00Z");
    void source(std::int64_t id, const std::string &title);
    void question(std::int64_t id, const std::string &text, int order);
    void answer(std::int64_t id, std::int64_t source, std::int64_t question,
                const std::string &text);
    void group(std::int64_t link, std::int64_t group, std::int64_t motif);
    void metadataKey(std::int64_t id, const std::string &key);
    void metadataValue(std::int64_t id, std::int64_t key, const std::string &value);
    void metadata(std::int64_t id, std::int64_t source, std::int64_t key, std::int64_t value);

private:
    std::unique_ptr<models::testing::TestProject> m_project;
    std::unique_ptr<UserEnv> m_env;
    bool m_ready = false;
};

// The integer member of a JSON object.
std::int64_t integerAt(const boost::json::value &object, const char *member);
// Sorted integers of one member of each object of a JSON list.
std::vector<std::int64_t> integers(const boost::json::value &list, const char *member);

} // namespace tessaro::testing

#define TESSARO_REQUIRE_STATS_PROJECT(project)                                                    \
    do {                                                                                          \
        if (!(project).ready())                                                                   \
            return;                                                                               \
    } while (false)
