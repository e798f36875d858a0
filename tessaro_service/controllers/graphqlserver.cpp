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
    graphql::Response result = graphql::execute(serviceSchema(), text, &m_env);
    if (result.hasErrors) {
        // The errors come last: their list ends just before the closing brace.
        const auto errors = result.json.rfind(",\"errors\":[");
        if (errors != std::string::npos)
            console::print("errors: "
                           + result.json.substr(errors + 10, result.json.size() - errors - 11));
    }
    if (hasErrors)
        *hasErrors = result.hasErrors;
    return std::move(result.json);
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
