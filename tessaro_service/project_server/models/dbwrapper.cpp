#include "dbwrapper.h"

#include "console.h"
#include "databaseerror.h"
#include "projectschema.h"
#include "transaction.h"
#include "uuidtext.h"

#include <map>
#include <set>

namespace tessaro::models {

namespace {

// A value in the quoted form of the keyword/value syntax, so that it cannot add or change
// another parameter.
std::string quotedValue(const std::string &value)
{
    std::string out = "'";
    for (const char c : value) {
        if (c == '\'' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + "'";
}

} // namespace

DBWrapper::DBWrapper(DatabaseSettings settings)
    : m_settings(std::move(settings))
    , m_driver(m_settings.driver)
{
}

DBWrapper::~DBWrapper()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    closeLocked();
}

std::shared_ptr<DBWrapper> NewDBWrapper(const DatabaseSettings &settings)
{
    return std::make_shared<DBWrapper>(settings);
}

std::string DBWrapper::connectionString(const std::string &dbname) const
{
    return "host=" + quotedValue(m_settings.host) + " port=" + quotedValue(m_settings.port)
           + " user=" + quotedValue(m_settings.user)
           + " password=" + quotedValue(m_settings.password) + " dbname=" + quotedValue(dbname)
           + " sslmode=" + quotedValue(m_settings.sslMode)
           + (m_settings.statementTimeout.count() > 0
                  ? " options="
                        + quotedValue("-c statement_timeout="
                                      + std::to_string(m_settings.statementTimeout.count()))
                  : std::string());
}

Error DBWrapper::Open(const std::string &name, const std::string &uuid,
                      const std::optional<std::string> &file)
{
    if (const auto parsed = parseUuid(uuid))
        return Open(name, *parsed, file);
    return openDatabase(name, uuid, boost::uuids::uuid{}, file);
}

Error DBWrapper::Open(const std::string &name, const boost::uuids::uuid &uuid,
                      const std::optional<std::string> &file)
{
    return openDatabase(name, uuidText(uuid), uuid, file);
}

Error DBWrapper::openDatabase(const std::string &name, const std::string &databaseName,
                              const boost::uuids::uuid &uuid,
                              const std::optional<std::string> &file)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_db)
        closeLocked();
    if (m_driver != "postgres" && m_driver != "sqlite3")
        m_driver = m_settings.driver;
    const bool postgres = DatabaseSettings::isPostgres(m_driver);

    std::shared_ptr<Database> db;
    try {
        // Without a name the PostgreSQL library would pick a default database that belongs to
        // no project.
        if (postgres && databaseName.empty())
            throw DatabaseError("no project database named");
        db = postgres ? Database::openPostgres(connectionString(databaseName))
                      : Database::openSqlite(file.value_or(name));
    } catch (const DatabaseError &e) {
        m_status = StatusFailure;
        console::printLine(e.what());
        return std::string(e.what());
    }

    m_name = name;
    m_uuid = postgres ? uuid : boost::uuids::uuid{};
    m_status = StatusOpen;
    m_db = db;

    upgradeSchema(*db);
    std::vector<std::string> statements = ProjectSchema::repairStatements();
    const auto &indexes = ProjectSchema::indexStatements();
    statements.insert(statements.end(), indexes.begin(), indexes.end());
    for (const auto &statement : statements) {
        try {
            db->exec(statement);
        } catch (const DatabaseError &e) {
            closeLocked();
            return std::string(e.what());
        }
    }
    if (Error error = createViews(*db)) {
        closeLocked();
        return error;
    }
    return std::nullopt;
}

void DBWrapper::upgradeSchema(Database &db)
{
    std::map<std::string, std::set<std::string>> existing;
    try {
        const SqlResult result = db.query(ProjectSchema::existingColumnsSql(db.driver()));
        for (std::size_t row = 0; row < result.rowCount(); ++row)
            existing[result.value(row, 0).toText()].insert(result.value(row, 1).toText());
    } catch (const DatabaseError &) {
        // Nothing known: every table is attempted, and those that exist fail harmlessly.
    }
    // Failures here are not reported: a table that could not be made fails a later step.
    for (const auto &table : ProjectSchema::tables()) {
        const auto found = existing.find(table.name);
        if (found == existing.end()) {
            try {
                db.exec(ProjectSchema::createTableSql(table, db.driver()));
            } catch (const DatabaseError &) {
            }
            continue;
        }
        for (const auto &column : table.columns) {
            if (found->second.count(column.name))
                continue;
            try {
                db.exec(ProjectSchema::addColumnSql(table, column, db.driver()));
            } catch (const DatabaseError &) {
            }
        }
    }
}

Error DBWrapper::createViews(Database &db)
{
    for (const auto &view : ProjectSchema::views()) {
        if (Error error = createView(db, view.name, view.select))
            return error;
    }
    return std::nullopt;
}

Error DBWrapper::createView(Database &db, const std::string &name, const std::string &select)
{
    try {
        Transaction transaction(db);
        if (db.isPostgres()) {
            db.exec("create or replace view " + name + " as " + select);
        } else {
            db.exec("drop view if exists " + name);
            db.exec("create view " + name + " as " + select);
        }
        transaction.commit();
    } catch (const DatabaseError &e) {
        return std::string(e.what()); // an unfinished transaction rolls back on the way out
    }
    return std::nullopt;
}

Error DBWrapper::Close()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_db)
        m_status = StatusClose;
    return closeLocked();
}

Error DBWrapper::closeLocked()
{
    if (!m_db)
        return std::nullopt;
    try {
        m_db->close();
    } catch (const DatabaseError &e) {
        m_status = StatusFailure;
        return std::string(e.what());
    }
    m_uuid = boost::uuids::uuid{};
    m_status = StatusClose;
    m_name.clear();
    m_db.reset();
    return std::nullopt;
}

std::shared_ptr<Database> DBWrapper::DB() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_db;
}

std::string DBWrapper::Name() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_name;
}

boost::uuids::uuid DBWrapper::UUID() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_uuid;
}

std::string DBWrapper::Status() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_status;
}

std::string DBWrapper::Driver() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_driver;
}

std::string DBWrapper::Access() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_access;
}

void DBWrapper::setAccess(const std::string &access)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_access = access;
}

} // namespace tessaro::models
