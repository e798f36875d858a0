#include "cloudconnection.h"

#include "console.h"
#include "jwtauthentication.h"
#include "wsmessage.h"

#include <boost/uuid/uuid_io.hpp>

#include <malloc.h>

namespace tessaro {

namespace {

std::atomic<int> liveConnections{0};

} // namespace

std::shared_ptr<CloudConnection> CloudConnection::start(
    std::shared_ptr<CloudShared> shared, std::shared_ptr<WebSocketChannel> channel,
    const boost::uuids::uuid &user, const boost::uuids::uuid &session,
    std::shared_ptr<sessions::TakeoverSignal> signal, std::shared_ptr<sessions::LogFile> userLog)
{
    auto connection = std::make_shared<CloudConnection>(std::move(shared), std::move(channel), user,
                                                        session, std::move(userLog));
    ++liveConnections;
    connection->log("upgrading");
    connection->m_channel->armDeadline(readDeadline);
    // The watcher: a take-over that came before this point is delivered at once.
    signal->onEnded([weak = std::weak_ptr<CloudConnection>(connection)](
                        sessions::TakeoverSignal::Outcome outcome) {
        if (auto connection = weak.lock())
            connection->onSignalEnded(outcome);
    });
    return connection;
}

CloudConnection::CloudConnection(std::shared_ptr<CloudShared> shared,
                                 std::shared_ptr<WebSocketChannel> channel,
                                 const boost::uuids::uuid &user, const boost::uuids::uuid &session,
                                 std::shared_ptr<sessions::LogFile> userLog)
    : m_shared(std::move(shared))
    , m_channel(channel)
    , m_user(user)
    , m_session(session)
    , m_userLog(std::move(userLog))
    , m_userLogRef(m_userLog)
    , m_ws(std::make_shared<WS>(std::move(channel),
                                [log = m_userLog](const std::string &entry) {
                                    if (log)
                                        log->write(entry);
                                }))
    , m_server(user, m_shared->partyManager.get(), m_ws, false, m_shared->databaseSettings)
{
}

void CloudConnection::onMessage(std::string text)
{
    // After a take-over the close frame is on its way; nothing more is executed.
    if (m_takenOver.load())
        return;

    const DecodedMessage decoded = decodeMessage(text);
    if (!decoded.ok()) {
        log(decoded.error);
        reply(decoded.message.msgId, 400, errorBody(unmarshalError));
        return;
    }
    const WSMessage &message = decoded.message;
    log("REQUEST " + message.msgId + " "
        + (message.jsonData.empty() ? std::string("null") : message.jsonData));

    const auto check = token::checkMessageToken(message.auth, m_shared->tokenKey, m_user,
                                                std::chrono::system_clock::now());
    if (!check.ok) {
        if (!check.processLogLine.empty())
            processlog::write(check.processLogLine);
        log(check.error);
        reply(message.msgId, static_cast<unsigned>(check.status), errorBody(check.error));
        return;
    }
    if (!decoded.requestText) {
        reply(message.msgId, 400, errorBody(unmarshalError));
        return;
    }

    WSMessage answer;
    answer.msgId = message.msgId;
    answer.status = 200;
    bool hasErrors = false;
    bool projectOpen = false;
    answer.jsonData = m_server.executeQuery(*decoded.requestText, &hasErrors);
    projectOpen = m_server.isConnectedToDB();
    // The reply to a successful mutation on an open project goes to the whole party, unchanged;
    // without a party it goes to this connection alone, like every other reply.
    PartyManager *parties = m_shared->partyManager.get();
    if (parties && PartyManager::shouldForward(*decoded.requestText, hasErrors, projectOpen)) {
        if (parties->SendResponse(m_user, answer))
            return;
    }
    const std::string error = m_ws->writeJSON(answer);
    if (!error.empty())
        log(error);
}

void CloudConnection::onPing()
{
    m_channel->touchDeadline();
}

void CloudConnection::onClosed(const std::string &error)
{
    log("Closing connection " + error);
    // The last frames (the party's count and the 500 envelope) go out before the socket closes.
    WSMessage last;
    last.status = 500;
    last.jsonData = errorBody(error);
    m_server.close(last);
    m_ws->close();
    log("CLOSING EVERYTHING user " + boost::uuids::to_string(m_user) + " session "
        + boost::uuids::to_string(m_session));
    m_shared->store->RemoveSession(m_session);
    m_shared->registry.unsubscribe(m_session);
    m_userLog.reset();
    // The buffers of many connections stay with the allocator once they are gone; when the
    // last connection has ended, they go back to the system.
    if (--liveConnections == 0)
        malloc_trim(0);
}

void CloudConnection::onSignalEnded(sessions::TakeoverSignal::Outcome outcome)
{
    log("closing due to another connection");
    if (outcome != sessions::TakeoverSignal::Outcome::TakeOver)
        return;
    m_takenOver.store(true);
    m_ws->closeWithCode(takeoverCloseCode, "Closing due to opening a new connection.");
    // After a request that is running, in its turn, and without a last word: nobody waits here.
    m_channel->post([self = shared_from_this()] { self->m_server.close(); });
}

void CloudConnection::log(const std::string &entry) const
{
    if (auto file = m_userLogRef.lock())
        file->write(entry);
}

void CloudConnection::reply(const std::string &msgId, unsigned status, std::string jsonData)
{
    const std::string error = m_ws->writeReply(msgId, status, std::move(jsonData));
    if (!error.empty())
        log(error);
}

} // namespace tessaro
