#pragma once

#include "database.h"
#include "databasesettings.h"

#include <boost/uuid/uuid.hpp>

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>

namespace tessaro::models {

// The project database of one connection. Opening brings the tables up to date, repairs known
// damage and re-creates the views; a SQLite file that needs none of it is not written, one that
// holds no project or is missing a table that its rows point into is refused untouched. Safe to
// use from several threads: Close can come from another thread while a request runs; a statement
// that then runs fails with "sql: database is closed".
class DBWrapper
{
public:
    static constexpr const char *StatusClose = "close";
    static constexpr const char *StatusOpen = "open";
    static constexpr const char *StatusFailure = "failure";
    // The error of opening a file that is there but holds no project.
    static constexpr const char *NotAProjectMessage = "The file is not a project.";

    // Empty name, nil UUID, status "close", the configured driver, empty access, no database.
    explicit DBWrapper(DatabaseSettings settings);
    ~DBWrapper();
    DBWrapper(const DBWrapper &) = delete;
    DBWrapper &operator=(const DBWrapper &) = delete;

    // `name` is the SQLite file path; `uuid` the project's UUID, which names the PostgreSQL
    // database. `file`, when given, is the SQLite file instead of `name` (the cloud names its
    // files by UUID); Name() still answers `name`. An open database is closed first. A text that
    // is no UUID names the PostgreSQL database as it is.
    Error Open(const std::string &name, const std::string &uuid,
               const std::optional<std::string> &file = std::nullopt);
    Error Open(const std::string &name, const boost::uuids::uuid &uuid,
               const std::optional<std::string> &file = std::nullopt);
    // Whether a SQLite database holds at least one of the project's tables.
    static bool holdsProject(Database &db);

    // Closes the open database. Without one, the handle is simply marked closed (after a failed
    // open it no longer reports "failure").
    Error Close();
    // The open database, or null when none is open.
    std::shared_ptr<Database> DB() const;

    std::string Name() const;
    boost::uuids::uuid UUID() const;
    std::string Status() const;
    std::string Driver() const;
    std::string Access() const;
    void setAccess(const std::string &access);

private:
    // What a SQLite file holds: the columns of each table, the names of its indexes and the
    // SQL of its views.
    struct FileSchema
    {
        std::map<std::string, std::set<std::string>> columns;
        std::set<std::string> indexes;
        std::map<std::string, std::string> views;

        bool isProject() const;
        bool hasColumn(const std::string &table, const std::string &column) const;
    };
    static FileSchema readFileSchema(Database &db);
    static Error damage(Database &db, const FileSchema &schema);
    static bool needsWriting(Database &db, const FileSchema &schema);
    static std::string viewSql(const std::string &name, const std::string &select);
    static bool sameView(const std::string &stored, const std::string &name,
                         const std::string &select);
    Error prepareFile(Database &db, bool existed);

    Error closeLocked();
    void upgradeSchema(Database &db);
    Error createViews(Database &db);
    Error createView(Database &db, const std::string &name, const std::string &select);
    Error openDatabase(const std::string &name, const std::string &databaseName,
                       const boost::uuids::uuid &uuid, const std::optional<std::string> &file);
    std::string connectionString(const std::string &databaseName) const;

    const DatabaseSettings m_settings;
    mutable std::mutex m_mutex;
    std::string m_name;
    boost::uuids::uuid m_uuid{};
    std::string m_status = StatusClose;
    std::string m_driver;
    std::string m_access;
    std::shared_ptr<Database> m_db;
};

std::shared_ptr<DBWrapper> NewDBWrapper(const DatabaseSettings &settings);

} // namespace tessaro::models
