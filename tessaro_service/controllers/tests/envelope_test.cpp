/*
 * Starts a real service process for each test, connects to it over a WebSocket with its local
 * token, and checks the envelope around requests: which id and status come back, in what order
 * replies leave, and what ends the process. exchange() pairs one sent text frame with one received
 * reply, so tests built on it depend on each frame being answered once; a missing or extra reply
 * would shift the later pairs. Tests that need a binary frame, a burst of requests or a second
 * connection use the client directly. The closing tests end one connection and then wait for the
 * process to exit with 0.
 */
#include "support/serviceprocess.h"
#include "support/testclient.h"

#include <boost/json.hpp>
#include <gtest/gtest.h>

namespace tessaro::testing {
namespace {

using namespace std::chrono_literals;
namespace json = boost::json;

class EnvelopeTest : public ::testing::Test
{
protected:
    // A fatal assertion here keeps the test body from running, so no test goes on without a port
    // or a connection. connect() answers an empty text when it succeeds.
    void SetUp() override
    {
        m_service = std::make_unique<ServiceProcess>(std::vector<std::string>{"-local"},
                                                     m_dir.path());
        m_port = m_service->port();
        ASSERT_NE(m_port, 0);
        ASSERT_EQ(m_client.connect(m_port, "/", bearer(m_service->localToken())), "");
    }

    json::value exchange(const std::string &frame)
    {
        m_client.sendText(frame);
        const auto reply = m_client.receive();
        // A missing reply becomes a JSON null, which fails the callers' is_object() check or makes
        // at() throw, instead of reading an empty optional.
        if (!reply)
            return nullptr;
        EXPECT_EQ(reply->back(), '\n');
        return json::parse(*reply);
    }

    // Members are destroyed in reverse order: the client goes first, then the process, and the
    // directory it works in goes last.
    TemporaryDirectory m_dir;
    std::unique_ptr<ServiceProcess> m_service;
    unsigned short m_port = 0;
    WsClient m_client;
};

TEST_F(EnvelopeTest, UnreadableEnvelopesAreAnsweredAndTheConnectionStaysUsable)
{
    struct Case
    {
        const char *name;
        const char *frame;
        // The id expected back: it is echoed when it could be read, even if another field spoils
        // the envelope, and is empty otherwise.
        const char *msgId;
    };
    const Case cases[] = {
        {"not JSON", "hello", ""},
        {"empty frame", "", ""},
        {"status as text", R"({"msg_id":"i_1","status":"200","json_data":"{ __typename }"})", "i_1"},
        {"json_data a number", R"({"msg_id":"i_2","json_data":5})", "i_2"},
        {"json_data an object", R"({"msg_id":"i_3","json_data":{"query":"{ __typename }"}})", "i_3"},
        {"no json_data", R"({"msg_id":"i_4"})", "i_4"},
    };
    const json::value expectedBody = json::parse(
        R"({"errors":[{"message":"Unable to unmarshal message"}]})");
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        const json::value reply = exchange(test.frame);
        ASSERT_TRUE(reply.is_object());
        EXPECT_EQ(reply.at("msg_id"), json::value(test.msgId));
        EXPECT_EQ(reply.at("status"), 400);
        EXPECT_EQ(reply.at("json_data"), expectedBody);
        EXPECT_FALSE(reply.as_object().contains("auth"));
    }

    // An id repeated as null keeps the first; a lone surrogate escape does not spoil a request.
    json::value repeated = exchange(
        R"({"msg_id":"i_7","msg_id":null,"json_data":"{ __typename }"})");
    EXPECT_EQ(repeated.at("msg_id"), json::value("i_7"));
    EXPECT_EQ(repeated.at("status"), 200);
    json::value surrogate = exchange(
        R"({"msg_id":"i_8","json_data":"{ motifMaxId(next: \"\ud800\") }"})");
    EXPECT_EQ(surrogate.at("msg_id"), json::value("i_8"));
    EXPECT_EQ(surrogate.at("status"), 200);
    // The envelope was readable, so the status stays 200 and the fault in the query shows up as
    // one error inside json_data.
    EXPECT_EQ(surrogate.at("json_data").at("errors").as_array().size(), 1u);

    // Capital keys and a binary frame are read like any other request.
    json::value reply = exchange(R"({"MSG_ID":"i_5","JSON_DATA":"{ __typename }"})");
    EXPECT_EQ(reply.at("msg_id"), json::value("i_5"));
    EXPECT_EQ(reply.at("status"), 200);
    m_client.sendBinary(R"({"msg_id":"i_6","json_data":"{ __typename }"})");
    const auto binaryReply = m_client.receive();
    ASSERT_TRUE(binaryReply);
    EXPECT_EQ(json::parse(*binaryReply).at("msg_id"), json::value("i_6"));
}

TEST_F(EnvelopeTest, ExecutedRequestsAnswerWithStatus200)
{
    json::value reply = exchange(R"({"msg_id":"i_1","auth":"","json_data":"{ __typename }"})");
    EXPECT_EQ(reply,
              json::parse(
                  R"({"msg_id":"i_1","status":200,"json_data":{"data":{"__typename":"Query"}}})"));

    // A syntax error is a result too: data null and one error with its place.
    reply = exchange(R"({"msg_id":"i_2","json_data":"{ motifMaxId(next: "})");
    EXPECT_EQ(reply.at("status"), 200);
    EXPECT_TRUE(reply.at("json_data").at("data").is_null());
    ASSERT_EQ(reply.at("json_data").at("errors").as_array().size(), 1u);
    // The text is 19 characters long and breaks off after the blank, so the error is placed just
    // past its end, at column 20.
    EXPECT_EQ(reply.at("json_data").at("errors").at(0).at("locations"),
              json::parse(R"([{"line":1,"column":20}])"));
}

TEST_F(EnvelopeTest, RepliesLeaveInRequestOrder)
{
    // All twenty requests are sent before the first reply is read, so several can be waiting at
    // once and a reply that overtakes another would show.
    for (int i = 1; i <= 20; ++i)
        m_client.sendText(R"({"msg_id":"i_)" + std::to_string(i)
                          + R"(","json_data":"{ __typename }"})");
    for (int i = 1; i <= 20; ++i) {
        const auto reply = m_client.receive();
        ASSERT_TRUE(reply);
        EXPECT_EQ(json::parse(*reply).at("msg_id"), json::value("i_" + std::to_string(i)));
    }
}

TEST_F(EnvelopeTest, ClosingEitherOfTwoConnectionsEndsTheService)
{
    WsClient second;
    ASSERT_EQ(second.connect(m_port, "/", bearer(m_service->localToken())), "");
    EXPECT_EQ(second.request("i_1", "{ __typename }").at("status"), 200);
    EXPECT_EQ(m_client.request("i_1", "{ __typename }").at("status"), 200);

    // m_client is still connected at this point; one closed connection is enough to end the
    // process.
    second.close();
    EXPECT_EQ(m_service->waitForExit(10s), 0);
    // rfind with start position 0 can only match at the beginning of the line, so this is a prefix
    // test.
    EXPECT_TRUE(m_service->waitForLine(
        [](const std::string &line) { return line.rfind("Closing connection", 0) == 0; }, 1s));
}

TEST_F(EnvelopeTest, DroppedSocketEndsTheService)
{
    m_client.drop();
    EXPECT_EQ(m_service->waitForExit(10s), 0);
}

} // namespace
} // namespace tessaro::testing
