/*
 * Starts a real service process for each test and checks what it answers over its socket and HTTP
 * routes, which ids it hands out and which files it leaves on disk. GraphQL requests go through
 * run() on the one connected client, while whole-project documents go by httpRequest() with the
 * same token. A project opened with dbOpen stays open for the later requests of that connection,
 * so tests that store rows over it open one first. The two concurrency tests finally open the
 * written file themselves, past the service, to check its integrity and count its rows.
 */
#include "support/serviceprocess.h"
#include "support/testclient.h"

#include "database.h"

#include <boost/json.hpp>
#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>
#include <thread>

namespace tessaro::testing {
namespace {

namespace json = boost::json;

// The uuid expected of a closed project, and also right after a successful dbOpen in these tests.
const char *const nilUuid = "00000000-0000-0000-0000-000000000000";

// Googletest builds a new fixture for every test, so each one begins with its own process, an
// empty directory and a request counter at zero. Nothing a test stores can reach the next one.
class ProjectTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_service = std::make_unique<ServiceProcess>(std::vector<std::string>{"-local"},
                                                     m_dir.path());
        // connect() answers an error text that is empty on success. The assertion is fatal, so
        // when it fails in SetUp the test body does not run with an unconnected client. Port and
        // token are asked of the process, which is why it has to be started first.
        ASSERT_EQ(m_client.connect(m_service->port(), "/", auth()), "");
    }

    Headers auth() const { return bearer(m_service->localToken()); }

    // The "json_data" of the reply to one request.
    json::value run(const std::string &query)
    {
        // Requests are numbered i_1, i_2 and so on, so no id repeats on the connection. Neither
        // the counter nor the client is locked here, so only one thread at a time may call run().
        const json::value reply = m_client.request("i_" + std::to_string(++m_counter), query);
        // GraphQL errors also arrive with status 200, inside "json_data" under "errors", which
        // lets the tests of refused requests use run() too. A different status is recorded but
        // does not end the test.
        EXPECT_EQ(reply.at("status"), 200);
        return reply.at("json_data");
    }

    std::string openQuery(const std::string &file)
    {
        // The path is pasted into the GraphQL string as it is, so it must hold no quote or
        // backslash. Tests with unusual names build the request with json::serialize instead.
        return "mutation { dbOpen(name: \"" + m_dir.file(file)
               + "\", uuid: \"\") { name uuid status access } }";
    }

    // Members are destroyed in reverse order: first the client, then the service process, and last
    // the directory that the process works in. Keep the directory declared before the process.
    TemporaryDirectory m_dir;
    std::unique_ptr<ServiceProcess> m_service;
    WsClient m_client;
    int m_counter = 0;
};

TEST_F(ProjectTest, OpenAndCloseAnswerTheHandle)
{
    // Nothing has been opened yet, and closing is still answered with a full handle rather than an
    // error.
    json::value result = run("mutation { dbClose { name uuid status access } }");
    EXPECT_EQ(result, json::parse(R"({"data":{"dbClose":{"name":"","uuid":")" + std::string(nilUuid)
                                  + R"(","status":"close","access":""}}})"));

    // Without a uuid argument dbOpen answers a bare null. The comparison covers the whole reply,
    // so an "errors" entry would fail it as well, and the next check shows that no file was
    // created.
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

    // A failed open leaves "failure"; closing answers "close" all the same.
    result = run(openQuery("missing/c.tpj"));
    // The directory "missing" does not exist, so the file cannot be created. Unlike the open
    // without a uuid above, this null is accompanied by one error.
    EXPECT_TRUE(result.at("data").at("dbOpen").is_null());
    EXPECT_EQ(result.at("errors").as_array().size(), 1u);
    result = run("mutation { dbClose { name uuid status access } }");
    EXPECT_EQ(result, json::parse(R"({"data":{"dbClose":{"name":"","uuid":")" + std::string(nilUuid)
                                  + R"(","status":"close","access":""}}})"));
}

