#pragma once

#include "testproject.h"
#include "userenv.h"

#include <boost/json.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tessaro::testing {

using models::testing::Backend;
using models::testing::backendName;

// One connection of the local service, run in-process: a UserEnv with a freshly opened empty
// project on one backend, requests run against the service's schema as a connection runs them,
// and helpers that write rows straight into the project's tables.
class ServiceProject
{
public:
    // How the project is opened: through the environment directly, or by a "dbOpen" request.
    enum class Opening { Connect, Request };

    explicit ServiceProject(Backend backend, Opening opening = Opening::Connect);
    ~ServiceProject();

    // False when the backend is not available or the project did not open (failure or skip
    // already recorded).
    bool ready() const { return m_ready; }
    models::Database &db() { return *m_env->db(); }
    UserEnv &userEnv() { return *m_env; }
    const models::testing::TestProject &project() const { return *m_project; }

    // The whole result of one request ("data" and, when there are any, "errors").
    boost::json::value run(const std::string &request, const std::string &variables = {});
    // The "data" of a request that must succeed without errors.
    boost::json::value data(const std::string &request, const std::string &variables = {});
    // The "data" entry of one field of a request that must not fail.
    boost::json::value field(const std::string &request, const std::string &name);
    // The one error message of a request that must fail with exactly one error.
    std::string error(const std::string &request);

    std::int64_t count(const std::string &table);
    // Reads the id counters from the tables again, after rows were stored directly.
    void rereadCounters();

    // Rows stored directly. A motif named "Motif <id>" with a colour taken from its id.
    void motif(std::int64_t id, std::int64_t parent = -1, const std::string &author = "ann",
               const std::string &timestamp = "2019-01-01T12:00:00Z");
    // A top-level motif titled "m" with the given colour, stamped now.
    void addMotif(std::int64_t id, const std::string &color, const std::string &author = "ann");
    // A coding; a missing author stores NULL.
    void coding(std::int64_t id, std::int64_t motif, std::int64_t source, std::int64_t question,
                std::int64_t start, std::int64_t length,
                const std::optional<std::string> &author = std::string("ann"),
                const std::string &timestamp = "2019-01-01T12:00:00Z");
    // A coding stamped now.
    void addCoding(std::int64_t id, std::int64_t motif, std::int64_t source, std::int64_t question,
                   std::int64_t start, std::int64_t length, const std::string &author = "ann");
    void source(std::int64_t id, const std::string &title);
    void question(std::int64_t id, const std::string &text, int order);
    void answer(std::int64_t id, std::int64_t source, std::int64_t question,
                const std::string &text);
    void group(std::int64_t link, std::int64_t group, std::int64_t motif);
    void metadataKey(std::int64_t id, const std::string &key);
    void metadataValue(std::int64_t id, std::int64_t key, const std::string &value);
    void metadata(std::int64_t id, std::int64_t source, std::int64_t key, std::int64_t value);

private:
    void insertMotif(std::int64_t id, std::int64_t parent, const std::string &author,
                     const std::string &color, const std::string &title,
                     const models::SqlValue &timestamp);
    void insertCoding(std::int64_t id, std::int64_t motif, std::int64_t source,
                      std::int64_t question, std::int64_t start, std::int64_t length,
                      const models::SqlValue &author, const models::SqlValue &timestamp);

    std::unique_ptr<models::testing::TestProject> m_project;
    std::unique_ptr<UserEnv> m_env;
    bool m_ready = false;
};

// A GraphQL string literal for any text.
std::string quoted(const std::string &text);
// GraphQL arguments ("a: 1, b: \"x\"") from the members of a JSON object.
std::string graphqlArguments(const boost::json::object &values);
// The integer member of a JSON object.
std::int64_t integerAt(const boost::json::value &object, const char *member);
// Sorted integers of one member of each object of a JSON list.
std::vector<std::int64_t> integers(const boost::json::value &list, const char *member);

} // namespace tessaro::testing

// Ends the test when the project is not ready (failure or skip already recorded).
#define TESSARO_REQUIRE_SERVICE_PROJECT(project) \
    do { \
        if (!(project).ready()) \
            return; \
    } while (false)
