#include "graphqlserver.h"

#include "console.h"
#include "request.h"
#include "requestbudget.h"
#include "requestlimits.h"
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
    // The bounds: the time (the database's work included) and the size of the reply.
    const RequestLimits &limits = requestLimits();
    const models::RequestBudget budget(limits.time);
    const models::RequestBudget::Scope scope(budget);
    graphql::Request request;
    request.text = text;
    request.context = &m_env;
    request.executionLimits.deadline = budget.deadline();
    request.executionLimits.maxResponseSize = limits.replySize;
    request.executionLimits.deadlineMessage = limits.timeMessage;
    request.executionLimits.responseSizeMessage = limits.replySizeMessage;
    graphql::Response result = graphql::execute(serviceSchema(), request);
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
