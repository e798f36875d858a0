#include "cloudmode.h"

#include "cloudservice.h"
#include "console.h"
#include "getaccessright.h"
#include "httpserver.h"
#include "partyhook.h"
#include "partymanager.h"
#include "router.h"

#include <cstdio>

namespace tessaro {

// A privilege record is a few hundred bytes.
static constexpr std::size_t partyHookBodyLimit = 64 * 1024;

int runCloudMode(const ServiceConfig &config)
{
    if (const std::string error = processlog::openFile(config.logFile); !error.empty()) {
        const std::string line = logTimePrefix() + "error opening file: " + error + "\n";
        std::fputs(line.c_str(), stderr);
        return 1;
    }

    CloudService service(config.tokenKey, config.logDir, CloudService::makeSessionStore(config));
    service.shared()->databaseSettings = config.databaseSettings();
    auto parties = std::make_shared<PartyManager>(
        [endpoint = config.privilegeEndpoint](const boost::uuids::uuid &user,
                                              const boost::uuids::uuid &project) {
            return GetAccessRight(endpoint, user, project);
        });
    service.shared()->partyManager = parties;
    Router router;
    service.addRoutes(router);
    // Outside the token check: the project-manager service authenticates with its own secret.
    router.addRoute("POST", "/v1/partyhook",
                    [parties, secret = config.partyhookSecret](const HttpRequest &request,
                                                               HttpResponse &response) {
                        PartyHook(*parties, secret, request, response);
                    });
    router.acceptBody("POST", "/v1/partyhook", partyHookBodyLimit);

    HttpServerOptions options;
    options.address = "0.0.0.0";
    options.tls = true;
    options.certificateFile = config.certificateFile;
    options.privateKeyFile = config.privateKeyFile;
    const std::string &port = config.port;

    console::printLine("Tessaro service is running on port " + port);

    std::string error;
    try {
        options.port = static_cast<unsigned short>(std::stoul(port));
    } catch (const std::exception &) {
        error = "listen tcp: address " + port + ": invalid port";
    }
    HttpServer server(options);
    if (error.empty())
        error = server.listen();
    if (error.empty())
        error
            = server.run([&router](const HttpRequest &request) { return router.dispatch(request); },
                         [&router](const std::string &method, const std::string &path) {
                             return router.bodyLimit(method, path);
                         });
    console::print(error);
    processlog::close();
    return 0;
}

} // namespace tessaro
