#include "memorysessionstore.h"
#include "postgressessionstore.h"
#include "sessionregistry.h"

#include <boost/uuid/random_generator.hpp>
#include <boost/uuid/uuid_io.hpp>

#include <gtest/gtest.h>
#include <pqxx/pqxx>

#include <cstdlib>
#include <random>

#include <unistd.h>

using namespace tessaro::sessions;
using boost::uuids::uuid;

namespace {

std::string env(const char *name)
{
    const char *value = std::getenv(name);
    return value ? value : "";
}

// A database of its own on the test server, dropped at the end. Its name holds a quote, a
// backslash and a blank, so that only a well-quoted connection string reaches it.
class SessionDatabase : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_settings.host = env("TESSARO_TEST_PG_HOST");
        m_settings.port = env("TESSARO_TEST_PG_PORT");
        m_settings.user = env("TESSARO_TEST_PG_USER");
        if (m_settings.host.empty() || m_settings.port.empty() || m_settings.user.empty()) {
            if (env("TESSARO_TEST_PG_OPTIONAL") == "1")
                GTEST_SKIP() << "no PostgreSQL server given";
            FAIL() << "PostgreSQL tests need TESSARO_TEST_PG_HOST, TESSARO_TEST_PG_PORT and "
                      "TESSARO_TEST_PG_USER (run them through scripts/with-postgres.sh), or "
                      "TESSARO_TEST_PG_OPTIONAL=1 to skip them";
        }
        m_settings.sslmode = "disable";
        m_settings.dbname = "tessaro sessions 'test\\" + std::to_string(::getpid()) + "_"
                            + std::to_string(std::random_device()());
        admin([&](pqxx::nontransaction &tx) {
            tx.exec("CREATE DATABASE " + tx.quote_name(m_settings.dbname));
        });
        m_created = true;
    }

    void TearDown() override
    {
        if (m_created) {
            admin([&](pqxx::nontransaction &tx) {
                tx.exec("DROP DATABASE IF EXISTS " + tx.quote_name(m_settings.dbname)
                        + " WITH (FORCE)");
            });
        }
    }

    template<typename Work>
    void admin(Work &&work)
    {
        SessionStoreSettings settings = m_settings;
        settings.dbname = "postgres";
        pqxx::connection connection(PostgresSessionStore::connectionString(settings));
        pqxx::nontransaction tx(connection);
        work(tx);
    }

    template<typename Work>
    void inDatabase(Work &&work)
    {
        pqxx::connection connection(PostgresSessionStore::connectionString(m_settings));
        pqxx::work tx(connection);
        work(tx);
        tx.commit();
    }

    std::vector<std::string> columns()
    {
        std::vector<std::string> names;
        inDatabase([&](pqxx::work &tx) {
            for (const auto &row : tx.exec("SELECT column_name || ' ' || data_type FROM "
                                           "information_schema.columns WHERE table_name = "
                                           "'sessions' ORDER BY ordinal_position"))
                names.push_back(row[0].c_str());
        });
        return names;
    }

    SessionStoreSettings m_settings;
    bool m_created = false;
    std::vector<std::string> m_lines;
    Diagnostics m_collect = [this](const std::string &line) { m_lines.push_back(line); };
};

} // namespace

TEST(SessionStoreSettings, QuotesEveryValueAndLeavesOutEmptyOnes)
{
    const struct
    {
        const char *name;
        SessionStoreSettings settings;
        std::string expected;
    } cases[] = {
        {"all values",
         {"db.example", "5432", "svc", "pw", "sessions", "require"},
         "host='db.example' port='5432' user='svc' password='pw' dbname='sessions' "
         "sslmode='require'"},
        {"quotes, backslashes and blanks",
         {"h", "1", "u", "p' sslmode='disable", "a b\\c", ""},
         "host='h' port='1' user='u' password='p\\' sslmode=\\'disable' dbname='a b\\\\c'"},
        {"empty values", {"", "", "", "", "sessions", ""}, "dbname='sessions'"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PostgresSessionStore::connectionString(c.settings), c.expected);
    }
}

