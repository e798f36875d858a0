#include "cloudsetup.h"

#include "testtokens.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/uuid/random_generator.hpp>
#include <boost/uuid/uuid_io.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace net = boost::asio;
using tcp = net::ip::tcp;

namespace tessaro::testing {

std::string makeSelfSignedCertificate(const std::string &dir)
{
    const std::string command
        = "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2"
          " -subj /CN=127.0.0.1 -keyout '"
          + dir + "/key.pem' -out '" + dir + "/cert.pem' >/dev/null 2>&1";
    return std::system(command.c_str()) == 0 ? std::string()
                                             : "openssl could not make a certificate";
}

unsigned short freeTcpPort()
{
    net::io_context io;
    tcp::acceptor acceptor(io, tcp::endpoint(net::ip::make_address("127.0.0.1"), 0));
    return acceptor.local_endpoint().port();
}

bool waitUntilListening(unsigned short port, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    net::io_context io;
    do {
        tcp::socket socket(io);
        boost::system::error_code ec;
        socket.connect(tcp::endpoint(net::ip::make_address("127.0.0.1"), port), ec);
        if (!ec)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    } while (std::chrono::steady_clock::now() < deadline);
    return false;
}

std::string signedAccessToken(const std::string &user, const std::string &key,
                              std::chrono::seconds validFor)
{
    const auto now = std::chrono::duration_cast<std::chrono::seconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
    const std::string payload = "{\"sub\":\"" + user
                                + "\",\"region\":\"eu\",\"iat\":" + std::to_string(now - 1)
                                + ",\"exp\":" + std::to_string(now + validFor.count()) + "}";
    return makeToken(payload, key);
}

std::string randomUuid()
{
    return boost::uuids::to_string(boost::uuids::random_generator()());
}

std::string readFile(const std::string &path)
{
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

std::unique_ptr<ServiceProcess> startCloudService(const TemporaryDirectory &dir,
                                                  unsigned short port,
                                                  const std::map<std::string, std::string> &settings,
                                                  const std::string &dotEnv)
{
    if (const std::string error = makeSelfSignedCertificate(dir.path()); !error.empty())
        throw std::runtime_error(error);
    std::filesystem::create_directory(dir.file("logs"));
    if (!dotEnv.empty())
        std::ofstream(dir.file(".env")) << dotEnv;
    std::map<std::string, std::string> environment{
        {"logfile", dir.file("service.log")}, {"logdir", dir.file("logs") + "/"},
        {"cert", dir.file("cert.pem")},       {"key", dir.file("key.pem")},
        {"PORT", std::to_string(port)},
    };
    for (const auto &[name, value] : settings)
        environment[name] = value;
    auto process = std::make_unique<ServiceProcess>(std::vector<std::string>{}, dir.path(),
                                                    environment);
    if (!waitUntilListening(port, std::chrono::seconds(15)))
        throw std::runtime_error("the cloud server does not listen");
    return process;
}

} // namespace tessaro::testing
