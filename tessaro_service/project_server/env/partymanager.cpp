#include "partymanager.h"

#include "console.h"
#include "userenv.h"
#include "uuidtext.h"

#include <boost/json/serialize.hpp>
#include <boost/json/string_view.hpp>

#include <utility>
#include <vector>

namespace tessaro {

namespace {

constexpr const char *revokedText
    = "Your access to the project has been revoked by the project owner.";

WSMessage push(unsigned long long status, std::string jsonData)
{
    WSMessage message;
    message.msgId = "i_0";
    message.status = status;
    message.jsonData = std::move(jsonData);
    return message;
}

} // namespace

PartyManager::PartyManager(AccessRightSource accessRight)
    : m_accessRight(std::move(accessRight))
{
}

std::string PartyManager::GetAccessRight(const boost::uuids::uuid &user,
                                         const boost::uuids::uuid &project) const
{
    return m_accessRight ? m_accessRight(user, project) : std::string();
}

void PartyManager::Join(UserEnv &env)
{
    const boost::uuids::uuid user = env.user().user();
    const boost::uuids::uuid project = env.projectUuid();

    // The first member's counters are read from its database. That takes a few statements, so
    // they are read before taking the lock, and only when the party has none yet.
    std::shared_ptr<IDManager> fresh;
    {
        std::lock_guard lock(m_mux);
        const auto party = m_partiesByProject.find(project);
        if (party == m_partiesByProject.end() || !party->second->idmanager)
            fresh = env.db() ? NewIDManager(*env.db()) : nullptr;
    }

    std::lock_guard lock(m_mux);
    if (const auto entry = m_projectsByUser.find(user); entry != m_projectsByUser.end()) {
        console::printLine("Key is present");
        // One user is in one party at a time. An older connection of the user that is still a
        // member of another party stops being one; its project is closed by its take-over.
        if (entry->second != project) {
            const auto earlier = m_partiesByProject.find(entry->second);
            if (earlier != m_partiesByProject.end()) {
                earlier->second->userConns.erase(user);
                if (earlier->second->userConns.empty())
                    m_partiesByProject.erase(earlier);
                else
                    sendToMembers(*earlier->second,
                                  connectionCountPush(earlier->second->userConns.size()));
            }
        }
    }
    m_projectsByUser[user] = project;

    auto &slot = m_partiesByProject[project];
    if (!slot) {
        slot = std::make_unique<PartyProject>();
        slot->projectID = project;
    }
    PartyProject &party = *slot;
    party.userConns[user] = &env;
    if (!party.idmanager && !fresh && env.db())
        fresh = NewIDManager(*env.db());
    if (!party.idmanager)
        party.idmanager = std::move(fresh);
    env.adoptCounters(party.idmanager);

    sendToMembers(party, connectionCountPush(party.userConns.size()));
    console::printLine("Joined: " + uuidText(user));
}

void PartyManager::Disconnect(const boost::uuids::uuid &user, const WSMessage *message, UserEnv *env)
{
    std::lock_guard lock(m_mux);
    disconnectLocked(user, message, env);
}

void PartyManager::disconnectLocked(const boost::uuids::uuid &user, const WSMessage *message,
                                    UserEnv *env)
{
    const auto entry = m_projectsByUser.find(user);
    if (entry == m_projectsByUser.end())
        return;
    const auto found = m_partiesByProject.find(entry->second);
    if (env) {
        // A newer connection of the same user has taken the membership over: leave it be.
        if (found == m_partiesByProject.end())
            return;
        const auto member = found->second->userConns.find(user);
        if (member == found->second->userConns.end() || member->second != env)
            return;
    }
    m_projectsByUser.erase(entry);
    if (found == m_partiesByProject.end())
        return;

    PartyProject &party = *found->second;
    const bool isMember = party.userConns.count(user) > 0;
    sendToMembers(party, connectionCountPush(party.userConns.size() - (isMember ? 1 : 0)));
    if (isMember)
        removeMember(party, user, message);
    if (party.userConns.empty())
        m_partiesByProject.erase(found);
}

void PartyManager::removeMember(PartyProject &party, const boost::uuids::uuid &user,
                                const WSMessage *message)
{
    const auto member = party.userConns.find(user);
    UserEnv *env = member->second;
    // Whoever leaves loses the project at once: database, counters and right.
    env->closeForParty();
    if (message)
        env->user().writeJSON(*message);
    party.userConns.erase(member);
}

void PartyManager::DisconnectAll(const boost::uuids::uuid &project)
{
    std::lock_guard lock(m_mux);
    const auto found = m_partiesByProject.find(project);
    if (found == m_partiesByProject.end())
        return;
    const WSMessage revoke = revokePush();
    std::vector<std::pair<boost::uuids::uuid, UserEnv *>> members(found->second->userConns.begin(),
                                                                  found->second->userConns.end());
    for (const auto &[user, env] : members) {
        if (env->user().accessRight() != "owner")
            disconnectLocked(user, &revoke, nullptr);
    }
}

void PartyManager::Revoke(const boost::uuids::uuid &user, const boost::uuids::uuid &project)
{
    std::lock_guard lock(m_mux);
    const auto entry = m_projectsByUser.find(user);
    if (entry == m_projectsByUser.end() || entry->second != project)
        return;
    const auto found = m_partiesByProject.find(project);
    if (found == m_partiesByProject.end() || found->second->userConns.count(user) == 0)
        return;
    const WSMessage revoke = revokePush();
    disconnectLocked(user, &revoke, nullptr);
}

void PartyManager::ChangePrivilege(const boost::uuids::uuid &user,
                                   const boost::uuids::uuid &project, const std::string &right)
{
    std::lock_guard lock(m_mux);
    const auto found = m_partiesByProject.find(project);
    if (found == m_partiesByProject.end()) {
        console::printLine(uuidText(project) + " not present");
        return;
    }
    const auto member = found->second->userConns.find(user);
    if (member == found->second->userConns.end()) {
        console::printLine(uuidText(user) + " not present");
        return;
    }
    member->second->user().setAccessRight(right);
    member->second->user().writeJSON(accessPrivilegePush(right));
}

bool PartyManager::SendResponse(const boost::uuids::uuid &user, const WSMessage &message)
{
    std::lock_guard lock(m_mux);
    const auto entry = m_projectsByUser.find(user);
    if (entry == m_projectsByUser.end()) {
        console::printLine("Not currently in a party");
        return false;
    }
    const auto found = m_partiesByProject.find(entry->second);
    if (found == m_partiesByProject.end()) {
        console::printLine("Couldn't find project party. No response sent.");
        return false;
    }
    sendToMembers(*found->second, message);
    return true;
}

void PartyManager::sendToMembers(const PartyProject &party, const WSMessage &message)
{
    // Encoded once for all members; each member's connection only queues the shared text.
    const auto text = std::make_shared<const std::string>(encodeMessage(message));
    const std::string logEntry = "RESPONSE " + message.msgId + " " + std::to_string(message.status)
                                 + " " + (message.jsonData.empty() ? "null" : message.jsonData);
    for (const auto &[user, env] : party.userConns) {
        const std::string error = env->user().writeEncoded(text, logEntry);
        if (!error.empty())
            console::printLine(error);
    }
}

std::size_t PartyManager::memberCount(const boost::uuids::uuid &project) const
{
    std::lock_guard lock(m_mux);
    const auto found = m_partiesByProject.find(project);
    return found == m_partiesByProject.end() ? 0 : found->second->userConns.size();
}

bool PartyManager::shouldForward(std::string_view text, bool hasErrors, bool projectOpen)
{
    return !hasErrors && projectOpen && text.substr(0, 8) == "mutation";
}

WSMessage PartyManager::connectionCountPush(std::size_t count)
{
    return push(200, "{\"connection_count\":" + std::to_string(count) + "}");
}

WSMessage PartyManager::accessPrivilegePush(const std::string &right)
{
    return push(200, "{\"access_privilege\":"
                         + boost::json::serialize(boost::json::string_view(right)) + "}");
}

WSMessage PartyManager::revokePush()
{
    return push(403, errorBody(revokedText));
}

} // namespace tessaro
