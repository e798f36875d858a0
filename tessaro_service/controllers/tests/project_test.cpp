#include "support/serviceprocess.h"
#include "support/testclient.h"

#include <boost/json.hpp>
#include <gtest/gtest.h>

#include <filesystem>

namespace tessaro::testing {
namespace {

namespace json = boost::json;

const char *const nilUuid = "00000000-0000-0000-0000-000000000000";

class ProjectTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_service = std::make_unique<ServiceProcess>(std::vector<std::string>{"-local"},
                                                     m_dir.path());
        ASSERT_EQ(m_client.connect(m_service->port(), "/", auth()), "");
    }

    Headers auth() const { return bearer(m_service->localToken()); }

    // The "json_data" of the reply to one request.
    json::value run(const std::string &query)
    {
        const json::value reply = m_client.request("i_" + std::to_string(++m_counter), query);
        EXPECT_EQ(reply.at("status"), 200);
        return reply.at("json_data");
    }

    std::string openQuery(const std::string &file)
    {
        return "mutation { dbOpen(name: \"" + m_dir.file(file)
               + "\", uuid: \"\") { name uuid status access } }";
    }

    TemporaryDirectory m_dir;
    std::unique_ptr<ServiceProcess> m_service;
    WsClient m_client;
    int m_counter = 0;
};

TEST_F(ProjectTest, OpenAndCloseAnswerTheHandle)
{
    json::value result = run("mutation { dbClose { name uuid status access } }");
    EXPECT_EQ(result, json::parse(R"({"data":{"dbClose":{"name":"","uuid":")" + std::string(nilUuid)
                                  + R"(","status":"close","access":""}}})"));

    result = run("mutation { dbOpen(name: \"" + m_dir.file("a.tpj") + "\") { name } }");
    EXPECT_EQ(result, json::parse(R"({"data":{"dbOpen":null}})"));
    EXPECT_FALSE(std::filesystem::exists(m_dir.file("a.tpj")));

    result = run(openQuery("a.tpj"));
    EXPECT_EQ(result.at("data").at("dbOpen"),
              json::parse(R"({"name":")" + m_dir.file("a.tpj") + R"(","uuid":")" + nilUuid
                          + R"(","status":"open","access":"owner"})"));
    EXPECT_TRUE(std::filesystem::exists(m_dir.file("a.tpj")));

    // A second open switches to the other file.
    result = run(openQuery("b.tpj"));
    EXPECT_EQ(result.at("data").at("dbOpen").at("name"), json::value(m_dir.file("b.tpj")));

    result = run("mutation { dbClose { name uuid status access } }");
    EXPECT_EQ(result.at("data").at("dbClose").at("status"), "close");
    EXPECT_EQ(result.at("data").at("dbClose").at("access"), "");
}

TEST_F(ProjectTest, WithoutAnOpenProjectReadsAnswerNullAndChangesAreRefused)
{
    const auto checkRefusals = [this] {
        json::value result = run("{ motifMaxId(next: true) }");
        EXPECT_EQ(result, json::parse(R"({"data":{"motifMaxId":null}})"));

        result = run("mutation { motifCreateOrUpdate(id: 0, author: \"a\", color: \"#fff\", "
                     "description: \"\", parentMotifId: -1, title: \"t\", x: 0, y: 0) { id } }");
        EXPECT_EQ(result.at("data"), json::parse(R"({"motifCreateOrUpdate":null})"));
        ASSERT_EQ(result.at("errors").as_array().size(), 1u);
        EXPECT_EQ(result.at("errors").at(0).at("message"),
                  "You are not allowed to change this project.");
        EXPECT_EQ(result.at("errors").at(0).at("path"), json::parse(R"(["motifCreateOrUpdate"])"));
    };
    checkRefusals();
    run(openQuery("p.tpj"));
    run("mutation { dbClose { status } }");
    checkRefusals();
}

TEST_F(ProjectTest, CountersReserveIds)
{
    run(openQuery("p.tpj"));
    const json::value result = run("{ a: motifMaxId(next: false) b: motifMaxId(next: true) "
                                   "c: motifMaxId(next: true) d: motifMaxId(next: false) "
                                   "e: memoMaxId(next: false) }");
    EXPECT_EQ(result, json::parse(R"({"data":{"a":0,"b":1,"c":2,"d":2,"e":0}})"));
}

TEST_F(ProjectTest, RequestsOutsideTheSchemaAreValidationErrors)
{
    struct Case
    {
        const char *query;
        const char *message;
    };
    const Case cases[] = {
        {"mutation { dbOpen(name: \"x\", uuid: \"\") { driver } }",
         "Cannot query field \"driver\" on type \"DBWrapper\"."},
        {"{ motifMaxId }", "next is a required parameter"},
        {"mutation { groupCreateOrUpdate(id: 0) { id } }", "description is a required parameter"},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.query);
        const json::value result = run(test.query);
        EXPECT_TRUE(result.at("data").is_null());
        ASSERT_EQ(result.at("errors").as_array().size(), 1u);
        const std::string message(result.at("errors").at(0).at("message").as_string());
        EXPECT_NE(message.find(test.message), std::string::npos) << message;
    }
    // Nothing of a refused request ran: no file was opened.
    EXPECT_FALSE(std::filesystem::exists("x"));
}

} // namespace
} // namespace tessaro::testing

namespace tessaro::testing {
namespace {

TEST_F(ProjectTest, WholeProjectDocumentTravelsOverHttp)
{
    const unsigned short port = m_service->port();
    const std::string file = m_dir.file("doc.tpj");

    HttpResult result = httpRequest(port, "GET", "/v1/projects/json?name=" + file, {}, auth());
    EXPECT_EQ(result.status, 200);
    EXPECT_EQ(result.header("Content-Type"), "application/json");
    json::value answer = json::parse(result.body);
    EXPECT_EQ(answer.at("status"), true);
    EXPECT_EQ(answer.at("project_json").at("motifs"), json::array());
    EXPECT_TRUE(std::filesystem::exists(file));

    // A connection that has the file open hands out ids above the rows a document stores.
    run("mutation { dbOpen(name: \"" + file + "\", uuid: \"\") { status } }");
    EXPECT_EQ(run("{ motifMaxId(next: false) }").at("data").at("motifMaxId"), 0);

    json::object document = answer.at("project_json").as_object();
    document["motifs"] = json::parse(
        R"([{"id":41,"author":"a","color":"#ff0000","description":null,"parentMotifId":-1,)"
        R"("title":"t","x":1,"y":2,"timestamp":"2020-01-01T00:00:00Z","highlights":null}])");
    json::object body{{"name", file}, {"project_json", document}};
    result = httpRequest(port, "POST", "/v1/projects/json", json::serialize(body), auth());
    EXPECT_EQ(json::parse(result.body),
              json::parse(R"({"message":"Project json persisted successfully.","status":true})"));
    EXPECT_EQ(run("{ motifMaxId(next: true) }").at("data").at("motifMaxId"), 42);

    result = httpRequest(port, "GET", "/v1/projects/json?name=" + file, {}, auth());
    EXPECT_EQ(json::parse(result.body).at("project_json").at("motifs").at(0).at("id"), 41);

    result = httpRequest(port, "GET", "/v1/projects/json", {}, auth());
    EXPECT_EQ(json::parse(result.body).at("status"), false);
    result = httpRequest(port, "POST", "/v1/projects/json", "not json", auth());
    EXPECT_EQ(json::parse(result.body).at("status"), false);
}

} // namespace
} // namespace tessaro::testing
