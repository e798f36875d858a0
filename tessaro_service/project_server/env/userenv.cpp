#include "userenv.h"

#include "console.h"
#include "uuidtext.h"


namespace tessaro {

UserEnv::UserEnv(const boost::uuids::uuid &user, std::shared_ptr<WS> conn,
                 PartyManager *partyManager, bool local, const models::DatabaseSettings &settings)
    : m_dbw(models::NewDBWrapper(settings))
    , m_user(user, std::move(conn))
    , m_partyManager(partyManager)
    , m_local(local)
    , m_settings(settings)
{
}

UserEnv::~UserEnv() = default;

std::optional<std::string> UserEnv::connect(const std::string &name, const std::string &uuid)
{
    std::string databaseName = name;
    const bool postgres = models::DatabaseSettings::isPostgres(m_settings.driver);

    if (!m_local) {
        const auto parsed = models::parseUuid(uuid);
        if (!parsed) {
            const std::string error = "invalid UUID format: " + uuid;
            console::printLine(error);
            return error;
        }
        // A cloud server never takes a client's text as a path: SQLite projects are named by
        // their UUID in the working directory.
        if (!postgres)
            databaseName = models::uuidText(*parsed) + ".tpj";
        // The right on a cloud project comes from the privilege endpoint through the party
        // manager; without one nobody has any.
        if (!m_partyManager)
            return std::string("user does not have access to the project");
    } else {
        m_user.setAccessRight("owner");
    }

    if (auto error = m_dbw->Open(databaseName, uuid))
        return error;

    const std::string projectKey = postgres ? projectKeyForUuid(models::uuidText(m_dbw->UUID()))
                                            : projectKeyForFile(databaseName);

    const auto db = m_dbw->DB();
    auto counters = db ? NewIDManager(*db) : nullptr;
    {
        std::lock_guard lock(m_mutex);
        m_idManager = std::move(counters);
        m_openProject = openProject(projectKey);
        if (m_idManager)
            m_openProject->addCounters(m_idManager);
    }
    m_dbw->setAccess(m_user.accessRight());
    return std::nullopt;
}

std::optional<std::string> UserEnv::disconnect(const WSMessage *)
{
    const auto error = m_dbw->Close();
    {
        std::lock_guard lock(m_mutex);
        m_idManager.reset();
        m_openProject.reset();
    }
    m_user.setAccessRight({});
    m_dbw->setAccess({});
    if (error) {
        processlog::write(*error);
        console::printLine(*error);
        return error;
    }
    return std::nullopt;
}

std::shared_ptr<models::Database> UserEnv::db() const
{
    return m_dbw->DB();
}

std::shared_ptr<IDManager> UserEnv::idManager() const
{
    std::lock_guard lock(m_mutex);
    return m_idManager;
}

void UserEnv::setIdManager(std::shared_ptr<IDManager> manager)
{
    std::lock_guard lock(m_mutex);
    m_idManager = std::move(manager);
}

std::shared_ptr<std::mutex> UserEnv::projectLock() const
{
    std::lock_guard lock(m_mutex);
    if (!m_openProject)
        return nullptr;
    return std::shared_ptr<std::mutex>(m_openProject, &m_openProject->writeLock());
}

} // namespace tessaro
