#pragma once

#include "sessionstore.h"

#include <chrono>
#include <mutex>

namespace tessaro::sessions {

// The session store of a server without a session database: the rows of this process, in the
// order they were added. Safe to use from several threads.
class MemorySessionStore final : public SessionStore
{
public:
    explicit MemorySessionStore(Diagnostics out = printLine);

protected:
    bool addRow(const boost::uuids::uuid &session, const boost::uuids::uuid &user) override;
    std::vector<boost::uuids::uuid> rowsOf(const boost::uuids::uuid &user) override;
    void removeRow(const boost::uuids::uuid &session) override;

private:
    struct Row
    {
        boost::uuids::uuid session;
        boost::uuids::uuid user;
        std::chrono::system_clock::time_point timestamp;
    };

    std::mutex m_mutex;
    std::vector<Row> m_rows;
};

} // namespace tessaro::sessions
