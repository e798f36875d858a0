#pragma once

#include "database.h"
#include "databasesettings.h"
#include "dbwrapper.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace tessaro::models::testing {

enum class Backend { Sqlite, Postgres };

std::string backendName(const ::testing::TestParamInfo<Backend> &info);

// A fresh, empty project on one backend: a path in a temporary folder for SQLite, or a new
// database named by a random UUID on the test PostgreSQL server (TESSARO_TEST_PG_HOST, _PORT,
// _USER, as exported by scripts/with-postgres.sh). Without that server the PostgreSQL cases fail,
// unless TESSARO_TEST_PG_OPTIONAL=1 is set, which skips them with a message.
class TestProject
{
public:
    explicit TestProject(Backend backend);
    ~TestProject();

    // False (after recording a failure or a skip) when the backend is not available.
    bool ready() const { return m_ready; }

    Backend backend() const { return m_backend; }
    const DatabaseSettings &settings() const { return m_settings; }
    const std::string &path() const { return m_path; }
    const std::string &uuid() const { return m_uuid; }
    const std::string &folder() const { return m_folder; }

    // A wrapper opened on this project (the open is expected to succeed).
    std::shared_ptr<DBWrapper> open();
    // A plain connection to this project, without schema check, repairs or views: for building
    // fixtures as older versions left them.
    std::shared_ptr<Database> connect();

    // Names of the tables ("table") or views ("view") of a database.
    static std::set<std::string> objects(Database &db, const std::string &kind);
    // "name type" of each column of a table, in column order.
    static std::vector<std::string> columns(Database &db, const std::string &table);

private:
    void prepare();

    Backend m_backend;
    bool m_ready = false;
    DatabaseSettings m_settings;
    std::string m_folder;
    std::string m_path;
    std::string m_uuid;
};

// Ends the test when the project's backend is not available (failure or skip already recorded).
#define TESSARO_REQUIRE_PROJECT(project) \
    do { \
        if (!(project).ready()) \
            return; \
    } while (false)

// Text of a SQL value for comparisons in tests ("NULL" for NULL).
std::string text(const SqlValue &value);

} // namespace tessaro::models::testing
