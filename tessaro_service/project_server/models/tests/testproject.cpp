/*
 * Builds a throwaway project for a test and removes it afterwards. The constructor hands over to
 * prepare, which sets the paths, the UUID and the driver settings and, for PostgreSQL, creates a
 * database; m_ready turns true as the last step of success. open and connect then reach the same
 * project through those fields, one as a wrapper and one as a bare connection. Tests must check
 * ready() first, since a failed setup still yields an object.
 */
#include "testproject.h"

#include <boost/uuid/random_generator.hpp>
#include <boost/uuid/uuid_io.hpp>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <vector>

namespace tessaro::models::testing {

namespace {

// An unset variable and an empty one both give an empty string; the null from getenv must not
// reach the std::string constructor.
std::string env(const char *name)
{
    const char *value = std::getenv(name);
    return value ? value : "";
}

// Creating and dropping go through the postgres database, because PostgreSQL cannot drop the
// database a session is connected to.
std::string adminConnection()
{
    return "host='" + env("TESSARO_TEST_PG_HOST") + "' port='" + env("TESSARO_TEST_PG_PORT")
           + "' user='" + env("TESSARO_TEST_PG_USER") + "' dbname='postgres'";
}

} // namespace

std::string backendName(const ::testing::TestParamInfo<Backend> &info)
{
    return info.param == Backend::Sqlite ? "Sqlite" : "Postgres";
}

TestProject::TestProject(Backend backend)
    : m_backend(backend)
{
    prepare();
}

// A separate void function because GTEST_SKIP returns a void expression, which a constructor may
// not do. That return leaves just this function, so the test body still has to check ready().
void TestProject::prepare()
{
    char folder[] = "/tmp/tessaro-models-XXXXXX";
    if (!mkdtemp(folder)) {
        ADD_FAILURE() << "cannot make a temporary folder";
        return;
    }
    m_folder = folder;
    m_path = m_folder + "/project.tpj";
    m_uuid = boost::uuids::to_string(boost::uuids::random_generator()());
    if (m_backend == Backend::Sqlite) {
        m_settings.driver = "sqlite";
        m_ready = true;
        return;
    }
    if (env("TESSARO_TEST_PG_HOST").empty()) {
        if (env("TESSARO_TEST_PG_OPTIONAL") == "1")
            GTEST_SKIP() << "no test PostgreSQL server (TESSARO_TEST_PG_OPTIONAL=1)";
        ADD_FAILURE() << "PostgreSQL cases need a test server: run under scripts/with-postgres.sh "
                         "(or set TESSARO_TEST_PG_OPTIONAL=1 to skip them)";
        return;
    }
    m_settings.driver = "postgres";
    m_settings.host = env("TESSARO_TEST_PG_HOST");
    m_settings.port = env("TESSARO_TEST_PG_PORT");
    m_settings.user = env("TESSARO_TEST_PG_USER");
    m_settings.sslMode = "disable";
    try {
        auto admin = Database::openPostgres(adminConnection());
        // The quotes are required: a UUID contains hyphens and may start with a digit.
        admin->exec("create database \"" + m_uuid + "\"");
    } catch (const std::exception &e) {
        ADD_FAILURE() << "cannot create a test database: " << e.what();
        return;
    }
    m_ready = true;
}

TestProject::~TestProject()
{
    // m_ready keeps this from dropping a database that was not created. Exceptions are caught
    // because one leaving a destructor ends the program; with (force) closes sessions that are
    // still connected.
    if (m_backend == Backend::Postgres && m_ready) {
        try {
            auto admin = Database::openPostgres(adminConnection());
            admin->exec("drop database if exists \"" + m_uuid + "\" with (force)");
        } catch (const std::exception &e) {
            ADD_FAILURE() << "cannot drop the test database: " << e.what();
        }
    }
    if (!m_folder.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }
}

std::shared_ptr<DBWrapper> TestProject::open()
{
    auto wrapper = NewDBWrapper(m_settings);
    const Error error = wrapper->Open(m_path, m_uuid);
    // The message is built on failure alone, so *error is not read after a successful open.
    EXPECT_FALSE(error) << *error;
    return wrapper;
}

std::shared_ptr<Database> TestProject::connect()
{
    if (m_backend == Backend::Sqlite)
        return Database::openSqlite(m_path);
    return Database::openPostgres("host='" + m_settings.host + "' port='" + m_settings.port
                                  + "' user='" + m_settings.user + "' dbname='" + m_uuid + "'");
}

std::set<std::string> TestProject::objects(Database &db, const std::string &kind)
{
    // On PostgreSQL a kind other than view selects base tables; on SQLite the kind is matched as
    // it stands and the internal sqlite_ names are left out.
    std::set<std::string> names;
    const SqlResult result
        = db.isPostgres()
              ? db.query("select table_name from information_schema.tables "
                         "where table_schema = current_schema() and table_type = ?",
                         {kind == "view" ? "VIEW" : "BASE TABLE"})
              : db.query("select name from sqlite_master where type = ? and name not like 'sqlite_%'",
                         {kind});
    for (std::size_t row = 0; row < result.rowCount(); ++row)
        names.insert(result.value(row, 0).toText());
    return names;
}

std::vector<std::string> TestProject::columns(Database &db, const std::string &table)
{
    // SQLite reports a type as the table declaration wrote it, hence lower(); an unknown table
    // gives an empty list.
    std::vector<std::string> columns;
    const SqlResult result
        = db.isPostgres()
              ? db.query("select column_name, data_type from information_schema.columns "
                         "where table_schema = current_schema() and table_name = ? "
                         "order by ordinal_position",
                         {table})
              : db.query("select name, lower(type) from pragma_table_info(?)", {table});
    for (std::size_t row = 0; row < result.rowCount(); ++row)
        columns.push_back(result.value(row, 0).toText() + " " + result.value(row, 1).toText());
    return columns;
}

std::string text(const SqlValue &value)
{
    return value.isNull() ? "NULL" : value.toText();
}

} // namespace tessaro::models::testing
