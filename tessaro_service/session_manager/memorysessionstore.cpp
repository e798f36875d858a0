#include "memorysessionstore.h"

#include <algorithm>

namespace tessaro::sessions {

MemorySessionStore::MemorySessionStore(Diagnostics out)
    : SessionStore(std::move(out))
{
}

bool MemorySessionStore::addRow(const boost::uuids::uuid &session, const boost::uuids::uuid &user)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const bool exists = std::any_of(m_rows.begin(), m_rows.end(),
                                    [&](const Row &row) { return row.session == session; });
    if (exists)
        return false;
    m_rows.push_back({session, user, std::chrono::system_clock::now()});
    return true;
}

std::vector<boost::uuids::uuid> MemorySessionStore::rowsOf(const boost::uuids::uuid &user)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<boost::uuids::uuid> sessions;
    for (const Row &row : m_rows) {
        if (row.user == user)
            sessions.push_back(row.session);
    }
    return sessions;
}

void MemorySessionStore::removeRow(const boost::uuids::uuid &session)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_rows.erase(std::remove_if(m_rows.begin(), m_rows.end(),
                                [&](const Row &row) { return row.session == session; }),
                 m_rows.end());
}

} // namespace tessaro::sessions
