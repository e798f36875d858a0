// Parties in-process: several connections of one process, each with its own GraphQL server and a
// channel that records the frames sent to it, share one party manager. The rights come from a
// stand-in privilege endpoint; the projects are PostgreSQL databases named by UUIDs.

#include "getaccessright.h"
#include "graphqlserver.h"
#include "partyhook.h"
#include "partymanager.h"
#include "support/privilegeendpoint.h"
#include "support/serviceprocess.h"
#include "testproject.h"
#include "uuidtext.h"
#include "websocketchannel.h"

#include <boost/json.hpp>
#include <boost/uuid/random_generator.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <thread>

namespace tessaro::testing {
namespace {

namespace json = boost::json;
using models::testing::Backend;
using models::testing::TestProject;

constexpr const char *secret = "s3cr3t-hook";
constexpr const char *revokedMessage
    = "Your access to the project has been revoked by the project owner.";

// Keeps frames in memory and does all its work in the caller's thread. Whatever a request or a
// hook call pushes is therefore recorded by the time that call returns, and the tests can read the
// frames without waiting.
class RecordingChannel : public WebSocketChannel
{
public:
    void send(std::shared_ptr<const std::string> text, std::function<void()> written) override
    {
        {
            // The lock covers only the append. The callback below runs after it is released,
            // because a callback that sends again would otherwise block on this non-recursive
            // mutex.
            std::lock_guard lock(m_mutex);
            m_frames.push_back(*text);
        }
        // An empty std::function throws when called, so a send without a callback has to be told
        // apart.
        if (written)
            written();
    }
    void close() override {}
    void closeWithCode(unsigned short, std::string) override {}
    void armDeadline(std::chrono::milliseconds) override {}
    void touchDeadline() override {}
    std::string remoteAddress() const override { return "test"; }
    void post(std::function<void()> task) override { task(); }

    // The frames sent since the last call, as they were written.
    std::vector<std::string> take()
    {
        std::lock_guard lock(m_mutex);
        // The exchange puts a fresh empty vector in place under the lock, so a frame is handed out
        // once and none is lost between reading and clearing.
        return std::exchange(m_frames, {});
    }

private:
    std::mutex m_mutex;
    std::vector<std::string> m_frames;
};

// A short form of each frame: a push as its json_data ("403 " before a revoke), a reply as its
// msg_id.
std::vector<std::string> summary(const std::vector<std::string> &frames)
{
    std::vector<std::string> result;
    for (const auto &frame : frames) {
        const json::value envelope = json::parse(frame);
        const std::string msgId(envelope.at("msg_id").as_string());
        // Pushes carry the id "i_0". Member numbers its requests from 1, so none of its replies
        // can be mistaken for a push.
        if (msgId != "i_0") {
            result.push_back(msgId);
            continue;
        }
        // Serializing again gives compact text without blanks, which is what count() and revoked
        // are written to match.
        const std::string data = json::serialize(envelope.at("json_data"));
        result.push_back(envelope.at("status") == 403 ? "403 " + data : data);
    }
    return result;
}

// The summary of a count push, for example {"connection_count":2} for two members.
std::string count(int members)
{
    return "{\"connection_count\":" + std::to_string(members) + "}";
}

const std::string revoked = std::string("403 {\"errors\":[{\"message\":\"") + revokedMessage
                            + "\"}]}";

// One connection of a user, driven as the cloud connection loop drives it.
class Member
{
public:
    // Without a user argument each member is a new random user. Passing the id of an existing
    // member makes a second connection of the same user, which the manager treats differently from
    // a second user.
    Member(PartyManager &manager, const models::DatabaseSettings &settings,
           boost::uuids::uuid user = boost::uuids::random_generator()())
        : m_manager(manager)
        , m_user(user)
        , m_channel(std::make_shared<RecordingChannel>())
        , m_ws(std::make_shared<WS>(m_channel))
        , m_server(user, &manager, m_ws, false, settings)
    {
    }

