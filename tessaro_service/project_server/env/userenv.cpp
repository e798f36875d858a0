#include "userenv.h"

#include "console.h"
#include "partymanager.h"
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

UserEnv::~UserEnv()
{
    // A party never keeps an environment that is gone.
    if (isCloud())
        m_partyManager->Disconnect(m_user.user(), nullptr, this);
}

std::optional<std::string> UserEnv::connect(const std::string &name, const std::string &uuid)
{
    std::string databaseName = name;
    const bool postgres = models::DatabaseSettings::isPostgres(m_settings.driver);
    // The UUID is read once here; everything below takes the value.
    const std::optional<boost::uuids::uuid> parsed = parseUuid(uuid);

    if (!m_local) {
        if (!parsed) {
            const std::string error = "invalid UUID format: " + uuid;
            console::printLine(error);
            return error;
        }
        // A cloud server never takes a client's text as a path: SQLite projects are named by
        // their UUID in the working directory.
        if (!postgres)
            databaseName = uuidText(*parsed) + ".tpj";
        // The right on a cloud project comes from the privilege endpoint through the party
        // manager; without one nobody has any.
        if (!m_partyManager)
            return std::string("user does not have access to the project");
        const std::string right = m_partyManager->GetAccessRight(m_user.user(), *parsed);
        if (right != "owner" && right != "write" && right != "read")
            return std::string("user does not have access to the project");
        // A connection is in one party at a time: it leaves the party of the project it has open
        // (whose members learn the new count) before it opens the next one.
        m_partyManager->Disconnect(m_user.user(), nullptr, this);
        m_user.setAccessRight(right);
        std::lock_guard lock(m_mutex);
        m_projectUuid = *parsed;
    } else {
        m_user.setAccessRight("owner");
    }

    std::string projectKey;
    if (postgres) {
        projectKey = projectKeyForUuid(parsed ? uuidText(*parsed) : uuid);
    } else {
        projectKey = projectKeyForFile(databaseName);
    }
    const auto project = openProject(projectKey);
    {
        // Opening brings the tables up to date and re-creates the views: one connection at a
        // time per project, or concurrent opens of a party would fight over the same schema.
        std::lock_guard opening(project->openLock());
        // The handle answers the name the client gave, whatever file holds the project.
        // A text that is no UUID (only a local caller sends one) names the database as it is.
        auto error = parsed ? m_dbw->Open(name, *parsed, databaseName)
                            : m_dbw->Open(name, uuid, databaseName);
        if (error)
            return error;
    }

    if (isCloud()) {
        {
            std::lock_guard lock(m_mutex);
            m_idManager.reset();
            m_openProject = project;
        }
        // The party hands out the counters that all of its members share.
        m_partyManager->Join(*this);
    } else {
        const auto db = m_dbw->DB();
        auto counters = db ? NewIDManager(*db) : nullptr;
        std::lock_guard lock(m_mutex);
        m_idManager = std::move(counters);
        m_openProject = project;
        if (m_idManager)
            m_openProject->addCounters(m_idManager);
    }
    m_dbw->setAccess(m_user.accessRight());
    return std::nullopt;
}

std::optional<std::string> UserEnv::disconnect(const WSMessage *lastMessage)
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
    if (isCloud())
        m_partyManager->Disconnect(m_user.user(), lastMessage, this);
    return std::nullopt;
}

void UserEnv::closeForParty()
{
    m_dbw->Close();
    {
        std::lock_guard lock(m_mutex);
        m_idManager.reset();
        m_openProject.reset();
    }
    m_user.setAccessRight({});
    m_dbw->setAccess({});
}

void UserEnv::adoptCounters(std::shared_ptr<IDManager> counters)
{
    std::lock_guard lock(m_mutex);
    m_idManager = std::move(counters);
    if (m_openProject && m_idManager)
        m_openProject->addCounters(m_idManager);
}

boost::uuids::uuid UserEnv::projectUuid() const
{
    std::lock_guard lock(m_mutex);
    return m_projectUuid;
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
