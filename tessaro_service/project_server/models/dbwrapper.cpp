#include "dbwrapper.h"

#include "console.h"
#include "databaseerror.h"
#include "projectschema.h"
#include "transaction.h"
#include "uuidtext.h"

#include <cctype>
#include <filesystem>
#include <map>
#include <memory>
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

// The lock under which this service opens and prepares one SQLite file. Opening creates a missing
// file at once, empty; until its opener has written the project into it, another opener would
// find an empty file that it did not make and refuse it as a foreign one.
std::mutex &fileOpenLock(const std::string &path)
{
    static std::mutex registryLock;
    static std::map<std::string, std::unique_ptr<std::mutex>> locks;
    std::error_code ignored;
    std::string key = std::filesystem::absolute(path, ignored).lexically_normal().string();
    if (key.empty())
        key = path;
    std::lock_guard<std::mutex> guard(registryLock);
    std::unique_ptr<std::mutex> &lock = locks[key];
    if (!lock)
        lock = std::make_unique<std::mutex>();
    return *lock;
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
    bool existed = false;
    std::unique_lock<std::mutex> fileLock;
    if (!postgres)
        fileLock = std::unique_lock<std::mutex>(fileOpenLock(file.value_or(name)));
    try {
        // Without a name the PostgreSQL library would pick a default database that belongs to
        // no project.
        if (postgres && databaseName.empty())
            throw DatabaseError("no project database named");
        if (!postgres) {
            const std::string path = file.value_or(name);
            std::error_code ignored;
            existed = !path.empty() && std::filesystem::exists(path, ignored);
        }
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

    if (!postgres) {
        if (Error error = prepareFile(*db, existed)) {
            closeLocked();
            return error;
        }
        return std::nullopt;
    }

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

DBWrapper::FileSchema DBWrapper::readFileSchema(Database &db)
{
    FileSchema schema;
    const SqlResult columns = db.query(ProjectSchema::existingColumnsSql(db.driver()));
    for (std::size_t row = 0; row < columns.rowCount(); ++row)
        schema.columns[columns.value(row, 0).toText()].insert(columns.value(row, 1).toText());
    const SqlResult objects = db.query(
        "select type, name, sql from sqlite_master where type in ('index', 'view')");
    for (std::size_t row = 0; row < objects.rowCount(); ++row) {
        const std::string name = objects.value(row, 1).toText();
        if (objects.value(row, 0).toText() == "index")
            schema.indexes.insert(name);
        else
            schema.views[name] = objects.value(row, 2).toText();
    }
    return schema;
}

bool DBWrapper::FileSchema::isProject() const
{
    for (const auto &table : ProjectSchema::tables()) {
        if (columns.count(table.name))
            return true;
    }
    return false;
}

bool DBWrapper::holdsProject(Database &db)
{
    try {
        return readFileSchema(db).isProject();
    } catch (const DatabaseError &) {
        return false;
    }
}

bool DBWrapper::FileSchema::hasColumn(const std::string &table, const std::string &column) const
{
    const auto found = columns.find(table);
    return found != columns.end() && found->second.count(column);
}

Error DBWrapper::damage(Database &db, const FileSchema &schema)
{
    for (const auto &reference : ProjectSchema::references()) {
        if (schema.columns.count(reference.table))
            continue;
        for (const auto &[table, column] : reference.referrers) {
            if (!schema.hasColumn(table, column))
                continue;
            if (db.query("select 1 from " + table + " where \"" + column + "\" is not null limit 1")
                    .rowCount())
                return "The project file is damaged: the table " + reference.table
                       + " is missing, but rows of " + table + " refer to it.";
        }
    }
    return std::nullopt;
}

bool DBWrapper::needsWriting(Database &db, const FileSchema &schema)
{
    for (const auto &table : ProjectSchema::tables()) {
        for (const auto &column : table.columns) {
            if (!schema.hasColumn(table.name, column.name))
                return true;
        }
    }
    for (const auto &check : ProjectSchema::repairChecks()) {
        if (db.query(check).rowCount())
            return true;
    }
    for (const auto &index : ProjectSchema::indexNames()) {
        if (!schema.indexes.count(index))
            return true;
    }
    for (const auto &view : ProjectSchema::views()) {
        const auto found = schema.views.find(view.name);
        if (found == schema.views.end() || !sameView(found->second, view.name, view.select))
            return true;
    }
    return false;
}

bool DBWrapper::sameView(const std::string &stored, const std::string &name,
                         const std::string &select)
{
    // The library keeps the statement as it was given, but with the words "create view" in
    // capitals.
    const std::string head = "create view " + name + " as ";
    if (stored.size() != head.size() + select.size())
        return false;
    for (std::size_t i = 0; i < head.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(stored[i])) != head[i])
            return false;
    }
    return stored.compare(head.size(), std::string::npos, select) == 0;
}

std::string DBWrapper::viewSql(const std::string &name, const std::string &select)
{
    return "create view " + name + " as " + select;
}

Error DBWrapper::prepareFile(Database &db, bool existed)
{
    try {
        // A project that is up to date and needs no repair is left exactly as it is: opening it
        // takes no write lock and cannot get in the way of another writer.
        if (const FileSchema schema = readFileSchema(db);
            schema.isProject() && !damage(db, schema) && !needsWriting(db, schema))
            return std::nullopt;

        // Everything else is written in one transaction, which takes the write lock once (or
        // waits for it) and is looked at again under it: another writer may have just done it.
        Transaction transaction(db);
        const FileSchema schema = readFileSchema(db);
        // A file that is there and holds no project table belongs to another program (or is
        // empty): nothing is written into it. A new project is made only where no file was.
        if (existed && !schema.isProject())
            return std::string(NotAProjectMessage);
        if (Error error = damage(db, schema))
            return error;
        if (schema.isProject() && !needsWriting(db, schema))
            return std::nullopt; // done by the other writer; the transaction wrote nothing
        upgradeSchema(db);
        for (const auto &statement : ProjectSchema::repairStatements())
            db.exec(statement);
        for (const auto &statement : ProjectSchema::indexStatements())
            db.exec(statement);
        for (const auto &view : ProjectSchema::views()) {
            db.exec("drop view if exists " + view.name);
            db.exec(viewSql(view.name, view.select));
        }
        transaction.commit();
    } catch (const DatabaseError &e) {
        return std::string(e.what()); // an unfinished transaction rolls back on the way out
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
