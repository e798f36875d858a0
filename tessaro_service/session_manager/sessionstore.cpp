#include "sessionstore.h"

#include <boost/uuid/uuid_io.hpp>

namespace tessaro::sessions {

SessionStore::SessionStore(Diagnostics out)
    : m_out(std::move(out))
{
}

SessionStore::~SessionStore() = default;

bool SessionStore::AddSession(const boost::uuids::uuid &session, const boost::uuids::uuid &user)
{
    m_out("AddSession " + boost::uuids::to_string(session) + " " + boost::uuids::to_string(user));
    return addRow(session, user);
}

std::vector<boost::uuids::uuid> SessionStore::GetSessions(const boost::uuids::uuid &user)
{
    m_out("GetSessions " + boost::uuids::to_string(user));
    return rowsOf(user);
}

void SessionStore::RemoveSession(const boost::uuids::uuid &session)
{
    m_out("RemoveSession " + boost::uuids::to_string(session));
    removeRow(session);
}

} // namespace tessaro::sessions