    // Executes one text and writes the reply: to the whole party when it is forwarded, else to
    // this connection. Returns the reply's json_data.
    json::value request(const std::string &text)
    {
        bool hasErrors = false;
        WSMessage reply;
        reply.msgId = "i_" + std::to_string(++m_counter);
        reply.status = 200;
        reply.jsonData = m_server.executeQuery(text, &hasErrors);
        // The check comes after execution and so sees the state the request left behind. After a
        // "dbOpen" the connection has a project and the reply goes to the party it just joined;
        // after a "dbClose" it has none and the reply stays here. When SendResponse returns false,
        // the reply is also written to this connection alone, so the sender does not go without
        // one.
        if (!PartyManager::shouldForward(text, hasErrors, m_server.isConnectedToDB())
            || !m_manager.SendResponse(m_user, reply)) {
            m_ws->writeJSON(reply);
        }
        return json::parse(reply.jsonData);
    }

    json::value open(const TestProject &project)
    {
        return request("mutation { dbOpen(name: \"p\", uuid: \"" + project.uuid()
                       + "\") { uuid status access } }");
    }

    // Both readers empty the same buffer: frames taken by one are gone for the other. Calling
    // frames() and ignoring its result is how the tests discard the traffic of their setup.
    std::vector<std::string> frames() { return summary(m_channel->take()); }
    std::vector<std::string> rawFrames() { return m_channel->take(); }
    const boost::uuids::uuid &user() const { return m_user; }
    std::string userText() const { return uuidText(m_user); }
    UserEnv &env() { return m_server.env(); }
    GraphqlServer &server() { return m_server; }

private:
    // Construction follows this order, and each part needs the one before it: the channel, the WS
    // around it, then the server that writes to the WS. Destruction runs backwards, so the server
    // can still reach its WS while it leaves a party.
    PartyManager &m_manager;
    boost::uuids::uuid m_user;
    std::shared_ptr<RecordingChannel> m_channel;
    std::shared_ptr<WS> m_ws;
    GraphqlServer m_server;
    int m_counter = 0;
};

class PartyTest : public ::testing::Test
{
protected:
    // The manager asks for rights through this callback, which sends a real HTTP request to the
    // fixture's endpoint. The callback holds the fixture's address and reads the endpoint and
    // timeout at the time of each lookup.
    PartyTest()
        : m_manager([this](const boost::uuids::uuid &user, const boost::uuids::uuid &project) {
            return GetAccessRight(m_endpoint.urlTemplate(), user, project,
                                  std::chrono::milliseconds(m_timeout.load()));
        })
    {
    }

    // Registers the right for this user and project at the endpoint but opens nothing; the right
    // is looked up when the test calls open(). An empty right stands for a user without access.
    std::unique_ptr<Member> member(const std::string &right, const TestProject &project)
    {
        auto result = std::make_unique<Member>(m_manager, project.settings());
        m_endpoint.setRight(result->userText(), project.uuid(), right);
        return result;
    }

    // Calls the handler directly, without an HTTP server in between, and checks on every call that
    // the response body is empty, whether the call was accepted or refused.
    unsigned hook(const std::string &body, const std::string &authorization,
                  const std::string &configuredSecret = secret)
    {
        HttpRequest request;
        request.method = "POST";
        request.path = "/v1/partyhook";
        // An empty argument leaves the header out altogether, which is not the same as sending one
        // with an empty value.
        if (!authorization.empty())
            request.headers.emplace_back("Authorization", authorization);
        request.body = body;
        HttpResponse response;
        PartyHook(m_manager, configuredSecret, request, response);
        EXPECT_EQ(response.body, "");
        return response.status;
    }

    unsigned hook(const std::string &body) { return hook(body, std::string("Bearer ") + secret); }

    // Builds the hook's JSON body. "privilege" carries the new right when "revoke" is false; the
    // revoking tests pass it empty. "all" widens a revoke from the named user to the party.
    static std::string privilege(const Member &user, const TestProject &project,
                                 const std::string &right, bool revoke, bool all)
    {
        json::object record;
        record["user"] = user.userText();
        record["project"] = project.uuid();
        record["privilege"] = right;
        record["revoke"] = revoke;
        record["all"] = all;
        return json::serialize(record);
    }

