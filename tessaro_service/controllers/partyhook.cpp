#include "partyhook.h"

#include "console.h"
#include "partymanager.h"
#include "privilege.h"
#include "uuidtext.h"

#include <string_view>

namespace tessaro {

namespace {

// Compares in a time that depends on the expected text's length only.
bool sameSecret(std::string_view given, std::string_view expected)
{
    unsigned char difference = given.size() == expected.size() ? 0 : 1;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const char offered = i < given.size() ? given[i] : '\0';
        difference |= static_cast<unsigned char>(offered ^ expected[i]);
    }
    return difference == 0;
}

bool authenticated(const std::string &secret, const HttpRequest &request)
{
    if (secret.empty())
        return false;
    constexpr std::string_view scheme = "Bearer ";
    const std::string header = request.header("Authorization");
    if (header.compare(0, scheme.size(), scheme) != 0)
        return false;
    return sameSecret(std::string_view(header).substr(scheme.size()), secret);
}

} // namespace

void PartyHook(PartyManager &manager, const std::string &secret, const HttpRequest &request,
               HttpResponse &response)
{
    response.body.clear();
    if (!authenticated(secret, request)) {
        response.status = 401;
        return;
    }

    const Privilege record = Privilege::fromJson(request.body);
    console::printLine(record.toJson());

    const auto project = parseUuid(record.project);
    if (!project) {
        console::printLine("invalid UUID format: " + record.project);
        response.status = 400;
        return;
    }
    const auto user = parseUuid(record.user);
    if (!user) {
        console::printLine("invalid UUID format: " + record.user);
        response.status = 400;
        return;
    }

    if (record.revoke && record.all)
        manager.DisconnectAll(*project);
    else if (record.revoke)
        manager.Revoke(*user, *project);
    else
        manager.ChangePrivilege(*user, *project, record.privilege);
    response.status = 200;
}

} // namespace tessaro
