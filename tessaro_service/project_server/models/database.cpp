#include "database.h"
#include "databasetesthooks.h"

#include "databaseerror.h"
#include "requestbudget.h"
#include "transaction.h"

#include <pqxx/pqxx>
#include <sqlite3.h>

#include <atomic>
#include <unordered_map>

namespace tessaro::models {

namespace {

// Tests only: see databasetesthooks.h. A hook may be set while static objects are made, so it
// lives in objects made on first use.
struct StatementHookSlot
{
    std::mutex mutex;
    testhooks::StatementHook hook;
};

StatementHookSlot &statementHookSlot()
{
    static StatementHookSlot slot;
    return slot;
}

std::atomic<bool> statementHookSet{false}; // constant-initialised
thread_local bool inStatementHook = false;

void runStatementHook(Database &db, const std::string &sql, const std::vector<SqlValue> &params)
{
    if (!statementHookSet.load(std::memory_order_relaxed) || inStatementHook)
        return;
    testhooks::StatementHook hook;
    {
        StatementHookSlot &slot = statementHookSlot();
        std::lock_guard<std::mutex> lock(slot.mutex);
        hook = slot.hook;
    }
    if (!hook)
        return;
    inStatementHook = true;
    try {
        hook(db, sql, params);
    } catch (...) {
        inStatementHook = false;
        throw;
    }
    inStatementHook = false;
}

constexpr std::size_t MaxCachedStatements = 256;
const char ClosedMessage[] = "sql: database is closed";

std::string trimmed(std::string text)
{
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ' || text.back() == '\r'))
        text.pop_back();
    return text;
}

// Rewrites `?` placeholders as $1, $2, ...; quoted texts, quoted names and comments are copied
// unchanged.
std::string numberedPlaceholders(const std::string &sql)
{
    std::string out;
    out.reserve(sql.size() + 16);
    int next = 1;
    for (std::size_t i = 0; i < sql.size(); ++i) {
        const char c = sql[i];
        if (c == '\'' || c == '"') {
            const std::size_t end = sql.find(c, i + 1);
            const std::size_t stop = end == std::string::npos ? sql.size() : end + 1;
            out.append(sql, i, stop - i);
            i = stop - 1;
        } else if (c == '-' && i + 1 < sql.size() && sql[i + 1] == '-') {
            const std::size_t end = sql.find('\n', i);
            const std::size_t stop = end == std::string::npos ? sql.size() : end;
            out.append(sql, i, stop - i);
            i = stop - 1;
        } else if (c == '?') {
            out += '$';
            out += std::to_string(next++);
        } else {
            out += c;
        }
    }
    return out;
}

SqlValue pgValue(const pqxx::field &field)
{
    if (field.is_null())
        return SqlValue();
    switch (field.type()) {
    case 16: // bool
        return SqlValue(field.c_str()[0] == 't');
    case 20: // int8
    case 21: // int2
    case 23: // int4
    case 26: // oid
        return SqlValue(static_cast<long long>(std::strtoll(field.c_str(), nullptr, 10)));
    case 700:  // float4
    case 701:  // float8
    case 1700: // numeric
        return SqlValue(std::strtod(field.c_str(), nullptr));
    default:
        return SqlValue(std::string(field.c_str(), field.size()));
    }
}

std::string pgText(const SqlValue &value)
{
    if (const auto *b = std::get_if<bool>(&value.storage()))
        return *b ? "true" : "false";
    return value.toText();
}

} // namespace

struct Database::Private
{
    DatabaseDriver driver = DatabaseDriver::Sqlite;
    mutable std::recursive_mutex mutex;
    bool inTransaction = false;
    int readingRows = 0; // > 0 while queryEach hands rows to its callback

    // SQLite
    sqlite3 *sqlite = nullptr;
    std::unordered_map<std::string, sqlite3_stmt *> sqliteStatements;

    // PostgreSQL
    std::unique_ptr<pqxx::connection> pg;
    std::unique_ptr<pqxx::work> pgTransaction;
    std::unordered_map<std::string, std::string> pgStatements; // SQL -> prepared name
    int pgNextName = 0;

    bool isOpen() const { return sqlite != nullptr || pg != nullptr; }

    void checkOpen() const
    {
        if (!isOpen())
            throw DatabaseError(ClosedMessage);
        // A statement run from inside queryEach's callback would reset or finalise the one
        // whose rows are being read.
        if (readingRows > 0)
            throw DatabaseError("the database handle is busy reading rows");
    }

