#pragma once

#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

namespace tessaro {
class HttpServer;
}

namespace tessaro::testing {

// A stand-in for the project privilege endpoint on 127.0.0.1: answers GET with the right that
// the test has set for the user and project of the query, as the real one would.
class PrivilegeEndpoint
{
public:
    enum class Answer {
        Echo,          // the question's user and project, and the right
        UpperCaseUser, // the user's UUID in capitals
        OtherProject,  // another project's UUID
        Garbage,       // a body that is no JSON
        ServerError,   // status 500 with a proper body
        Slow,          // a proper answer after the delay
    };

    // Plain HTTP, or HTTPS with the certificate and key files (PEM) when given.
    explicit PrivilegeEndpoint(const std::string &certificateFile = {},
                               const std::string &privateKeyFile = {});
    ~PrivilegeEndpoint();

    // "http://127.0.0.1:<port>/privilege?project=${project_uuid}&user=${user_uuid}"
    std::string urlTemplate() const;
    // The same on "https://<host>:<port>".
    std::string urlTemplate(const std::string &scheme, const std::string &host) const;
    unsigned short port() const;

    // Rights are keyed by the lower-case texts; an unknown pair is answered with an empty right.
    void setRight(const std::string &user, const std::string &project, const std::string &right);
    void setAnswer(Answer answer, std::chrono::milliseconds delay = {});
    int requestCount() const { return m_requests.load(); }

private:
    std::unique_ptr<HttpServer> m_server;
    std::thread m_thread;
    mutable std::mutex m_mutex;
    std::map<std::pair<std::string, std::string>, std::string> m_rights;
    Answer m_answer = Answer::Echo;
    std::chrono::milliseconds m_delay{0};
    std::atomic<int> m_requests{0};
};

} // namespace tessaro::testing
