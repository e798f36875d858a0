#include "openprojects.h"

#include <algorithm>
#include <filesystem>
#include <map>

namespace tessaro {

namespace {

std::mutex registryMutex;
std::map<std::string, std::weak_ptr<OpenProject>> registry;

} // namespace

void OpenProject::addCounters(const std::shared_ptr<IDManager> &counters)
{
    std::lock_guard lock(m_countersMutex);
    m_counters.erase(std::remove_if(m_counters.begin(), m_counters.end(),
                                    [](const auto &entry) { return entry.expired(); }),
                     m_counters.end());
    // The members of a party share one set: it is registered once.
    for (const auto &entry : m_counters) {
        if (entry.lock() == counters)
            return;
    }
    m_counters.push_back(counters);
}

void OpenProject::raiseCounters(models::Database &db)
{
    IDManager stored(db);
    std::lock_guard lock(m_countersMutex);
    for (const auto &entry : m_counters) {
        const auto counters = entry.lock();
        if (!counters)
            continue;
        for (std::size_t i = 0; i < idCounterCount; ++i) {
            const auto counter = static_cast<IDCounter>(i);
            counters->raise(counter, stored.get(counter, false));
        }
    }
}

std::string projectKeyForFile(const std::string &path)
{
    std::error_code ec;
    const auto canonical = std::filesystem::weakly_canonical(path, ec);
    return "file:" + (ec ? path : canonical.string());
}

std::string projectKeyForUuid(const std::string &uuidText)
{
    return "uuid:" + uuidText;
}

std::shared_ptr<OpenProject> openProject(const std::string &projectKey)
{
    std::lock_guard lock(registryMutex);
    for (auto it = registry.begin(); it != registry.end();)
        it = it->second.expired() ? registry.erase(it) : std::next(it);
    auto &slot = registry[projectKey];
    auto project = slot.lock();
    if (!project) {
        project = std::make_shared<OpenProject>();
        slot = project;
    }
    return project;
}

std::shared_ptr<OpenProject> findOpenProject(const std::string &projectKey)
{
    std::lock_guard lock(registryMutex);
    const auto it = registry.find(projectKey);
    return it == registry.end() ? nullptr : it->second.lock();
}

} // namespace tessaro
