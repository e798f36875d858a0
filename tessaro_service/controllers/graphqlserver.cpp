#include "graphqlserver.h"

#include "console.h"
#include "request.h"
#include "serviceschema.h"

namespace tessaro {

GraphqlServer::GraphqlServer(const boost::uuids::uuid &user, PartyManager *partyManager,
                             std::shared_ptr<WS> ws, bool local,
                             const models::DatabaseSettings &settings)
    : m_env(user, std::move(ws), partyManager, local, settings)
{
}

std::string GraphqlServer::executeQuery(const std::string &text, bool *hasErrors)
{
    std::string result = graphql::executeRequest(serviceSchema(), text, &m_env);
    // The errors come last in a result; no field of a mutation answers a list, so this key
    // cannot be a result of its own there.
    const auto errors = result.rfind(",\"errors\":[");
    const bool failed = errors != std::string::npos || result.rfind("{\"errors\":[", 0) == 0;
    if (failed && errors != std::string::npos)
        console::print("errors: " + result.substr(errors + 10, result.size() - errors - 11));
    if (hasErrors)
        *hasErrors = failed;
    return result;
}

void GraphqlServer::close(const WSMessage &lastMessage)
{
    m_env.disconnect(&lastMessage);
}

void GraphqlServer::close()
{
    m_env.disconnect();
}

bool GraphqlServer::isConnectedToDB() const
{
    return m_env.db() != nullptr;
}

} // namespace tessaro
