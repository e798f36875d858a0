#pragma once

#include "sqlresult.h"
#include "sqlvalue.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace tessaro::models {

class Transaction;

// The error of an operation that reports failures as values: none, or the failure's text.
using Error = std::optional<std::string>;

enum class DatabaseDriver { Sqlite, Postgres };

// One connection to a project database, SQLite or PostgreSQL, behind one interface.
//
// SQL is written once with `?` placeholders; for PostgreSQL they become $1, $2, ... (question
// marks inside quotes or comments are left alone). Values only ever travel as bound parameters.
// Statements with parameters are prepared once and kept per connection.
//
// Every call may throw DatabaseError. The handle is safe to share between threads: calls are
// serialised, and a Transaction holds the handle for its whole life. After close() every call
// fails with "sql: database is closed".
class Database
{
public:
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    // Opens (creating when missing) a SQLite file for reading and writing, in serialised
    // threading mode with a lock wait of 30 seconds, and checks at once that it can be read and
    // written: a file that is not a database or can only be opened read-only fails here. The
    // path is taken as a file name, never as a URI. Transactions take the write lock when they
    // begin.
    //
    // Whatever the file holds, its triggers never fire, its schema is not trusted (views may
    // call no function with side effects) and the library's defensive checks are on.
    static std::shared_ptr<Database> openSqlite(const std::string &path);
    // Opens an existing SQLite file for reading only (same safeguards); nothing is created or
    // written.
    static std::shared_ptr<Database> openSqliteReadOnly(const std::string &path);
    // Connects with a keyword/value connection string and checks the connection at once.
    static std::shared_ptr<Database> openPostgres(const std::string &connectionString);

    DatabaseDriver driver() const;
    bool isPostgres() const { return driver() == DatabaseDriver::Postgres; }

    // Runs one statement and returns the number of rows it changed.
    std::int64_t exec(const std::string &sql, const std::vector<SqlValue> &params = {});
    // Runs one statement and returns all its rows.
    SqlResult query(const std::string &sql, const std::vector<SqlValue> &params = {});
    // Runs one statement and hands each row to `onRow` as it arrives, without keeping the rows.
    // The row's values are valid only during the call; `onRow` must not use this handle.
    void queryEach(const std::string &sql, const std::vector<SqlValue> &params,
                   const std::function<void(const std::vector<std::string> &columns,
                                            const std::vector<SqlValue> &row)> &onRow);

    // Starts a transaction on this handle (see Transaction).
    Transaction begin();

    bool isOpen() const;
    // Closes the connection. Closing a closed handle does nothing.
    void close();

private:
    friend class Transaction;
    struct Private;
    explicit Database(std::unique_ptr<Private> d);
    static std::shared_ptr<Database> openSqliteFile(const std::string &path, bool readOnly);

    void beginTransaction();
    void commitTransaction();
    void rollbackTransaction();
    std::recursive_mutex &mutex() const;

    std::unique_ptr<Private> d;
};

} // namespace tessaro::models
