#pragma once

#include "graphqlserver.h"
#include "logfile.h"
#include "partymanager.h"
#include "sessionregistry.h"
#include "sessionstore.h"
#include "takeoversignal.h"
#include "websocketchannel.h"

#include <boost/uuid/uuid.hpp>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>

namespace tessaro {

// What every cloud connection of the process shares: the token key, the session store and the
// registry of this process's live connections with their takeover signals.
struct CloudShared
{
    CloudShared(std::string key, std::unique_ptr<sessions::SessionStore> sessionStore,
                sessions::Diagnostics out)
        : tokenKey(std::move(key))
        , store(std::move(sessionStore))
        , registry(std::move(out))
    {
    }

    const std::string tokenKey;
    // Where the projects of cloud connections live; set before the first connection.
    models::DatabaseSettings databaseSettings;
    std::unique_ptr<sessions::SessionStore> store;
    sessions::SessionRegistry registry;
    // The parties of this process; set before the first connection. Without a party manager no
    // cloud project can be opened.
    std::shared_ptr<PartyManager> partyManager;
};

// The loop of one cloud WebSocket connection. Each message is read as an envelope, its token and
// user are checked, and its text is executed on the connection's own GraphQL server. Only pings
// keep the connection alive: without one for 20 seconds it is dropped. The connection goes on
// reading while a message runs, so pings count even during a long request; its messages, the
// take-over's closing and the clean-up run one after another in that order. A newer connection of
// the same user takes this one over: it is sent the close code 4000 and its project is closed.
class CloudConnection final :
    public WebSocketHandler,
    public std::enable_shared_from_this<CloudConnection>
{
public:
    static constexpr std::chrono::seconds readDeadline{20};
    static constexpr unsigned short takeoverCloseCode = 4000;

    // Starts serving an upgraded connection. The session is already registered and stored; the
    // user's log is open.
    static std::shared_ptr<CloudConnection> start(std::shared_ptr<CloudShared> shared,
                                                  std::shared_ptr<WebSocketChannel> channel,
                                                  const boost::uuids::uuid &user,
                                                  const boost::uuids::uuid &session,
                                                  std::shared_ptr<sessions::TakeoverSignal> signal,
                                                  std::shared_ptr<sessions::LogFile> userLog);

    CloudConnection(std::shared_ptr<CloudShared> shared, std::shared_ptr<WebSocketChannel> channel,
                    const boost::uuids::uuid &user, const boost::uuids::uuid &session,
                    std::shared_ptr<sessions::LogFile> userLog);

    bool readsAhead() const override { return true; }
    void onMessage(std::string text) override;
    void onPing() override;
    void onClosed(const std::string &error) override;

private:
    void onSignalEnded(sessions::TakeoverSignal::Outcome outcome);
    void log(const std::string &entry) const;
    void reply(const std::string &msgId, unsigned status, std::string jsonData);

    std::shared_ptr<CloudShared> m_shared;
    std::shared_ptr<WebSocketChannel> m_channel;
    boost::uuids::uuid m_user;
    boost::uuids::uuid m_session;
    // The strong references (this one and the socket wrapper's, which frames still waiting to be
    // written hold) keep the user's log open until the connection has ended and its last frames
    // are logged; everything else reaches the log through the weak one.
    std::shared_ptr<sessions::LogFile> m_userLog;
    std::weak_ptr<sessions::LogFile> m_userLogRef;
    std::shared_ptr<WS> m_ws;
    GraphqlServer m_server;
    std::atomic<bool> m_takenOver{false};
};

} // namespace tessaro
