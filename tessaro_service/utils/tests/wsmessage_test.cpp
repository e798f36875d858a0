#include "wsmessage.h"

#include <gtest/gtest.h>

namespace tessaro {
namespace {

struct DecodeCase
{
    const char *name;
    const char *frame;
    bool ok;
    const char *msgId;
    bool hasRequest;
};

TEST(WSMessageTest, DecodesLeniently)
{
    const DecodeCase cases[] = {
        {"plain request", R"({"msg_id":"i_1","json_data":"{ a }"})", true, "i_1", true},
        {"keys in capitals", R"({"MSG_ID":"i_2","Json_Data":"{ a }"})", true, "i_2", true},
        {"last duplicate wins", R"({"msg_id":"a","msg_id":"b","json_data":"x"})", true, "b", true},
        {"unknown keys ignored", R"({"msg_id":"i_3","extra":[1],"json_data":"x"})", true, "i_3",
         true},
        {"status as text keeps the id", R"({"msg_id":"i_4","status":"200","json_data":"x"})", false,
         "i_4", true},
        {"negative status", R"({"msg_id":"i_5","status":-1})", false, "i_5", false},
        {"fractional status", R"({"msg_id":"i_6","status":1.5})", false, "i_6", false},
        {"json_data a number", R"({"msg_id":"i_7","json_data":5})", true, "i_7", false},
        {"json_data absent", R"({"msg_id":"i_8"})", true, "i_8", false},
        {"not JSON", "hello", false, "", false},
        {"empty frame", "", false, "", false},
        {"a list", "[1,2]", false, "", false},
        {"null", "null", false, "", false},
        {"text after the object", R"({"msg_id":"i_9","json_data":"x"} {})", false, "", false},
        {"a repeated id given null keeps the first",
         R"({"msg_id":"a","msg_id":null,"json_data":"x"})", true, "a", true},
        {"a null in another letter case keeps the id", R"({"msg_id":"a","MSG_ID":null})", true, "a",
         false},
        {"a repeated status given null", R"({"msg_id":"s","status":5,"status":null})", true, "s",
         false},
    };
    for (const DecodeCase &test : cases) {
        SCOPED_TRACE(test.name);
        const DecodedMessage decoded = decodeMessage(test.frame);
        EXPECT_EQ(decoded.ok(), test.ok) << decoded.error;
        EXPECT_EQ(decoded.message.msgId, test.msgId);
        EXPECT_EQ(decoded.requestText.has_value(), test.hasRequest);
    }
}

TEST(WSMessageTest, RequestTextIsUnescaped)
{
    const DecodedMessage decoded = decodeMessage(
        R"({"msg_id":"i_1","auth":"t","json_data":"{ a(t: \"x\\ny\") }"})");
    ASSERT_TRUE(decoded.ok());
    EXPECT_EQ(*decoded.requestText, "{ a(t: \"x\\ny\") }");
    EXPECT_EQ(decoded.message.auth, "t");
}

TEST(WSMessageTest, InvalidUtf8ReadsAsReplacementCharacters)
{
    // A lone continuation byte, a truncated sequence and an encoded surrogate.
    const DecodedMessage decoded = decodeMessage("{\"msg_id\":\"i_1\",\"json_data\":\"a\x80"
                                                 "b\xE2\x82"
                                                 "c\xED\xA0\x80\"}");
    ASSERT_TRUE(decoded.ok()) << decoded.error;
    EXPECT_EQ(*decoded.requestText, "a\xEF\xBF\xBD"
                                    "b\xEF\xBF\xBD\xEF\xBF\xBD"
                                    "c\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");
    EXPECT_EQ(*decodeMessage("{\"json_data\":\"\xF0\x9F\x98\x80\"}").requestText,
              "\xF0\x9F\x98\x80");
}

TEST(WSMessageTest, NullsInsideJsonDataStay)
{
    const DecodedMessage decoded = decodeMessage(
        R"({"msg_id":"i_1","json_data":{"msg_id":null,"a":[null],"a":1}})");
    EXPECT_EQ(decoded.message.jsonData, R"({"msg_id":null,"a":1})");
    EXPECT_EQ(decoded.message.msgId, "i_1");
}

// An escape of a lone surrogate reads as U+FFFD instead of spoiling the envelope; pairs and
// escaped backslashes stay as they are.
TEST(WSMessageTest, LoneSurrogatesReadAsReplacementCharacters)
{
    struct Case
    {
        const char *name;
        const char *jsonData; // inside the quotes of "json_data"
        const char *text;
    };
    const Case cases[] = {
        {"lone high", R"(a\ud800b)",
         "a\xEF\xBF\xBD"
         "b"},
        {"lone low", R"(a\uDC00)", "a\xEF\xBF\xBD"},
        {"high before another escape", R"(\ud800\u0041)",
         "\xEF\xBF\xBD"
         "A"},
        {"high at the end", R"(\uD83D)", "\xEF\xBF\xBD"},
        {"a pair beside a lone one", R"(\ud83d\ude00\udc00)", "\xF0\x9F\x98\x80\xEF\xBF\xBD"},
        {"an escaped backslash", R"(\\ud800 \udc00)", "\\ud800 \xEF\xBF\xBD"},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        const DecodedMessage decoded = decodeMessage(
            std::string(R"({"msg_id":"i_\udbff","json_data":")") + test.jsonData + "\"}");
        ASSERT_TRUE(decoded.ok()) << decoded.error;
        EXPECT_EQ(decoded.message.msgId, "i_\xEF\xBF\xBD");
        ASSERT_TRUE(decoded.requestText);
        EXPECT_EQ(*decoded.requestText, test.text);
    }
}

TEST(WSMessageTest, EncodesInFixedOrderWithOneLineEnd)
{
    WSMessage message;
    message.msgId = "i_\"1";
    message.status = 200;
    message.jsonData = R"({"data":{"a":1}})";
    EXPECT_EQ(encodeMessage(message),
              "{\"msg_id\":\"i_\\\"1\",\"status\":200,\"json_data\":{\"data\":{\"a\":1}}}\n");

    message.auth = "token";
    message.jsonData.clear();
    EXPECT_EQ(encodeMessage(message),
              "{\"msg_id\":\"i_\\\"1\",\"status\":200,\"auth\":\"token\",\"json_data\":null}\n");
}

TEST(WSMessageTest, ErrorBody)
{
    EXPECT_EQ(errorBody(unmarshalError),
              R"({"errors":[{"message":"Unable to unmarshal message"}]})");
}

} // namespace
} // namespace tessaro
