#include "privilegeendpoint.h"

#include "httpserver.h"

#include <boost/json.hpp>

#include <algorithm>
#include <cctype>

namespace tessaro::testing {

PrivilegeEndpoint::PrivilegeEndpoint(const std::string &certificateFile,
                                     const std::string &privateKeyFile)
{
    HttpServerOptions options;
    options.address = "127.0.0.1";
    options.port = 0;
    options.tls = !certificateFile.empty();
    options.certificateFile = certificateFile;
    options.privateKeyFile = privateKeyFile;
    m_server = std::make_unique<HttpServer>(options);
    const std::string error = m_server->listen();
    if (!error.empty())
        throw std::runtime_error("privilege endpoint: " + error);
    m_thread = std::thread([this] {
        m_server->run([this](const HttpRequest &request) {
            ++m_requests;
            const std::string user = request.queryValue("user").value_or("");
            const std::string project = request.queryValue("project").value_or("");
            Answer answer;
            std::chrono::milliseconds delay;
            std::string right;
            {
                std::lock_guard lock(m_mutex);
                answer = m_answer;
                delay = m_delay;
                const auto found = m_rights.find({user, project});
                if (found != m_rights.end())
                    right = found->second;
            }
            if (answer == Answer::Slow)
                std::this_thread::sleep_for(delay);

            HttpResponse response;
            response.setHeader("Content-Type", "application/json");
            if (answer == Answer::Garbage) {
                response.body = "<html>no</html>";
                return response;
            }
            boost::json::object privilege;
            std::string echoedUser = user;
            if (answer == Answer::UpperCaseUser)
                std::transform(echoedUser.begin(), echoedUser.end(), echoedUser.begin(),
                               [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
            privilege["user"] = echoedUser;
            privilege["project"] = answer == Answer::OtherProject
                                       ? std::string("00000000-0000-4000-8000-000000000001")
                                       : project;
            privilege["privilege"] = right;
            privilege["revoke"] = false;
            privilege["all"] = false;
            boost::json::object reply;
            reply["status"] = answer != Answer::ServerError;
            reply["message"] = "";
            reply["privilege"] = privilege;
            response.status = answer == Answer::ServerError ? 500 : 200;
            response.body = boost::json::serialize(reply);
            return response;
        });
    });
}

PrivilegeEndpoint::~PrivilegeEndpoint()
{
    m_server->stop();
    m_thread.join();
}

unsigned short PrivilegeEndpoint::port() const
{
    return m_server->port();
}

std::string PrivilegeEndpoint::urlTemplate() const
{
    return urlTemplate("http", "127.0.0.1");
}

std::string PrivilegeEndpoint::urlTemplate(const std::string &scheme, const std::string &host) const
{
    return scheme + "://" + host + ":" + std::to_string(port())
           + "/privilege?project=${project_uuid}&user=${user_uuid}";
}

void PrivilegeEndpoint::setRight(const std::string &user, const std::string &project,
                                 const std::string &right)
{
    std::lock_guard lock(m_mutex);
    m_rights[{user, project}] = right;
}

void PrivilegeEndpoint::setAnswer(Answer answer, std::chrono::milliseconds delay)
{
    std::lock_guard lock(m_mutex);
    m_answer = answer;
    m_delay = delay;
}

} // namespace tessaro::testing
