#pragma once

#include "connecteduser.h"
#include "databasesettings.h"
#include "dbwrapper.h"
#include "idmanager.h"
#include "openprojects.h"

#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace tessaro {

class PartyManager;

// What a request of one connection works on: the connection's user with its right, the project
// database handle and, while a project is open, its id counters.
class UserEnv
{
public:
    UserEnv(const boost::uuids::uuid &user, std::shared_ptr<WS> conn, PartyManager *partyManager,
            bool local, const models::DatabaseSettings &settings);
    ~UserEnv();

    UserEnv(const UserEnv &) = delete;
    UserEnv &operator=(const UserEnv &) = delete;

    // Opens the connection's project (closing an open one first). Returns the error text.
    std::optional<std::string> connect(const std::string &name, const std::string &uuid);
    // Closes the connection's project; the envelope is the last word to its party.
    std::optional<std::string> disconnect(const WSMessage *lastMessage = nullptr);
    void forceDisconnect() {}

    // The open project's database, null when none is usable.
    std::shared_ptr<models::Database> db() const;
    // The id counters of the open project, null when none is open.
    std::shared_ptr<IDManager> idManager() const;
    void setIdManager(std::shared_ptr<IDManager> manager);
    // Takes the counters of the project's party and lets rows stored from outside move them.
    void adoptCounters(std::shared_ptr<IDManager> counters);
    // The party let this connection go (a revoke, or the switch to another project): the project
    // is closed and the right and counters are dropped, as a "dbClose" would. Called under the
    // party manager's lock; the error of the close is of no use to anybody there.
    void closeForParty();
    // Serialises the look-up and write of one key against the other connections of the same
    // project. Null when no project is open.
    std::shared_ptr<std::mutex> projectLock() const;

    // The cloud project that the last "dbOpen" named (SQLite files have no UUID of their own).
    boost::uuids::uuid projectUuid() const;

    models::DBWrapper &dbw() { return *m_dbw; }
    ConnectedUser &user() { return m_user; }
    const ConnectedUser &user() const { return m_user; }
    PartyManager *partyManager() const { return m_partyManager; }
    bool isLocal() const { return m_local; }

private:
    bool isCloud() const { return m_partyManager && !m_local; }

    std::shared_ptr<models::DBWrapper> m_dbw;
    ConnectedUser m_user;
    PartyManager *m_partyManager;
    const bool m_local;
    const models::DatabaseSettings m_settings;

    mutable std::mutex m_mutex;
    std::shared_ptr<IDManager> m_idManager;
    std::shared_ptr<OpenProject> m_openProject;
    boost::uuids::uuid m_projectUuid{};
};

} // namespace tessaro