    // ---- SQLite ------------------------------------------------------------------------

    [[noreturn]] void throwSqlite() const { throw DatabaseError(sqlite3_errmsg(sqlite)); }

    void clearSqliteStatements()
    {
        for (auto &entry : sqliteStatements)
            sqlite3_finalize(entry.second);
        sqliteStatements.clear();
    }

    sqlite3_stmt *sqliteStatement(const std::string &sql)
    {
        const auto found = sqliteStatements.find(sql);
        if (found != sqliteStatements.end())
            return found->second;
        if (sqliteStatements.size() >= MaxCachedStatements)
            clearSqliteStatements();
        sqlite3_stmt *statement = nullptr;
        const char *tail = nullptr;
        if (sqlite3_prepare_v3(sqlite, sql.c_str(), static_cast<int>(sql.size() + 1),
                               SQLITE_PREPARE_PERSISTENT, &statement, &tail)
            != SQLITE_OK)
            throwSqlite();
        if (statement == nullptr)
            throw DatabaseError("empty statement");
        for (; tail && *tail; ++tail) {
            if (!std::isspace(static_cast<unsigned char>(*tail)) && *tail != ';') {
                sqlite3_finalize(statement);
                throw DatabaseError("more than one statement in one call");
            }
        }
        sqliteStatements.emplace(sql, statement);
        return statement;
    }

    void bindSqlite(sqlite3_stmt *statement, const std::vector<SqlValue> &params)
    {
        if (static_cast<int>(params.size()) != sqlite3_bind_parameter_count(statement))
            throw DatabaseError("statement expects "
                                + std::to_string(sqlite3_bind_parameter_count(statement))
                                + " parameters, got " + std::to_string(params.size()));
        for (std::size_t i = 0; i < params.size(); ++i) {
            const int index = static_cast<int>(i + 1);
            const auto &v = params[i].storage();
            int rc = SQLITE_OK;
            if (std::holds_alternative<std::monostate>(v)) {
                rc = sqlite3_bind_null(statement, index);
            } else if (const auto *n = std::get_if<std::int64_t>(&v)) {
                rc = sqlite3_bind_int64(statement, index, *n);
            } else if (const auto *r = std::get_if<double>(&v)) {
                rc = sqlite3_bind_double(statement, index, *r);
            } else if (const auto *s = std::get_if<std::string>(&v)) {
                rc = sqlite3_bind_text64(statement, index, s->data(), s->size(), SQLITE_TRANSIENT,
                                         SQLITE_UTF8);
            } else if (const auto *b = std::get_if<bool>(&v)) {
                rc = sqlite3_bind_int(statement, index, *b ? 1 : 0);
            } else if (const auto *t = std::get_if<Timestamp>(&v)) {
                const std::string text = t->toSqlText();
                rc = sqlite3_bind_text64(statement, index, text.data(), text.size(),
                                         SQLITE_TRANSIENT, SQLITE_UTF8);
            }
            if (rc != SQLITE_OK)
                throwSqlite();
        }
    }

    static SqlValue sqliteColumn(sqlite3_stmt *statement, int column)
    {
        switch (sqlite3_column_type(statement, column)) {
        case SQLITE_INTEGER:
            return SqlValue(static_cast<long long>(sqlite3_column_int64(statement, column)));
        case SQLITE_FLOAT:
            return SqlValue(sqlite3_column_double(statement, column));
        case SQLITE_NULL:
            return SqlValue();
        default: {
            const auto *text = reinterpret_cast<const char *>(
                sqlite3_column_text(statement, column));
            return SqlValue(
                std::string(text ? text : "",
                            static_cast<std::size_t>(sqlite3_column_bytes(statement, column))));
        }
        }
    }

    // Runs a statement; hands each row to onRow (when given). Returns the rows changed.
    std::int64_t runSqlite(const std::string &sql, const std::vector<SqlValue> &params,
                           const std::function<void(sqlite3_stmt *)> &onColumns,
                           const std::function<void(sqlite3_stmt *)> &onRow)
    {
        sqlite3_stmt *statement = sqliteStatement(sql);
        struct Reset
        {
            sqlite3_stmt *s;
            ~Reset()
            {
                sqlite3_reset(s);
                sqlite3_clear_bindings(s);
            }
        } reset{statement};
        bindSqlite(statement, params);
        if (onColumns)
            onColumns(statement);
        for (;;) {
            const int rc = sqlite3_step(statement);
            if (rc == SQLITE_ROW) {
                if (onRow)
                    onRow(statement);
                continue;
            }
            if (rc == SQLITE_DONE)
                break;
            throwSqlite();
        }
        return sqlite3_changes64(sqlite);
    }

