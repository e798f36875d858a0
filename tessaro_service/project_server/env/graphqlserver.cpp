#include "graphqlserver.h"

namespace tessaro {

GraphqlServer::GraphqlServer(const boost::uuids::uuid &user, std::shared_ptr<WS> ws, bool local)
    : m_user(user)
    , m_ws(std::move(ws))
    , m_local(local)
{
}

std::string GraphqlServer::executeQuery(const std::string &)
{
    return R"({"data":null,"errors":[{"message":"request execution is not available in this build","locations":null}]})";
}

void GraphqlServer::close(const WSMessage &)
{
}

bool GraphqlServer::isConnectedToDB() const
{
    return false;
}

} // namespace tessaro