TEST_F(SessionDatabase, StoresRowsPerUserAndTakesOverThroughThem)
{
    PostgresSessionStore store(m_settings, m_collect);
    EXPECT_TRUE(m_lines.empty()) << m_lines.front();
    EXPECT_EQ(columns(), (std::vector<std::string>{"id uuid", "user_uuid uuid",
                                                   "timestamp timestamp with time zone"}));

    boost::uuids::random_generator next;
    const uuid alice = next(), bob = next();
    const uuid first = next(), second = next(), bobs = next(), elsewhere = next();
    SessionRegistry sessions(m_collect);
    auto firstSignal = sessions.subscribe(first);
    auto secondSignal = sessions.subscribe(second);
    auto bobSignal = sessions.subscribe(bobs);

    const auto before = std::chrono::system_clock::now();
    EXPECT_TRUE(store.AddSession(first, alice));
    EXPECT_TRUE(store.AddSession(second, alice));
    EXPECT_FALSE(store.AddSession(second, bob)) << "a row with that id exists";
    EXPECT_TRUE(store.AddSession(bobs, bob));
    inDatabase([&](pqxx::work &tx) { // a connection served by another process
        tx.exec_params("INSERT INTO sessions VALUES ($1::uuid, $2::uuid, now())",
                       to_string(elsewhere), to_string(alice));
    });
    inDatabase([&](pqxx::work &tx) {
        const auto row = tx.exec_params1(
            "SELECT user_uuid::text, extract(epoch FROM \"timestamp\")::float8 FROM sessions "
            "WHERE id = $1::uuid",
            to_string(second));
        EXPECT_EQ(row[0].as<std::string>(), to_string(alice));
        const double stored = row[1].as<double>();
        const double now = std::chrono::duration<double>(before.time_since_epoch()).count();
        EXPECT_NEAR(stored, now, 5.0);
    });
    auto listed = store.GetSessions(alice);
    std::sort(listed.begin(), listed.end());
    std::vector<uuid> expected{first, second, elsewhere};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(listed, expected);

    m_lines.clear();
    sessions.takeOver(store, alice);
    EXPECT_EQ(std::count(m_lines.begin(), m_lines.end(), "published message"), 2);
    EXPECT_EQ(std::count(m_lines.begin(), m_lines.end(), "default message"), 1);
    EXPECT_EQ(firstSignal->outcome(), TakeoverSignal::Outcome::TakeOver);
    EXPECT_EQ(secondSignal->outcome(), TakeoverSignal::Outcome::TakeOver);
    EXPECT_EQ(bobSignal->outcome(), TakeoverSignal::Outcome::Pending);
    EXPECT_TRUE(store.GetSessions(alice).empty()) << "rows of other processes go too";
    EXPECT_EQ(store.GetSessions(bob), std::vector<uuid>{bobs});

    store.RemoveSession(bobs);
    store.RemoveSession(bobs);
    EXPECT_TRUE(store.GetSessions(bob).empty());
    for (const auto &line : m_lines)
        EXPECT_EQ(line.find("session store:"), std::string::npos) << line;
}

TEST_F(SessionDatabase, AddsMissingColumnsAndDropsNothing)
{
    const uuid kept = boost::uuids::random_generator()();
    inDatabase([&](pqxx::work &tx) {
        tx.exec("CREATE TABLE sessions (id uuid PRIMARY KEY, note text)");
        tx.exec_params("INSERT INTO sessions (id, note) VALUES ($1::uuid, 'kept')", to_string(kept));
    });
    PostgresSessionStore store(m_settings, m_collect);
    EXPECT_TRUE(m_lines.empty()) << m_lines.front();
    EXPECT_EQ(columns(), (std::vector<std::string>{"id uuid", "note text", "user_uuid uuid",
                                                   "timestamp timestamp with time zone"}));
    inDatabase([&](pqxx::work &tx) {
        EXPECT_EQ(tx.exec1("SELECT note FROM sessions")[0].as<std::string>(), "kept");
    });
    // A second store on the same database finds everything in place.
    PostgresSessionStore again(m_settings, m_collect);
    EXPECT_TRUE(m_lines.empty()) << m_lines.front();
}

TEST_F(SessionDatabase, UnreachableStoreFailsQuietlyAndRecovers)
{
    SessionStoreSettings wrong = m_settings;
    wrong.password = "pw-not-for-logs";
    wrong.dbname += " missing";
    PostgresSessionStore unreachable(wrong, m_collect);
    ASSERT_EQ(m_lines.size(), 1u);
    EXPECT_EQ(m_lines[0].rfind("session store: ", 0), 0u) << m_lines[0];

    const uuid user = boost::uuids::random_generator()();
    EXPECT_FALSE(unreachable.AddSession(user, user));
    EXPECT_TRUE(unreachable.GetSessions(user).empty());
    unreachable.RemoveSession(user);
    for (const auto &line : m_lines)
        EXPECT_EQ(line.find("pw-not-for-logs"), std::string::npos) << line;

    // The database appears later: the next call connects and prepares the table.
    admin([&](pqxx::nontransaction &tx) {
        tx.exec("CREATE DATABASE " + tx.quote_name(wrong.dbname));
    });
    EXPECT_TRUE(unreachable.AddSession(user, user));
    EXPECT_EQ(unreachable.GetSessions(user), std::vector<uuid>{user});

    // A connection that broke is replaced on the next call, which still succeeds.
    admin([&](pqxx::nontransaction &tx) {
        tx.exec_params("SELECT pg_terminate_backend(pid) FROM pg_stat_activity "
                       "WHERE datname = $1 AND pid <> pg_backend_pid()",
                       wrong.dbname);
    });
    m_lines.clear();
    EXPECT_EQ(unreachable.GetSessions(user), std::vector<uuid>{user});
    EXPECT_EQ(m_lines.size(), 2u) << "the diagnostic line and the broken connection's error";

    admin([&](pqxx::nontransaction &tx) {
        tx.exec("DROP DATABASE " + tx.quote_name(wrong.dbname) + " WITH (FORCE)");
    });
}
