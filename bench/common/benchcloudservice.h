#pragma once

#include "support/privilegeendpoint.h"
#include "support/serviceprocess.h"

#include <memory>
#include <string>

namespace tessaro::testing {
class WsClient;
}

namespace tessaro::bench {

// The cloud server of a benchmark: tessaro-service in cloud mode in a scratch folder, on a free
// port of 127.0.0.1, signing tokens with the given key and asking a stand-in privilege endpoint
// for rights. Exits the program with the error when the server does not start.
class BenchCloudService
{
public:
    explicit BenchCloudService(const std::string &tokenKey);
    BenchCloudService(const BenchCloudService &) = delete;
    BenchCloudService &operator=(const BenchCloudService &) = delete;

    unsigned short port() const { return m_port; }
    testing::PrivilegeEndpoint &endpoint() { return m_endpoint; }
    testing::ServiceProcess &process() { return *m_service; }

    // Gives the user the right on the project and connects ws with a new ticket; returns the
    // user's access token. Exits the program when the connection fails.
    std::string connect(testing::WsClient &ws, const std::string &user, const std::string &project,
                        const std::string &right);

private:
    std::string m_tokenKey;
    testing::PrivilegeEndpoint m_endpoint;
    testing::TemporaryDirectory m_dir;
    unsigned short m_port = 0;
    std::unique_ptr<testing::ServiceProcess> m_service;
};

} // namespace tessaro::bench
