#include "getaccessright.h"

#include "console.h"
#include "httpclient.h"
#include "privilege.h"
#include "uuidtext.h"

namespace tessaro {

namespace {

void replaceAll(std::string &text, const std::string &placeholder, const std::string &value)
{
    for (std::size_t at = text.find(placeholder); at != std::string::npos;
         at = text.find(placeholder, at + value.size())) {
        text.replace(at, placeholder.size(), value);
    }
}

} // namespace

std::string privilegeUrl(const std::string &urlTemplate, const boost::uuids::uuid &user,
                         const boost::uuids::uuid &project)
{
    std::string url = urlTemplate;
    replaceAll(url, "${project_uuid}", uuidText(project));
    replaceAll(url, "${user_uuid}", uuidText(user));
    return url;
}

std::string GetAccessRight(const std::string &urlTemplate, const boost::uuids::uuid &user,
                           const boost::uuids::uuid &project, std::chrono::milliseconds timeout)
{
    const HttpClient::Response response = HttpClient::get(privilegeUrl(urlTemplate, user, project),
                                                          timeout);
    if (!response.error.empty()) {
        console::printLine(response.error);
        return {};
    }
    // The status is not consulted: the echoed user and project decide.
    const Privilege answer = Privilege::fromEndpointReply(response.body);
    if (answer.user != uuidText(user) || answer.project != uuidText(project)) {
        console::printLine("User or project mismatch in request and response. " + answer.user);
        return {};
    }
    return answer.privilege;
}

} // namespace tessaro
