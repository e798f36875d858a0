#include "partyhook.h"

#include "bearer.h"
#include "console.h"
#include "partymanager.h"
#include "privilege.h"
#include "uuidtext.h"

namespace tessaro {

namespace {

bool authenticated(const std::string &secret, const HttpRequest &request)
{
    return carriesBearer(request.header("Authorization"), secret);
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
