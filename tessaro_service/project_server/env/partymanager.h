#pragma once

#include "partyproject.h"
#include "wsmessage.h"

#include <boost/uuid/uuid.hpp>

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace tessaro {

class UserEnv;

// The parties of this process: the connections that have the same cloud project open share its
// id counters, learn how many of them are connected, and each receives the reply to every
// successful mutation of any of them. Every operation holds one lock from start to end; frames
// to members are only queued while it is held, never waited for.
class PartyManager
{
public:
    // Asks the privilege endpoint for a user's right on a project; empty when there is none.
    using AccessRightSource = std::function<std::string(const boost::uuids::uuid &user,
                                                        const boost::uuids::uuid &project)>;

    explicit PartyManager(AccessRightSource accessRight = {});

    PartyManager(const PartyManager &) = delete;
    PartyManager &operator=(const PartyManager &) = delete;

    // The user's right on the project ("read", "write", "owner" or whatever the endpoint said),
    // empty when there is none or nobody can be asked. Does not take the lock.
    std::string GetAccessRight(const boost::uuids::uuid &user,
                               const boost::uuids::uuid &project) const;

    // Adds an environment that has just opened a project to the project's party (a new party
    // takes its counters from this environment's database), gives it the party's counters and
    // tells every member the new count.
    void Join(UserEnv &env);
    // The user leaves its party: the members (the user included) are told the new count, the
    // user's project is closed, and the message, when given, is its last frame. With an
    // environment given, nothing happens unless that environment is the user's member entry.
    void Disconnect(const boost::uuids::uuid &user, const WSMessage *message, UserEnv *env);
    // Every member who is not an owner leaves with the revoke push.
    void DisconnectAll(const boost::uuids::uuid &project);
    // The user leaves with the revoke push, but only when it is a member of that project's party.
    void Revoke(const boost::uuids::uuid &user, const boost::uuids::uuid &project);
    // Sets a member's right and tells that member.
    void ChangePrivilege(const boost::uuids::uuid &user, const boost::uuids::uuid &project,
                         const std::string &right);
    // Sends the message to every member of the user's party, the user included. False when the
    // user is in no party.
    bool SendResponse(const boost::uuids::uuid &user, const WSMessage &message);

    // How many members the project's party has (0 without a party).
    std::size_t memberCount(const boost::uuids::uuid &project) const;

    // Whether the reply to a request goes to the sender's whole party: the text begins with the
    // eight characters "mutation", the result has no errors, and a project is open afterwards.
    static bool shouldForward(std::string_view text, bool hasErrors, bool projectOpen);

    // The pushes of a party, each with msg_id "i_0".
    static WSMessage connectionCountPush(std::size_t count);
    static WSMessage accessPrivilegePush(const std::string &right);
    static WSMessage revokePush();

private:
    void disconnectLocked(const boost::uuids::uuid &user, const WSMessage *message, UserEnv *env);
    void removeMember(PartyProject &party, const boost::uuids::uuid &user, const WSMessage *message);
    static void sendToMembers(const PartyProject &party, const WSMessage &message);

    AccessRightSource m_accessRight;
    mutable std::mutex m_mux;
    std::map<boost::uuids::uuid, std::unique_ptr<PartyProject>> m_partiesByProject;
    std::map<boost::uuids::uuid, boost::uuids::uuid> m_projectsByUser;
};

} // namespace tessaro
