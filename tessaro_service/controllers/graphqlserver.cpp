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
    if (!result.errors.empty()) {
        std::string line = "errors: ";
        graphql::appendErrorsJson(line, result.errors);
        console::print(line);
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