    // ---- PostgreSQL --------------------------------------------------------------------

    std::string pgStatementName(const std::string &sql)
    {
        const auto found = pgStatements.find(sql);
        if (found != pgStatements.end())
            return found->second;
        if (pgStatements.size() >= MaxCachedStatements && !pgTransaction) {
            for (const auto &entry : pgStatements)
                pg->unprepare(entry.second);
            pgStatements.clear();
        }
        std::string name = "tessaro_" + std::to_string(++pgNextName);
        pg->prepare(name, numberedPlaceholders(sql));
        pgStatements.emplace(sql, name);
        return name;
    }

    pqxx::result runPgOnce(const std::string &sql, const std::vector<SqlValue> &params)
    {
        std::unique_ptr<pqxx::nontransaction> single;
        pqxx::transaction_base *tx = pgTransaction.get();
        if (!tx) {
            single = std::make_unique<pqxx::nontransaction>(*pg);
            tx = single.get();
        }
        if (params.empty())
            return tx->exec(sql);
        std::vector<std::string> texts;
        texts.reserve(params.size());
        for (const auto &p : params)
            texts.push_back(pgText(p));
        std::vector<const char *> pointers;
        pointers.reserve(params.size());
        for (std::size_t i = 0; i < params.size(); ++i)
            pointers.push_back(params[i].isNull() ? nullptr : texts[i].c_str());
        return tx->exec_prepared(pgStatementName(sql), pqxx::prepare::make_dynamic_params(pointers));
    }

