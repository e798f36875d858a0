#pragma once

#include <mutex>

namespace tessaro::models {

class Database;

// A transaction on one Database. Statements run through the Database while the transaction is
// active belong to it. Destroying an active transaction rolls it back. The transaction holds the
// handle, so other threads wait until it ends.
class Transaction
{
public:
    explicit Transaction(Database &db); // begins; throws DatabaseError
    Transaction(Transaction &&other) noexcept;
    Transaction &operator=(Transaction &&) = delete;
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;
    ~Transaction();

    void commit();   // throws DatabaseError; the transaction has ended either way
    void rollback(); // throws DatabaseError; the transaction has ended either way
    bool isActive() const { return m_active; }

private:
    Database *m_db;
    std::unique_lock<std::recursive_mutex> m_lock;
    bool m_active = false;
};

} // namespace tessaro::models
