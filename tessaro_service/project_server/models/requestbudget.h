#pragma once

#include <chrono>

namespace tessaro::models {

// The time one request may use. While a Scope is alive, the database work of its thread is
// stopped once the time is spent: a SQLite statement is interrupted (and its transaction rolled
// back); PostgreSQL statements are bounded by the server's statement_timeout.
class RequestBudget
{
public:
    using Clock = std::chrono::steady_clock;

    explicit RequestBudget(Clock::duration limit)
        : m_deadline(Clock::now() + limit)
    {
    }

    Clock::time_point deadline() const { return m_deadline; }
    bool spent() const { return Clock::now() >= m_deadline; }

    // The budget of the request running on this thread, or none.
    static const RequestBudget *current();

    class Scope
    {
    public:
        explicit Scope(const RequestBudget &budget);
        ~Scope();
        Scope(const Scope &) = delete;
        Scope &operator=(const Scope &) = delete;

    private:
        const RequestBudget *m_previous;
    };

private:
    Clock::time_point m_deadline;
};

} // namespace tessaro::models
