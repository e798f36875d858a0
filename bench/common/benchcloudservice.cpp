#include "benchcloudservice.h"

#include "support/cloudsetup.h"
#include "support/testclient.h"

#include <boost/json.hpp>

#include <cstdio>
#include <cstdlib>
#include <exception>

namespace tessaro::bench {

namespace {

[[noreturn]] void fail(const std::string &text)
{
    std::fprintf(stderr, "%s\n", text.c_str());
    std::exit(1);
}

} // namespace

BenchCloudService::BenchCloudService(const std::string &tokenKey)
    : m_tokenKey(tokenKey)
    , m_port(testing::freeTcpPort())
{
    try {
        m_service = testing::startCloudService(m_dir, m_port,
                                               {{"token_private_key", m_tokenKey},
                                                {"project_privilege_endpoint",
                                                 m_endpoint.urlTemplate()}});
    } catch (const std::exception &error) {
        fail(error.what());
    }
}

std::string BenchCloudService::connect(testing::WsClient &ws, const std::string &user,
                                       const std::string &project, const std::string &right)
{
    m_endpoint.setRight(user, project, right);
    const std::string token = testing::signedAccessToken(user, m_tokenKey);
    const auto answer = boost::json::parse(
        testing::httpsRequest(m_port, "GET", "/v1/tessaro/ticket", {},
                              {{"Authorization", "Bearer " + token}})
            .body);
    const std::string ticket(answer.at("ticket").as_string());
    if (const std::string error = ws.connectTls(m_port, "/v1/tessaro?ticket=" + ticket);
        !error.empty())
        fail("cannot connect to the cloud server: " + error);
    return token;
}

} // namespace tessaro::bench
