#include "postgressessionstore.h"

#include <boost/uuid/string_generator.hpp>
#include <boost/uuid/uuid_io.hpp>

#include <pqxx/pqxx>

#include <ctime>
#include <mutex>
#include <optional>

namespace tessaro::sessions {

namespace {

// Connecting gives up after this many seconds, so that a call never hangs on an unreachable
// host for the system's TCP time-out.
constexpr const char *connectTimeout = "10";

void appendValue(std::string &out, const char *name, const std::string &value)
{
    if (value.empty())
        return;
    if (!out.empty())
        out += ' ';
    out += name;
    out += "='";
    for (const char c : value) {
        if (c == '\\' || c == '\'')
            out += '\\';
        out += c;
    }
    out += '\'';
}

std::string utcTimestamp(std::chrono::system_clock::time_point now)
{
    using namespace std::chrono;
    const auto micros = duration_cast<microseconds>(now.time_since_epoch()).count();
    const std::time_t secs = static_cast<std::time_t>(micros / 1000000);
    std::tm tm{};
    gmtime_r(&secs, &tm);
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%06lld+00", tm.tm_year + 1900,
                  tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec,
                  static_cast<long long>(micros % 1000000));
    return text;
}

} // namespace

class PostgresSessionStorePrivate
{
public:
    PostgresSessionStorePrivate(const SessionStoreSettings &settings, const Diagnostics &out)
        : m_connectionString(PostgresSessionStore::connectionString(settings))
        , m_password(settings.password)
        , m_out(out)
    {
        m_connectionString += " connect_timeout='";
        m_connectionString += connectTimeout;
        m_connectionString += '\'';
    }

    // Runs work on the connection, connecting (and preparing the table) first when needed.
    // An earlier connection that turns out to be broken is dropped and the work tried once more
    // on a new one.
    template<typename Work>
    bool run(Work &&work)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (bool retry = true; retry;) {
            retry = m_connection != nullptr;
            try {
                if (!m_connection)
                    connect();
                work(*m_connection);
                return true;
            } catch (const pqxx::broken_connection &e) {
                report(e.what());
                m_connection.reset();
            } catch (const std::exception &e) {
                report(e.what());
                if (m_connection && !m_connection->is_open())
                    m_connection.reset();
                return false;
            }
        }
        return false;
    }

private:
    void connect()
    {
        auto connection = std::make_unique<pqxx::connection>(m_connectionString);
        prepareTable(*connection);
        m_connection = std::move(connection);
    }

    // Creates "sessions" when missing and adds missing columns; nothing is dropped.
    static void prepareTable(pqxx::connection &connection)
    {
        pqxx::work work(connection);
        work.exec("CREATE TABLE IF NOT EXISTS sessions (id uuid PRIMARY KEY, user_uuid uuid, "
                  "\"timestamp\" timestamp with time zone)");
        work.exec("ALTER TABLE sessions ADD COLUMN IF NOT EXISTS id uuid PRIMARY KEY");
        work.exec("ALTER TABLE sessions ADD COLUMN IF NOT EXISTS user_uuid uuid");
        work.exec("ALTER TABLE sessions ADD COLUMN IF NOT EXISTS \"timestamp\" "
                  "timestamp with time zone");
        work.commit();
    }

    void report(std::string message)
    {
        // Database messages do not carry the password; make sure of it all the same.
        if (!m_password.empty()) {
            for (auto pos = message.find(m_password); pos != std::string::npos;
                 pos = message.find(m_password, pos))
                message.replace(pos, m_password.size(), "***");
        }
        while (!message.empty() && (message.back() == '\n' || message.back() == ' '))
            message.pop_back();
        m_out("session store: " + message);
    }

    std::string m_connectionString;
    std::string m_password;
    Diagnostics m_out;
    std::mutex m_mutex;
    std::unique_ptr<pqxx::connection> m_connection;
};

PostgresSessionStore::PostgresSessionStore(const SessionStoreSettings &settings, Diagnostics out)
    : SessionStore(std::move(out))
    , d(std::make_unique<PostgresSessionStorePrivate>(settings, m_out))
{
    d->run([](pqxx::connection &) {});
}

PostgresSessionStore::~PostgresSessionStore() = default;

std::string PostgresSessionStore::connectionString(const SessionStoreSettings &settings)
{
    std::string out;
    appendValue(out, "host", settings.host);
    appendValue(out, "port", settings.port);
    appendValue(out, "user", settings.user);
    appendValue(out, "password", settings.password);
    appendValue(out, "dbname", settings.dbname);
    appendValue(out, "sslmode", settings.sslmode);
    return out;
}

bool PostgresSessionStore::addRow(const boost::uuids::uuid &session, const boost::uuids::uuid &user)
{
    bool stored = false;
    const std::string timestamp = utcTimestamp(std::chrono::system_clock::now());
    d->run([&](pqxx::connection &connection) {
        pqxx::work work(connection);
        const auto result
            = work.exec_params("INSERT INTO sessions (id, user_uuid, \"timestamp\") "
                               "SELECT $1::uuid, $2::uuid, $3::timestamptz "
                               "WHERE NOT EXISTS (SELECT 1 FROM sessions WHERE id = $1::uuid)",
                               boost::uuids::to_string(session), boost::uuids::to_string(user),
                               timestamp);
        work.commit();
        stored = result.affected_rows() == 1;
    });
    return stored;
}

std::vector<boost::uuids::uuid> PostgresSessionStore::rowsOf(const boost::uuids::uuid &user)
{
    std::vector<boost::uuids::uuid> sessions;
    d->run([&](pqxx::connection &connection) {
        pqxx::work work(connection);
        const auto result = work.exec_params("SELECT id FROM sessions WHERE user_uuid = $1::uuid",
                                             boost::uuids::to_string(user));
        work.commit();
        sessions.clear();
        for (const auto &row : result)
            sessions.push_back(boost::uuids::string_generator()(row[0].c_str()));
    });
    return sessions;
}

void PostgresSessionStore::removeRow(const boost::uuids::uuid &session)
{
    d->run([&](pqxx::connection &connection) {
        pqxx::work work(connection);
        work.exec_params("DELETE FROM sessions WHERE id = $1::uuid",
                         boost::uuids::to_string(session));
        work.commit();
    });
}

} // namespace tessaro::sessions
