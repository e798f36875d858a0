#include "resolverfixture.h"

#include "request.h"
#include "serviceschema.h"

#include <boost/uuid/nil_generator.hpp>

#include <cstdio>

namespace tessaro::testing {

namespace json = boost::json;

void ResolverFixture::SetUp()
{
    m_project = std::make_unique<models::testing::TestProject>(GetParam());
    if (!m_project->ready())
        return;
    m_env = std::make_unique<UserEnv>(boost::uuids::nil_uuid(), nullptr, nullptr, true,
                                      m_project->settings());
    const json::value opened =
        data("mutation { dbOpen(name: " + quoted(m_project->path())
             + ", uuid: " + quoted(m_project->uuid()) + ") { status } }");
    if (opened.at("dbOpen").at("status") != "open") {
        ADD_FAILURE() << "the project did not open: " << opened;
        m_env.reset();
    }
}

void ResolverFixture::TearDown()
{
    if (m_env)
        m_env->disconnect();
    m_env.reset();
    m_project.reset();
}

json::value ResolverFixture::run(const std::string &request, const std::string &variables)
{
    graphql::Request r;
    r.text = request;
    r.context = m_env.get();
    r.variablesJson = variables;
    return json::parse(graphql::executeRequest(serviceSchema(), r));
}

json::value ResolverFixture::data(const std::string &request, const std::string &variables)
{
    const json::value result = run(request, variables);
    EXPECT_EQ(result.as_object().count("errors"), 0u) << request << "\n" << result;
    return result.at("data");
}

std::string ResolverFixture::error(const std::string &request)
{
    const json::value result = run(request);
    const auto *errors = result.as_object().if_contains("errors");
    if (!errors || errors->as_array().size() != 1) {
        ADD_FAILURE() << "expected one error: " << request << "\n" << result;
        return {};
    }
    return std::string(errors->at(0).at("message").as_string());
}

std::string quoted(const std::string &text)
{
    std::string out = "\"";
    for (const unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", c);
            out += escape;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

std::string graphqlArguments(const json::object &values)
{
    std::string out;
    for (const auto &member : values) {
        out += (out.empty() ? "" : ", ") + std::string(member.key()) + ": ";
        const json::value &value = member.value();
        if (value.is_string())
            out += quoted(std::string(value.as_string()));
        else
            out += json::serialize(value);
    }
    return out;
}

} // namespace tessaro::testing
