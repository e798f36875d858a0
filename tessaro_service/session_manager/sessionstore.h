#pragma once

#include "diagnostics.h"

#include <boost/uuid/uuid.hpp>

#include <vector>

namespace tessaro::sessions {

// The store of live cloud connections ("sessions": session UUID, user UUID, start time), which
// lets a new connection of a user find the user's older ones. Each call prints its diagnostic
// line ("AddSession", "GetSessions", "RemoveSession" with the UUIDs) and then runs the store's
// own operation. Database failures never throw: they give false or nothing.
class SessionStore
{
public:
    explicit SessionStore(Diagnostics out);
    virtual ~SessionStore();

    // Stores the row (with the current time) unless a row with that session UUID exists; true
    // when the row was stored.
    bool AddSession(const boost::uuids::uuid &session, const boost::uuids::uuid &user);
    // The session UUIDs of every row of the user, in the store's order.
    std::vector<boost::uuids::uuid> GetSessions(const boost::uuids::uuid &user);
    // Deletes the row of the session, if there is one.
    void RemoveSession(const boost::uuids::uuid &session);

protected:
    virtual bool addRow(const boost::uuids::uuid &session, const boost::uuids::uuid &user) = 0;
    virtual std::vector<boost::uuids::uuid> rowsOf(const boost::uuids::uuid &user) = 0;
    virtual void removeRow(const boost::uuids::uuid &session) = 0;

    Diagnostics m_out;
};

} // namespace tessaro::sessions