    // The manager's callback uses the endpoint and the timeout, so both are declared before it:
    // they exist when it is built and outlive it.
    PrivilegeEndpoint m_endpoint;
    std::atomic<long> m_timeout{10000};
    PartyManager m_manager;
};

// A successful mutation that touches no project data and also runs without an open project, which
// makes it a probe for who receives a reply.
const char *const typenameMutation = "mutation { __typename }";
// A mutation that really writes to the project, used to show that a member with the right "read"
// is refused.
const char *const motifCreate = "mutation { motifCreateOrUpdate(id: 0, author: \"a\", "
                                "color: \"#fff\", description: \"\", parentMotifId: -1, "
                                "title: \"t\", x: 0, y: 0) { id } }";

TEST_F(PartyTest, MembersLearnTheCountAndShareSuccessfulMutations)
{
    TestProject project(Backend::Postgres);
    TESSARO_REQUIRE_PROJECT(project);
    auto a = member("owner", project);
    auto b = member("write", project);

    const json::value opened = a->open(project);
    EXPECT_EQ(opened.at("data").at("dbOpen"),
              json::parse(R"({"uuid":")" + project.uuid()
                          + R"(","status":"open","access":"owner"})"));
    // The push comes before the reply to the opening, which goes to the party just joined.
    EXPECT_EQ(a->frames(), (std::vector<std::string>{count(1), "i_1"}));

    b->open(project);
    // The "i_1" here is b's reply, not a second one to a: each member counts its own requests, and
    // b's opening reply is forwarded to the whole party.
    EXPECT_EQ(a->frames(), (std::vector<std::string>{count(2), "i_1"}));
    EXPECT_EQ(b->frames(), (std::vector<std::string>{count(2), "i_1"}));
    EXPECT_EQ(m_manager.memberCount(*parseUuid(project.uuid())), 2u);

    // A successful mutation reaches both, byte for byte the same.
    b->request(typenameMutation);
    const auto toA = a->rawFrames();
    const auto toB = b->rawFrames();
    ASSERT_EQ(toA.size(), 1u);
    // The raw frames are compared, since summaries would hide differences in anything but the id.
    EXPECT_EQ(toA, toB);
    EXPECT_EQ(summary(toA), std::vector<std::string>{"i_2"});

