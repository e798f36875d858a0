#pragma once

#include <chrono>
#include <string>

namespace tessaro {

// A small blocking HTTP(S) client for the service's own calls to other services.
class HttpClient
{
public:
    struct Response
    {
        // Empty when an answer arrived (whatever its status); otherwise what went wrong.
        std::string error;
        unsigned status = 0;
        std::string body;
    };

    // Sends GET to an "http://" or "https://" URL, without credentials, and reads the whole
    // answer (bodies over 1 MiB are refused). The whole exchange must end within the timeout.
    // HTTPS checks the server's certificate and name against the system's trusted roots.
    static Response get(const std::string &url, std::chrono::milliseconds timeout);
};

} // namespace tessaro