    pqxx::result runPg(const std::string &sql, const std::vector<SqlValue> &params)
    {
        try {
            try {
                return runPgOnce(sql, params);
            } catch (const pqxx::feature_not_supported &) {
                // A table that another connection changed invalidates a kept statement
                // ("cached plan must not change result type"): prepare it again, once, when no
                // transaction was spoiled by the failure.
                const auto found = pgStatements.find(sql);
                if (pgTransaction || found == pgStatements.end())
                    throw;
                pg->unprepare(found->second);
                pgStatements.erase(found);
                return runPgOnce(sql, params);
            }
        } catch (const pqxx::failure &e) {
            throw DatabaseError(trimmed(e.what()));
        } catch (const pqxx::usage_error &e) {
            throw DatabaseError(trimmed(e.what()));
        } catch (const std::invalid_argument &e) {
            throw DatabaseError(trimmed(e.what()));
        }
    }
};

Database::Database(std::unique_ptr<Private> priv)
    : d(std::move(priv))
{
}

Database::~Database()
{
    try {
        close();
    } catch (...) {
    }
}

std::shared_ptr<Database> Database::openSqlite(const std::string &path)
{
    return openSqliteFile(path, false);
}

std::shared_ptr<Database> Database::openSqliteReadOnly(const std::string &path)
{
    return openSqliteFile(path, true);
}

std::shared_ptr<Database> Database::openSqliteFile(const std::string &path, bool readOnly)
{
    auto priv = std::make_unique<Private>();
    priv->driver = DatabaseDriver::Sqlite;
    // A name is a file name, never a URI: "file:p.tpj?nolock=1" must not open p.tpj without
    // locks. The library reads no relative name that starts with "./" as a URI.
    const std::string fileName = path.empty() || path.front() == '/' ? path : "./" + path;
    sqlite3 *handle = nullptr;
    const int flags = (readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)
                      | SQLITE_OPEN_FULLMUTEX;
    const int rc = sqlite3_open_v2(fileName.c_str(), &handle, flags, nullptr);
    if (rc != SQLITE_OK) {
        std::string message = handle ? sqlite3_errmsg(handle) : sqlite3_errstr(rc);
        sqlite3_close_v2(handle);
        throw DatabaseError(message);
    }
    // A file may come from anyone: what its schema holds must not run here. Triggers stored in
    // it stay inert, its views may call no function with side effects, and its schema cannot be
    // written around the library's checks.
    sqlite3_db_config(handle, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
    sqlite3_db_config(handle, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_db_config(handle, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    // A writer waits for the others' transactions rather than failing: several whole-project
    // documents written into one file at once each hold the file for seconds on a loaded machine.
    sqlite3_busy_timeout(handle, 30000);
    // Every thousand steps a statement looks whether its request may still run.
    sqlite3_progress_handler(
        handle, 1000,
        [](void *) -> int {
            const RequestBudget *budget = RequestBudget::current();
            return budget && budget->spent() ? 1 : 0;
        },
        nullptr);
    std::shared_ptr<Database> db(new Database(std::move(priv)));
    db->d->sqlite = handle;
    db->exec("pragma trusted_schema = off");
    // Reading the schema finds a file that is not a database; a file that the library could
    // only open for reading is refused before anything is written to it.
    db->query("select count(*) from sqlite_master");
    if (!readOnly && sqlite3_db_readonly(handle, "main") == 1) {
        db->close();
        throw DatabaseError("attempt to write a readonly database");
    }
    return db;
}

std::shared_ptr<Database> Database::openPostgres(const std::string &connectionString)
{
    auto priv = std::make_unique<Private>();
    priv->driver = DatabaseDriver::Postgres;
    try {
        priv->pg = std::make_unique<pqxx::connection>(connectionString);
    } catch (const std::exception &e) {
        throw DatabaseError(trimmed(e.what()));
    }
    std::shared_ptr<Database> db(new Database(std::move(priv)));
    db->query("select 1");
    return db;
}

DatabaseDriver Database::driver() const
{
    return d->driver;
}

std::int64_t Database::exec(const std::string &sql, const std::vector<SqlValue> &params)
{
    std::lock_guard<std::recursive_mutex> lock(d->mutex);
    d->checkOpen();
    runStatementHook(*this, sql, params);
    if (d->driver == DatabaseDriver::Postgres)
        return static_cast<std::int64_t>(d->runPg(sql, params).affected_rows());
    return d->runSqlite(sql, params, nullptr, nullptr);
}

SqlResult Database::query(const std::string &sql, const std::vector<SqlValue> &params)
{
    std::lock_guard<std::recursive_mutex> lock(d->mutex);
    d->checkOpen();
    if (d->driver == DatabaseDriver::Postgres) {
        const pqxx::result r = d->runPg(sql, params);
        std::vector<std::string> columns;
        const auto columnCount = r.columns();
        for (pqxx::row::size_type c = 0; c < columnCount; ++c)
            columns.emplace_back(r.column_name(c));
        SqlResult result(std::move(columns));
        result.reserveRows(r.size());
        for (const auto &row : r) {
            for (const auto &field : row)
                result.append(pgValue(field));
        }
        return result;
    }
    SqlResult result;
    d->runSqlite(
        sql, params,
        [&result](sqlite3_stmt *statement) {
            std::vector<std::string> columns;
            const int count = sqlite3_column_count(statement);
            for (int c = 0; c < count; ++c)
                columns.emplace_back(sqlite3_column_name(statement, c));
            result = SqlResult(std::move(columns));
        },
        [&result](sqlite3_stmt *statement) {
            const int count = static_cast<int>(result.columnCount());
            for (int c = 0; c < count; ++c)
                result.append(Private::sqliteColumn(statement, c));
        });
    return result;
}

void Database::queryEach(
    const std::string &sql, const std::vector<SqlValue> &params,
    const std::function<void(const std::vector<std::string> &, const std::vector<SqlValue> &)> &onRow)
{
    std::lock_guard<std::recursive_mutex> lock(d->mutex);
    d->checkOpen();
    std::vector<std::string> columns;
    std::vector<SqlValue> values;
    if (d->driver == DatabaseDriver::Postgres) {
        const pqxx::result r = d->runPg(sql, params);
        for (pqxx::row::size_type c = 0; c < r.columns(); ++c)
            columns.emplace_back(r.column_name(c));
        ++d->readingRows;
        try {
            for (const auto &row : r) {
                values.clear();
                for (const auto &field : row)
                    values.push_back(pgValue(field));
                onRow(columns, values);
            }
        } catch (...) {
            --d->readingRows;
            throw;
        }
        --d->readingRows;
        return;
    }
    d->runSqlite(
        sql, params,
        [&columns](sqlite3_stmt *statement) {
            const int count = sqlite3_column_count(statement);
            for (int c = 0; c < count; ++c)
                columns.emplace_back(sqlite3_column_name(statement, c));
        },
        [&](sqlite3_stmt *statement) {
            values.clear();
            for (int c = 0; c < static_cast<int>(columns.size()); ++c)
                values.push_back(Private::sqliteColumn(statement, c));
            ++d->readingRows;
            try {
                onRow(columns, values);
            } catch (...) {
                --d->readingRows;
                throw;
            }
            --d->readingRows;
        });
}

Transaction Database::begin()
{
    return Transaction(*this);
}

bool Database::isOpen() const
{
    std::lock_guard<std::recursive_mutex> lock(d->mutex);
    return d->isOpen();
}

void Database::close()
{
    std::lock_guard<std::recursive_mutex> lock(d->mutex);
    if (d->readingRows > 0)
        throw DatabaseError("the database handle is busy reading rows");
    if (d->sqlite) {
        d->clearSqliteStatements();
        if (sqlite3_close(d->sqlite) != SQLITE_OK)
            d->throwSqlite();
        d->sqlite = nullptr;
    }
    if (d->pg) {
        d->pgTransaction.reset();
        d->pgStatements.clear();
        try {
            d->pg->disconnect();
        } catch (const std::exception &e) {
            throw DatabaseError(trimmed(e.what()));
        }
        d->pg.reset();
    }
    d->inTransaction = false;
}

void Database::beginTransaction()
{
    std::lock_guard<std::recursive_mutex> lock(d->mutex);
    d->checkOpen();
    if (d->inTransaction)
        throw DatabaseError("a transaction is already in progress");
    if (d->driver == DatabaseDriver::Postgres) {
        try {
            d->pgTransaction = std::make_unique<pqxx::work>(*d->pg);
        } catch (const std::exception &e) {
            throw DatabaseError(trimmed(e.what()));
        }
    } else {
        // Every transaction writes: taking the write lock at once lets a busy database make it
        // wait (up to the lock wait) instead of failing when a read lock cannot be upgraded.
        exec("begin immediate");
    }
    d->inTransaction = true;
}

void Database::commitTransaction()
{
    std::lock_guard<std::recursive_mutex> lock(d->mutex);
    d->checkOpen();
    if (!d->inTransaction)
        throw DatabaseError("no transaction is in progress");
    d->inTransaction = false;
    if (d->driver == DatabaseDriver::Postgres) {
        auto tx = std::move(d->pgTransaction);
        try {
            tx->commit();
        } catch (const std::exception &e) {
            throw DatabaseError(trimmed(e.what()));
        }
        return;
    }
    try {
        exec("commit");
    } catch (const DatabaseError &) {
        // A failed commit leaves SQLite's transaction open; end it so the handle stays usable.
        if (!sqlite3_get_autocommit(d->sqlite))
            sqlite3_exec(d->sqlite, "rollback", nullptr, nullptr, nullptr);
        throw;
    }
}

void Database::rollbackTransaction()
{
    std::lock_guard<std::recursive_mutex> lock(d->mutex);
    if (!d->inTransaction)
        return;
    d->inTransaction = false;
    if (!d->isOpen())
        return;
    if (d->driver == DatabaseDriver::Postgres) {
        auto tx = std::move(d->pgTransaction);
        try {
            tx->abort();
        } catch (const std::exception &e) {
            throw DatabaseError(trimmed(e.what()));
        }
        return;
    }
    if (!sqlite3_get_autocommit(d->sqlite))
        exec("rollback");
}

std::recursive_mutex &Database::mutex() const
{
    return d->mutex;
}

// ---- Transaction ---------------------------------------------------------------------------

Transaction::Transaction(Database &db)
    : m_db(&db)
    , m_lock(db.mutex())
{
    m_db->beginTransaction();
    m_active = true;
}

Transaction::Transaction(Transaction &&other) noexcept
    : m_db(other.m_db)
    , m_lock(std::move(other.m_lock))
    , m_active(other.m_active)
{
    other.m_active = false;
}

Transaction::~Transaction()
{
    if (m_active) {
        try {
            m_db->rollbackTransaction();
        } catch (...) {
        }
    }
}

void Transaction::commit()
{
    if (!m_active)
        throw DatabaseError("no transaction is in progress");
    m_active = false;
    m_db->commitTransaction();
}

void Transaction::rollback()
{
    if (!m_active)
        return;
    m_active = false;
    m_db->rollbackTransaction();
}

namespace testhooks {

void setStatementHook(StatementHook hook)
{
    StatementHookSlot &slot = statementHookSlot();
    std::lock_guard<std::mutex> lock(slot.mutex);
    slot.hook = std::move(hook);
    statementHookSet.store(static_cast<bool>(slot.hook));
}

} // namespace testhooks

} // namespace tessaro::models