    // Everything else goes to the sender alone.
    struct Case
    {
        const char *name;
        std::string text;
    };
    // Forwarding is decided on the raw text. The mutation with a leading blank is valid and
    // succeeds, yet it is not forwarded, because the text does not begin with "mutation".
    const Case alone[] = {
        {"query", "{ motifMaxId(next: false) }"},
        {"leading blank", std::string(" ") + typenameMutation},
        {"mutation with errors", "mutation { noSuchField }"},
        {"capital letter", "Mutation { __typename }"},
    };
    for (const auto &c : alone) {
        SCOPED_TRACE(c.name);
        b->request(c.text);
        EXPECT_EQ(a->frames().size(), 0u);
        EXPECT_EQ(b->frames().size(), 1u);
    }
}

TEST_F(PartyTest, MembersDrawIdsFromOneSetOfCounters)
{
    TestProject project(Backend::Postgres);
    TESSARO_REQUIRE_PROJECT(project);
    auto a = member("owner", project);
    auto b = member("write", project);
    a->open(project);
    b->open(project);
    // The counters belong to the party, not to the connection; both environments refer to the same
    // object.
    EXPECT_EQ(a->env().idManager(), b->env().idManager());

    constexpr int perMember = 150;
    std::vector<std::int64_t> idsA, idsB;
    // Each thread works with its own member and its own vector. As queries are not forwarded,
    // neither writes to the other's channel, and what they contend for is the shared counters.
    const auto draw = [](Member &m, std::vector<std::int64_t> &ids) {
        for (int i = 0; i < perMember; ++i) {
            const json::value reply = m.request("{ motifMaxId(next: true) }");
            ids.push_back(reply.at("data").at("motifMaxId").to_number<std::int64_t>());
        }
    };
    std::thread other([&] { draw(*b, idsB); });
    draw(*a, idsA);
    // idsB may be read only after the join.
    other.join();

    std::set<std::int64_t> all(idsA.begin(), idsA.end());
    all.insert(idsB.begin(), idsB.end());
    // 300 distinct ids with lowest 1 and highest 300 leave no room for a gap or a repeat, so no
    // draw was lost or handed out twice.
    EXPECT_EQ(all.size(), 2u * perMember);
    EXPECT_EQ(*all.begin(), 1);
    EXPECT_EQ(*all.rbegin(), 2 * perMember);
}

TEST_F(PartyTest, LeavingTellsTheRestAndTheLastLeaverEndsTheCounters)
{
    TestProject project(Backend::Postgres);
    TESSARO_REQUIRE_PROJECT(project);
    auto a = member("owner", project);
    auto b = member("write", project);
    a->open(project);
    b->open(project);
    a->frames();
    b->frames();

    b->request("mutation { dbClose { status } }");
    EXPECT_EQ(a->frames(), std::vector<std::string>{count(1)});
    // The reply to the close goes to the closer alone: it has no project open any more.
    EXPECT_EQ(b->frames(), (std::vector<std::string>{count(1), "i_2"}));
    EXPECT_EQ(b->env().idManager(), nullptr);

    // Ids drawn and never stored are not seen by the counters of a later party.
    a->request("{ motifMaxId(next: true) }");
    a->request("{ motifMaxId(next: true) }");
    a->request("mutation { dbClose { status } }");
    // The two draws took ids 1 and 2. The last member is still told the count of 0 before its own
    // reply.
    EXPECT_EQ(a->frames(), (std::vector<std::string>{"i_2", "i_3", count(0), "i_4"}));
    EXPECT_EQ(m_manager.memberCount(*parseUuid(project.uuid())), 0u);

    b->open(project);
    EXPECT_EQ(b->frames(), (std::vector<std::string>{count(1), "i_3"}));
    // "next: false" reads the counter without advancing it. It shows 0 and not 2, because the new
    // party's counters start from what is stored, and nothing was.
    EXPECT_EQ(b->request("{ motifMaxId(next: false) }").at("data").at("motifMaxId"), 0);
}

TEST_F(PartyTest, TheHookChangesOneMembersRight)
{
    TestProject project(Backend::Postgres);
    TESSARO_REQUIRE_PROJECT(project);
    auto a = member("owner", project);
    auto b = member("write", project);
    a->open(project);
    b->open(project);
    a->frames();
    b->frames();

    EXPECT_EQ(hook(privilege(*b, project, "read", false, true)), 200u);
    // Only the member concerned gets the push, and the party is not told.
    EXPECT_EQ(b->frames(), std::vector<std::string>{"{\"access_privilege\":\"read\"}"});
    EXPECT_EQ(a->frames().size(), 0u);

    const json::value refused = b->request(motifCreate);
    ASSERT_EQ(refused.at("errors").as_array().size(), 1u);
    EXPECT_EQ(refused.at("errors").at(0).at("message"),
              "You are not allowed to change this project.");
    // Reading still works under "read", and the 0 shows that the refused creation left the motif
    // counter where it was.
    EXPECT_EQ(b->request("{ motifMaxId(next: false) }").at("data").at("motifMaxId"), 0);
    EXPECT_EQ(a->frames().size(), 0u);
    EXPECT_EQ(b->frames(), (std::vector<std::string>{"i_2", "i_3"}));

    // A right that is none of the three takes every right away, reading included.
    EXPECT_EQ(hook(privilege(*b, project, "admin", false, false)), 200u);
    // The push repeats the word as the hook received it, although it grants nothing.
    EXPECT_EQ(b->frames(), std::vector<std::string>{"{\"access_privilege\":\"admin\"}"});
    EXPECT_TRUE(b->request("{ motifMaxId(next: false) }").at("data").at("motifMaxId").is_null());
}

TEST_F(PartyTest, RevokingAllLeavesTheOwnersAlone)
{
    TestProject project(Backend::Postgres);
    TESSARO_REQUIRE_PROJECT(project);
    auto a = member("owner", project);
    auto b = member("write", project);
    auto c = member("write", project);
    a->open(project);
    b->open(project);
    c->open(project);
    a->frames();
    b->frames();
    c->frames();

    // The body names b, but with "revoke" and "all" both set c loses its access too. The party
    // shrinks from three to one in two steps, so the owner is told 2 and then 1.
    EXPECT_EQ(hook(privilege(*b, project, "", true, true)), 200u);
    EXPECT_EQ(a->frames(), (std::vector<std::string>{count(2), count(1)}));
    // Whoever leaves first sees 2 and the revoke; the other 2, 1 and the revoke.
    auto first = b->frames();
    auto second = c->frames();
    // The order in which the two leave is not fixed. The one that left first has the shorter list,
    // so swapping by length makes the checks independent of the order.
    if (first.size() > second.size())
        std::swap(first, second);
    EXPECT_EQ(first, (std::vector<std::string>{count(2), revoked}));
    EXPECT_EQ(second, (std::vector<std::string>{count(2), count(1), revoked}));
    EXPECT_EQ(m_manager.memberCount(*parseUuid(project.uuid())), 1u);

    // A revoked member has lost its project, right and counters at once.
    for (Member *m : {b.get(), c.get()}) {
        EXPECT_EQ(m->env().idManager(), nullptr);
        EXPECT_EQ(m->env().user().accessRight(), "");
        EXPECT_FALSE(m->server().isConnectedToDB());
        // The connection itself survives the revoke: requests are still answered, with null where
        // a project would be needed.
        const json::value read = m->request("{ motifMaxId(next: false) }");
        EXPECT_TRUE(read.at("data").at("motifMaxId").is_null());
        m->request(typenameMutation);
        // One reply for the read and one for the mutation. The mutation succeeds but has no party
        // to go to, so the owner sees nothing of it below.
        EXPECT_EQ(m->frames().size(), 2u);
    }
    EXPECT_EQ(a->frames().size(), 0u);
    EXPECT_TRUE(a->env().user().canMutate() == std::nullopt);
}

TEST_F(PartyTest, RevokingOneUserOnlyActsOnThatUsersParty)
{
    TestProject p(Backend::Postgres);
    TESSARO_REQUIRE_PROJECT(p);
    TestProject q(Backend::Postgres);
    TESSARO_REQUIRE_PROJECT(q);
    auto a = member("owner", p);
    auto b = member("write", q);
    a->open(p);
    b->open(q);
    a->frames();
    b->frames();

    // b is in q's party, not p's: nothing changes.
    EXPECT_EQ(hook(privilege(*b, p, "", true, false)), 200u);
    EXPECT_EQ(b->frames().size(), 0u);
    EXPECT_TRUE(b->server().isConnectedToDB());
    // Unknown project, unknown user: nothing either.
    EXPECT_EQ(hook(privilege(*a, q, "read", false, false)), 200u);
    EXPECT_EQ(a->frames().size(), 0u);

    EXPECT_EQ(hook(privilege(*b, q, "", true, false)), 200u);
    // The leaver hears its party's new count, here 0, before the revoke message.
    EXPECT_EQ(b->frames(), (std::vector<std::string>{count(0), revoked}));
    EXPECT_FALSE(b->server().isConnectedToDB());
    EXPECT_EQ(m_manager.memberCount(*parseUuid(q.uuid())), 0u);
    EXPECT_EQ(a->frames().size(), 0u);
}

TEST_F(PartyTest, TheHookRefusesCallsWithoutTheSecretAndBadUuids)
{
    TestProject project(Backend::Postgres);
    TESSARO_REQUIRE_PROJECT(project);
    auto a = member("owner", project);
    auto b = member("write", project);
    a->open(project);
    b->open(project);
    a->frames();
    b->frames();

    // If this body were accepted, b would be removed. A count that stays at 2 and an empty frame
    // list for b therefore show that a refused call had no effect.
    const std::string revokeAll = privilege(*b, project, "", true, true);
    struct Case
    {
        const char *name;
        std::string body;
        std::string authorization;
        std::string configured;
        unsigned status;
    };
    const std::string bearer = std::string("Bearer ") + secret;
    // The wrong secrets differ by the case of one letter, one character too many and one too few,
    // so neither a prefix nor a case-blind match would pass. With no secret configured, "Bearer "
    // would equal the expected header letter for letter, and the call is still refused. The bodies
    // with bad UUIDs come with the right secret, so their 400 is about the content.
    const Case cases[] = {
        {"no header", revokeAll, "", secret, 401},
        {"wrong secret", revokeAll, "Bearer s3cr3t-hooK", secret, 401},
        {"longer secret", revokeAll, bearer + "x", secret, 401},
        {"shorter secret", revokeAll, bearer.substr(0, bearer.size() - 1), secret, 401},
        {"other scheme", revokeAll, std::string("Basic ") + secret, secret, 401},
        {"no secret configured", revokeAll, "Bearer ", "", 401},
        {"project not a UUID",
         R"({"user":")" + b->userText() + R"(","project":"p-1","revoke":true,"all":true})", bearer,
         secret, 400},
        {"user not a UUID",
         R"({"user":"u","project":")" + project.uuid() + R"(","revoke":true,"all":true})", bearer,
         secret, 400},
        {"no JSON", "revoke everything", bearer, secret, 400},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(hook(c.body, c.authorization, c.configured), c.status);
        EXPECT_EQ(m_manager.memberCount(*parseUuid(project.uuid())), 2u);
        EXPECT_EQ(b->frames().size(), 0u);
    }
    // "all" is ignored on a change of right.
    EXPECT_EQ(hook(privilege(*b, project, "read", false, true)), 200u);
    EXPECT_EQ(b->frames().size(), 1u);
    EXPECT_EQ(a->frames().size(), 0u);
}

TEST_F(PartyTest, OnlyAnAnswerForTheSameUserAndProjectGivesARight)
{
    const auto user = boost::uuids::random_generator()();
    const auto project = boost::uuids::random_generator()();
    m_endpoint.setRight(uuidText(user), uuidText(project), "write");

    using Answer = PrivilegeEndpoint::Answer;
    struct Case
    {
        const char *name;
        Answer answer;
        std::string right;
    };
    // The answer's body decides, not its HTTP status: an error status with a matching body still
    // gives "write". The user id in capitals is the same UUID by value but is not accepted, so the
    // echoed id has to match in its spelling.
    const Case cases[] = {
        {"echo", Answer::Echo, "write"},
        {"status not consulted", Answer::ServerError, "write"},
        {"user in capitals", Answer::UpperCaseUser, ""},
        {"other project", Answer::OtherProject, ""},
        {"no JSON", Answer::Garbage, ""},
        {"too slow", Answer::Slow, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The slow answer takes 1500 ms against a limit of 300 ms. The bound of 1200 ms below lies
        // between the two: it allows for a busy machine but fails if the lookup waits for the
        // answer.
        m_endpoint.setAnswer(c.answer, std::chrono::milliseconds(1500));
        const auto started = std::chrono::steady_clock::now();
        EXPECT_EQ(GetAccessRight(m_endpoint.urlTemplate(), user, project,
                                 std::chrono::milliseconds(300)),
                  c.right);
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(1200));
    }

    // Nobody listening.
    EXPECT_EQ(GetAccessRight("http://127.0.0.1:1/${user_uuid}", user, project), "");
    // A scheme other than HTTP or HTTPS yields no right, in the same way as a failed connection.
    EXPECT_EQ(GetAccessRight("ftp://127.0.0.1/", user, project), "");

    // Every occurrence of a placeholder is replaced, not just the first: the user id appears in
    // the path and again in the query.
    const std::string url = privilegeUrl("https://pm/${user_uuid}/p/${project_uuid}?u=${user_uuid}",
                                         user, project);
    EXPECT_EQ(url,
              "https://pm/" + uuidText(user) + "/p/" + uuidText(project) + "?u=" + uuidText(user));
}

TEST_F(PartyTest, AnHttpsEndpointMustShowATrustedCertificateForItsName)
{
    TemporaryDirectory dir;
    const std::string command
        = "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2"
          " -subj /CN=localhost -addext subjectAltName=DNS:localhost -keyout '"
          + dir.file("key.pem") + "' -out '" + dir.file("cert.pem") + "' >/dev/null 2>&1";
    // Needs the openssl command on the machine. The certificate is self-signed and names only the
    // DNS name localhost, which the checks on the host name below rely on.
    ASSERT_EQ(std::system(command.c_str()), 0);
    PrivilegeEndpoint secure(dir.file("cert.pem"), dir.file("key.pem"));
    const auto user = boost::uuids::random_generator()();
    const auto project = boost::uuids::random_generator()();
    secure.setRight(uuidText(user), uuidText(project), "owner");

    // Not signed by a trusted authority: no right, and the endpoint never sees the question.
    EXPECT_EQ(GetAccessRight(secure.urlTemplate("https", "localhost"), user, project), "");
    EXPECT_EQ(secure.requestCount(), 0);

    // Trusted, but asked for under another name.
    const char *previous = std::getenv("SSL_CERT_FILE");
    // The value is copied because the pointer from getenv may no longer be valid once setenv has
    // changed the variable.
    const std::string saved = previous ? previous : "";
    // OpenSSL takes its default authorities from this variable. A self-signed certificate is its
    // own issuer, so naming it here lets it verify. The setting holds for the whole process and
    // has to be undone for later tests.
    setenv("SSL_CERT_FILE", dir.file("cert.pem").c_str(), 1);
    EXPECT_EQ(GetAccessRight(secure.urlTemplate("https", "127.0.0.1"), user, project), "");
    EXPECT_EQ(GetAccessRight(secure.urlTemplate("https", "localhost"), user, project), "owner");
    // Only the call under the certificate's own name got as far as sending its request.
    EXPECT_EQ(secure.requestCount(), 1);
    // The checks since the change are EXPECTs, which do not leave the function on failure, so this
    // point is reached even if one fails. A variable that was unset is removed again, not left
    // empty.
    if (previous)
        setenv("SSL_CERT_FILE", saved.c_str(), 1);
    else
        unsetenv("SSL_CERT_FILE");
}

TEST_F(PartyTest, OpeningWithoutARightIsRefused)
{
    TestProject project(Backend::Postgres);
    TESSARO_REQUIRE_PROJECT(project);
    auto a = member("owner", project);
    auto b = member("", project);
    // An unknown word as right is refused at opening with the same message as no right at all.
    auto c = member("guest", project);
    a->open(project);
    a->frames();

    for (Member *m : {b.get(), c.get()}) {
        const json::value reply = m->open(project);
        EXPECT_TRUE(reply.at("data").at("dbOpen").is_null());
        EXPECT_EQ(reply.at("errors").at(0).at("message"),
                  "user does not have access to the project");
        EXPECT_FALSE(m->server().isConnectedToDB());
        // The single frame is the member's own reply: a refused opening pushes no count to anyone.
        EXPECT_EQ(m->frames().size(), 1u);
    }
    const json::value reply = b->request(
        "mutation { dbOpen(name: \"p\", uuid: \"not-a-uuid\") { uuid } }");
    EXPECT_EQ(reply.at("errors").at(0).at("message"), "invalid UUID format: not-a-uuid");
    EXPECT_EQ(a->frames().size(), 0u);
    EXPECT_EQ(m_manager.memberCount(*parseUuid(project.uuid())), 1u);
}

// On SQLite the cloud keeps a project in "<uuid>.tpj" in its working directory, yet "dbOpen"
// answers the name the client gave. "dbClose" answers "close" also after a failed "dbOpen".
TEST_F(PartyTest, ACloudSqliteProjectAnswersTheGivenNameAndClosesAfterAFailure)
{
    TemporaryDirectory dir;
    // Remembers the working directory before the change below and returns to it at scope exit.
    // Being declared after dir, it is destroyed first, so the process has left the temporary
    // directory before that object goes.
    struct WorkingDirectory
    {
        const std::filesystem::path before = std::filesystem::current_path();
        ~WorkingDirectory() { std::filesystem::current_path(before); }
    } restore;
    std::filesystem::current_path(dir.path());
    const std::string project = uuidText(boost::uuids::random_generator()());
    Member a(m_manager, models::DatabaseSettings{});
    m_endpoint.setRight(a.userText(), project, "owner");

    // The name is a path that would lead out of the directory. It comes back unchanged in the
    // reply, while the two file checks show that the file is named by the UUID alone.
    json::value reply = a.request("mutation { dbOpen(name: \"../p.tpj\", uuid: \"" + project
                                  + "\") { name status access } }");
    EXPECT_EQ(reply.at("data").at("dbOpen"),
              json::parse(R"({"name":"../p.tpj","status":"open","access":"owner"})"));
    EXPECT_TRUE(std::filesystem::exists(dir.file(project + ".tpj")));
    EXPECT_FALSE(std::filesystem::exists(dir.file("../p.tpj")));

    // A project file that cannot be opened: the handle fails, and closing answers "close".
    const std::string unreadable = uuidText(boost::uuids::random_generator()());
    // A directory under the project file's name cannot be opened as a database, which makes the
    // opening fail although the right is granted.
    std::filesystem::create_directory(dir.file(unreadable + ".tpj"));
    m_endpoint.setRight(a.userText(), unreadable, "owner");
    reply = a.request("mutation { dbOpen(name: \"q\", uuid: \"" + unreadable + "\") { status } }");
    EXPECT_TRUE(reply.at("data").at("dbOpen").is_null());
    reply = a.request("mutation { dbClose { name status access } }");
    EXPECT_EQ(reply.at("data").at("dbClose"),
              json::parse(R"({"name":"","status":"close","access":""})"));
}

TEST_F(PartyTest, AnotherProjectOnTheSameConnectionLeavesTheEarlierParty)
{
    TestProject p(Backend::Postgres);
    TESSARO_REQUIRE_PROJECT(p);
    TestProject q(Backend::Postgres);
    TESSARO_REQUIRE_PROJECT(q);
    auto a = member("owner", p);
    auto b = member("write", p);
    // Rights are kept per pair of user and project, so b is "write" in p and "owner" in q.
    m_endpoint.setRight(b->userText(), q.uuid(), "owner");
    a->open(p);
    b->open(p);
    a->frames();
    b->frames();

    b->open(q);
    EXPECT_EQ(a->frames(), std::vector<std::string>{count(1)});
    // The first count is p's as b leaves it, the second is q's with b as its only member, and then
    // comes the reply to the opening.
    EXPECT_EQ(b->frames(), (std::vector<std::string>{count(1), count(1), "i_2"}));
    EXPECT_EQ(m_manager.memberCount(*parseUuid(p.uuid())), 1u);
    EXPECT_EQ(m_manager.memberCount(*parseUuid(q.uuid())), 1u);
    EXPECT_EQ(b->env().user().accessRight(), "owner");

    // b's mutations now reach q's party only.
    b->request(typenameMutation);
    EXPECT_EQ(a->frames().size(), 0u);
    EXPECT_EQ(b->frames().size(), 1u);
}

TEST_F(PartyTest, AnOlderConnectionOfTheUserLeavesTheNewerOnesMembershipAlone)
{
    TestProject project(Backend::Postgres);
    TESSARO_REQUIRE_PROJECT(project);
    auto other = member("owner", project);
    auto older = member("write", project);
    // Shares the older connection's user id, so the right registered for that user and project
    // covers it as well.
    auto newer = std::make_unique<Member>(m_manager, project.settings(), older->user());
    other->open(project);
    older->open(project);
    newer->open(project);
    const auto counters = newer->env().idManager();
    EXPECT_EQ(counters, other->env().idManager());
    // Three connections but two members: a party counts users, and the newer connection has taken
    // the older one's place.
    EXPECT_EQ(m_manager.memberCount(*parseUuid(project.uuid())), 2u);
    other->frames();
    newer->frames();

    // The older connection ends after the newer one has joined.
    older->server().close();
    older.reset();
    EXPECT_EQ(other->frames().size(), 0u);
    EXPECT_EQ(newer->frames().size(), 0u);
    EXPECT_TRUE(newer->server().isConnectedToDB());
    EXPECT_EQ(newer->env().idManager(), counters);
    newer->request(typenameMutation);
    EXPECT_EQ(other->frames().size(), 1u);

    // An environment that goes away without closing leaves its party too.
    newer.reset();
    EXPECT_EQ(other->frames(), std::vector<std::string>{count(1)});
    EXPECT_EQ(m_manager.memberCount(*parseUuid(project.uuid())), 1u);
}

TEST_F(PartyTest, AFailedReadLeavesWithTheLastMessage)
{
    TestProject project(Backend::Postgres);
    TESSARO_REQUIRE_PROJECT(project);
    auto a = member("owner", project);
    auto b = member("write", project);
    a->open(project);
    b->open(project);
    a->frames();
    b->frames();

    WSMessage last;
    last.status = 500;
    last.jsonData = errorBody("websocket: close 1006 (abnormal closure)");
    b->server().close(last);
    EXPECT_EQ(a->frames(), std::vector<std::string>{count(1)});
    // Read raw because summary() would reduce the last message to its empty id and hide the status
    // and the text.
    const auto frames = b->rawFrames();
    ASSERT_EQ(frames.size(), 2u);
    // The literal needs its own delimiter: the message ends in a parenthesis followed by a quote,
    // which would close a plain raw string too early.
    EXPECT_EQ(json::parse(frames[1]),
              json::parse(R"x({"msg_id":"","status":500,"json_data":{"errors":[{"message":)x"
                          R"x("websocket: close 1006 (abnormal closure)"}]}})x"));
}

} // namespace
} // namespace tessaro::testing