TEST_F(ProjectTest, WithoutAnOpenProjectReadsAnswerNullAndChangesAreRefused)
{
    // Called on a fresh connection and again after an open and a close, so closing must bring back
    // the same refusals. A failing ASSERT inside leaves only the lambda, not the whole test.
    const auto checkRefusals = [this] {
        json::value result = run("{ motifMaxId(next: true) }");
        EXPECT_EQ(result, json::parse(R"({"data":{"motifMaxId":null}})"));

        result = run("mutation { motifCreateOrUpdate(id: 0, author: \"a\", color: \"#fff\", "
                     "description: \"\", parentMotifId: -1, title: \"t\", x: 0, y: 0) { id } }");
        // "data" is still an object here and only the field is null: the request passed validation
        // and was refused while running. The error's path names that field.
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
    // Fields are answered in the order written, and next: true takes an id while next: false only
    // looks. So a sees 0, b takes 1, c takes 2 and d still sees 2. Memos count separately, hence e
    // is 0.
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
        // Looked for as a part of the reported message, so other text may stand around it.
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
        // Validation fails before any field runs, so "data" itself is null, in contrast to the
        // refused change above, where only its field was null.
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
    // A read creates no file.
    EXPECT_FALSE(std::filesystem::exists(file));

    // A connection that has the file open hands out ids above the rows a document stores.
    run("mutation { dbOpen(name: \"" + file + "\", uuid: \"\") { status } }");
    EXPECT_EQ(run("{ motifMaxId(next: false) }").at("data").at("motifMaxId"), 0);

    // The answer for the empty project serves as a template: only the motifs are replaced, so
    // every other part keeps the shape the service wrote itself.
    json::object document = answer.at("project_json").as_object();
    document["motifs"] = json::parse(
        R"([{"id":41,"author":"a","color":"#ff0000","description":null,"parentMotifId":-1,)"
        R"("title":"t","x":1,"y":2,"timestamp":"2020-01-01T00:00:00Z","highlights":null}])");
    json::object body{{"name", file}, {"project_json", document}};
    result = httpRequest(port, "POST", "/v1/projects/json", json::serialize(body), auth());
    EXPECT_EQ(json::parse(result.body),
              json::parse(R"({"message":"Project json persisted successfully.","status":true})"));
    // The document arrived over HTTP, yet the counter of the open connection has to follow it. It
    // stood at 0 before, the stored motif has id 41, so the next id is 42; a counter kept from the
    // time of opening would answer 1.
    EXPECT_EQ(run("{ motifMaxId(next: true) }").at("data").at("motifMaxId"), 42);

    result = httpRequest(port, "GET", "/v1/projects/json?name=" + file, {}, auth());
    EXPECT_EQ(json::parse(result.body).at("project_json").at("motifs").at(0).at("id"), 41);

    // A missing name and a body that is not JSON are both reported as status false in a JSON
    // reply. The HTTP status code is not checked for either.
    result = httpRequest(port, "GET", "/v1/projects/json", {}, auth());
    EXPECT_EQ(json::parse(result.body).at("status"), false);
    result = httpRequest(port, "POST", "/v1/projects/json", "not json", auth());
    EXPECT_EQ(json::parse(result.body).at("status"), false);
}

// A time stamp argument that names no real instant is an input error: nothing runs.
TEST_F(ProjectTest, TimeStampArgumentsMustBeRealInstants)
{
    run(openQuery("t.tpj"));
    // Each call sends one coding with id 0, which asks for a new id, so an accepted batch would
    // move highlightMaxId. Only the time stamp differs between calls.
    const auto batch = [this](const std::string &timestamp) {
        return run("mutation { highlightBatchCreateOrUpdate(highlights: [{id: 0, author: \"a\", "
                   "questionId: 1, motifId: 1, sourceId: 1, start: 0, length: 1, timestamp: \""
                   + timestamp + "\"}]) { sourceIds } }");
    };
    // February has no day 31, no leap second was inserted at the end of 2021, and an offset of 24
    // hours is out of range. The accepted value further down is the leap second that really ended
    // 2016, so a plain ban on second 60 would fail the test.
    for (const char *invalid :
         {"2021-02-31T00:00:00Z", "2021-12-31T23:59:60Z", "2020-03-01T00:00:00+24:00"}) {
        SCOPED_TRACE(invalid);
        const json::value result = batch(invalid);
        EXPECT_TRUE(result.at("data").is_null());
        EXPECT_EQ(result.at("errors").as_array().size(), 1u);
    }
    // Still 0, so the three refused batches neither stored a coding nor used up an id.
    EXPECT_EQ(run("{ highlightMaxId(next: false) }").at("data").at("highlightMaxId"), 0);
    EXPECT_EQ(batch("2016-12-31T23:59:60Z").at("data").at("highlightBatchCreateOrUpdate"),
              json::parse(R"({"sourceIds":[1]})"));
}

// After a coding stored under the largest Int id, every request that needs a new coding id
// fails with an error and stores nothing, instead of answering id null.
TEST_F(ProjectTest, NoNewIdBeyondTheIntRange)
{
    run(openQuery("range.tpj"));
    // Shared by the single and the batch requests, so they differ only in the id and in the text
    // wrapped around these arguments.
    const std::string coding = "author: \"a\", questionId: 1, motifId: 1, sourceId: 1, start: 0, "
                               "length: 1";
    run("mutation { motifCreateOrUpdate(id: 1, author: \"a\", color: \"#fff\", description: "
        "\"\", parentMotifId: -1, title: \"t\", x: 0, y: 0) { id } }");
    // 2147483647 is 2^31 - 1, the largest value of a GraphQL Int. Given explicitly, it is still a
    // valid id and must be stored; only the step after it fails.
    EXPECT_EQ(run("mutation { highlightCreateOrUpdate(id: 2147483647, " + coding + ") { id } }")
                  .at("data")
                  .at("highlightCreateOrUpdate")
                  .at("id"),
              2147483647);
    // Openings of the two kinds of request that ask for a new id with id 0. Each breaks off inside
    // the argument list, where the shared arguments and a matching end are added.
    const char *const needsAnId[] = {
        "mutation { highlightCreateOrUpdate(id: 0, ",
        "mutation { highlightBatchCreateOrUpdate(highlights: [{id: 0, ",
    };
    for (const char *request : needsAnId) {
        SCOPED_TRACE(request);
        // The batch form has to close its object and list before the parenthesis and selects
        // sourceIds, while the single form only closes the parenthesis and selects id.
        const std::string closing = std::string(request).find("Batch") != std::string::npos
                                        ? "}]) { sourceIds } }"
                                        : ") { id } }";
        const json::value result = run(request + coding + closing);
        EXPECT_EQ(result.at("errors").at(0).at("message"),
                  "No new id is left in tbl_highlight: ids end at 2147483647.");
    }
    // Reserving an id fails with an error, while looking at the highest one still works. The
    // refused reservations must leave that value at 2147483647 instead of wrapping or passing it.
    const json::value next = run("{ highlightMaxId(next: true) }");
    EXPECT_TRUE(next.at("data").at("highlightMaxId").is_null());
    EXPECT_EQ(next.at("errors").as_array().size(), 1u);
    EXPECT_EQ(run("{ highlightMaxId(next: false) }").at("data").at("highlightMaxId"), 2147483647);
    // Only the coding stored under the explicit id is there, so neither refused request left a row
    // behind.
    EXPECT_EQ(run("{ highlightQueryList(sourceId: 1) { id } }")
                  .at("data")
                  .at("highlightQueryList")
                  .as_array()
                  .size(),
              1u);

    // A chat message with id 0 takes the table's automatic key, which must stay an Int too.
    const std::string chat = "mutation { chatMessageCreateOrUpdate(id: %, author: \"a\", "
                             "message: \"m\") { id } }";
    // Puts the id in place of the percent sign, the only one in the text: the part before it, the
    // id, then the part after it.
    const auto chatWithId = [&](const char *id) {
        return run(chat.substr(0, chat.find('%')) + id + chat.substr(chat.find('%') + 1));
    };
    EXPECT_EQ(chatWithId("2147483647").at("data").at("chatMessageCreateOrUpdate").at("id"),
              2147483647);
    // SQLite keys are 64 bits wide, so its automatic key would simply continue with 2147483648,
    // which no Int can carry. The service has to refuse instead, and the count below shows that
    // the message was not kept.
    const json::value refused = chatWithId("0");
    EXPECT_EQ(refused.at("errors").at(0).at("message"),
              "No new id is left in tbl_chat: ids end at 2147483647.");
    EXPECT_EQ(run("{ chatMessageQueryList { id } }")
                  .at("data")
                  .at("chatMessageQueryList")
                  .as_array()
                  .size(),
              1u);
}

// A name is a file name: URI parameters such as "nolock" or "mode=memory" are never honoured,
// through "dbOpen" or the document routes; the file literally named so is opened or created.
TEST_F(ProjectTest, NamesAreFileNamesNeverUris)
{
    struct Case
    {
        // Relative on purpose: the service resolves it in its working directory, the temporary
        // one. With a directory in front, the name would no longer begin with "file:", which
        // SQLite requires of a URI.
        const char *name;
        const char *uriTarget; // the file the URI would have named
    };
    const Case cases[] = {
        {"file:nolock.tpj?nolock=1", "nolock.tpj"},
        {"file:memory.tpj?mode=memory", "memory.tpj"},
        {"file:nolocks.tpj?vfs=unix-none", "nolocks.tpj"},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        const std::string name = test.name;
        // json::serialize adds the quotes and any escapes, and the result also serves as a GraphQL
        // string for these names.
        const json::value opened = run("mutation { dbOpen(name: "
                                       + json::serialize(json::value(name))
                                       + ", uuid: \"\") { name status } }");
        EXPECT_EQ(opened.at("data").at("dbOpen"),
                  json::parse(R"({"name":)" + json::serialize(json::value(name))
                              + R"(,"status":"open"})"));
        EXPECT_TRUE(std::filesystem::exists(m_dir.file(name)));

        // The name holds characters that have a meaning in a query string, so they are
        // percent-encoded. For the first case this gives file:nolock.tpj%3Fnolock%3D1, which the
        // service must decode back to the same file name.
        std::string encoded;
        for (const char c : name)
            encoded += c == '?'   ? std::string("%3F")
                       : c == '=' ? std::string("%3D")
                                  : std::string(1, c);
        const HttpResult result = httpRequest(m_service->port(), "GET",
                                              "/v1/projects/json?name=" + encoded, {}, auth());
        // Read from the file of that name: the file the URI names is not there.
        EXPECT_EQ(json::parse(result.body).at("status"), true);
        // If the name were taken as a URI, the part between "file:" and the question mark would be
        // the file, so nolock.tpj would exist after the first case.
        EXPECT_FALSE(std::filesystem::exists(m_dir.file(test.uriTarget)));
        std::filesystem::remove(m_dir.file(name));
    }
}

// Coding batches on a connection and whole-project POSTs into the same file queue for the
// database instead of failing with "database is locked", and the file stays sound. POSTs to a
// URI-like name beside them touch another file.
TEST_F(ProjectTest, ConcurrentWritersWaitForEachOther)
{
    const unsigned short port = m_service->port();
    const std::string file = m_dir.file("shared.tpj");
    // Sends a document with fixed motif and source ids and one memo under the given id, so
    // repeated calls meet the same motif and source but may add a memo. It uses only the port and
    // the token, not the shared client, and can therefore run on several threads.
    const auto post = [&](const std::string &name, int memoId) {
        const std::string document
            = R"({"motifs":[{"id":1,"author":"a","color":"#ff0000","parentMotifId":-1,"x":0,"y":0}],)"
              R"("sources":[{"id":1,"author":"a","icon":"","title":"s"}],)"
              R"("memos":[{"id":)"
              + std::to_string(memoId)
              + R"(,"author":"a","content":"m","questionId":1,"sourceId":1,"start":0,"length":1}]})";
        const HttpResult result = httpRequest(port, "POST", "/v1/projects/json",
                                              R"({"name":)" + json::serialize(json::value(name))
                                                  + R"(,"project_json":)" + document + "}",
                                              auth());
        // The lambda returns by value, so the string is a copy that outlives the parsed reply, a
        // temporary that ends with this statement.
        return json::parse(result.body).at("message").as_string();
    };
    // The file is created and filled before any thread starts, so the race below is between
    // writers only and not over creating the tables.
    ASSERT_EQ(post(file, 1), "Project json persisted successfully.");
    ASSERT_EQ(run("mutation { dbOpen(name: " + json::serialize(json::value(file))
                  + ", uuid: \"\") { status } }")
                  .at("data")
                  .at("dbOpen")
                  .at("status"),
              "open");

    constexpr int batches = 30;
    constexpr int batchSize = 40;
    constexpr int posts = 10;
    std::vector<std::string> failures;
    std::mutex failuresMutex;
    const auto failed = [&](std::string what) {
        std::lock_guard lock(failuresMutex);
        failures.push_back(std::move(what));
    };
    // The only thread that calls run() while the others work, since the client and its counter are
    // not locked. The posters use httpRequest() instead.
    std::thread codings([&] {
        for (int b = 0; b < batches; ++b) {
            std::string request = "mutation { highlightBatchCreateOrUpdate(highlights: [";
            // The codings carry no id, so each becomes a new row. The comma after the last one is
            // harmless because GraphQL ignores commas.
            for (int i = 0; i < batchSize; ++i)
                request += "{author: \"a\", questionId: 1, motifId: 1, sourceId: 1, start: "
                           + std::to_string(i) + ", length: 1},";
            request += "]) { sourceIds } }";
            const json::value reply = run(request);
            if (reply.as_object().contains("errors"))
                failed("batch: " + json::serialize(reply));
        }
    });
    std::vector<std::thread> posters;
    for (const std::string &name : {file, std::string("file:shared.tpj?nolock=1")}) {
        // The name is captured by value: the loop variable refers into a temporary list that is
        // gone once the loop ends, while the threads still run.
        posters.emplace_back([&, name] {
            for (int p = 0; p < posts; ++p) {
                // Memo ids run from 100 to 109, clear of id 1 from the first document, so each
                // POST to the shared file adds exactly one memo.
                const std::string message(post(name, 100 + p));
                if (message != "Project json persisted successfully.")
                    failed("POST " + name + ": " + message);
            }
        });
    }
    codings.join();
    for (std::thread &poster : posters)
        poster.join();
    // The streamed text is evaluated only when the check fails, so front() is not called on an
    // empty list. Both joins must come first, as the list is read here without the lock.
    EXPECT_TRUE(failures.empty()) << failures.size() << " failed, first: " << failures.front();

    // Closed on the connection before the test process opens the same file on its own.
    run("mutation { dbClose { status } }");
    const auto db = models::Database::openSqlite(file);
    EXPECT_EQ(db->query("pragma integrity_check").value(0, 0).toText(), "ok");
    // 30 batches of 40 codings make 1200 rows. The POSTs carry no codings, so this also shows that
    // storing a document does not remove codings written over the connection.
    EXPECT_EQ(db->query("select count(*) from tbl_highlight").value(0, 0).toInt(),
              batches * batchSize);
    // One memo from the first document and ten from the posters make 11. The ten sent to the
    // URI-like name went to the other file and must not be counted.
    EXPECT_EQ(db->query("select count(*) from tbl_memo").value(0, 0).toInt(), 1 + posts);
    EXPECT_TRUE(std::filesystem::exists(m_dir.file("file:shared.tpj?nolock=1")));
}

// Whole-project POSTs of one 20,000-coding document, four writers three times each, into one
// file: opening an up-to-date file writes nothing and a repeated document updates its rows by
// row id, so each POST only waits a short while for the others' transactions, and every one
// succeeds.
TEST_F(ProjectTest, ConcurrentWholeProjectPostsAllSucceed)
{
    const unsigned short port = m_service->port();
    const std::string file = m_dir.file("posted.tpj");
    std::string codings;
    constexpr int codingCount = 20000;
    // Ids run from 1 to 20000 and are the same in every POST. A comma goes before each entry but
    // the first, since JSON allows none at the end.
    for (int i = 1; i <= codingCount; ++i)
        codings += (i > 1 ? "," : "") + std::string(R"({"id":)") + std::to_string(i)
                   + R"(,"author":"a","questionId":1,"motifId":1,"sourceId":1,"start":)"
                   + std::to_string(i) + R"(,"length":3})";
    const std::string body
        = R"({"name":)" + json::serialize(json::value(file)) + R"(,"project_json":{)"
          + R"("motifs":[{"id":1,"author":"a","color":"#ff0000","parentMotifId":-1,"x":0,"y":0}],)"
          + R"("sources":[{"id":1,"author":"a","icon":"","title":"s"}],"highlights":[)" + codings
          + "]}}";

    constexpr int writers = 4;
    constexpr int postsEach = 3;
    std::vector<std::string> failures;
    std::mutex failuresMutex;
    std::vector<std::thread> threads;
    for (int w = 0; w < writers; ++w) {
        threads.emplace_back([&] {
            for (int p = 0; p < postsEach; ++p) {
                const HttpResult result = httpRequest(port, "POST", "/v1/projects/json", body,
                                                      auth());
                // An empty body is turned into a message because parsing it would throw, and an
                // exception that leaves a thread's function ends the whole test program.
                const std::string message
                    = result.body.empty()
                          ? std::string("no answer")
                          : std::string(json::parse(result.body).at("message").as_string());
                if (message != "Project json persisted successfully.") {
                    std::lock_guard lock(failuresMutex);
                    failures.push_back(message);
                }
            }
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    EXPECT_TRUE(failures.empty()) << failures.size() << " of " << writers * postsEach
                                  << " failed, first: " << failures.front();

    const auto db = models::Database::openSqlite(file);
    EXPECT_EQ(db->query("pragma integrity_check").value(0, 0).toText(), "ok");
    // Twelve POSTs carry 240000 codings in total, but they repeat the same ids, so only 20000 rows
    // may remain.
    EXPECT_EQ(db->query("select count(*) from tbl_highlight").value(0, 0).toInt(), codingCount);
}

} // namespace
} // namespace tessaro::testing
