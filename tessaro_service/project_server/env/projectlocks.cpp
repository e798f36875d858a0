#include "projectlocks.h"

#include <map>

namespace tessaro {

std::shared_ptr<std::mutex> projectLockFor(const std::string &projectKey)
{
    static std::mutex registryMutex;
    static std::map<std::string, std::weak_ptr<std::mutex>> registry;

    std::lock_guard lock(registryMutex);
    for (auto it = registry.begin(); it != registry.end();) {
        it = it->second.expired() ? registry.erase(it) : std::next(it);
    }
    auto &slot = registry[projectKey];
    auto projectLock = slot.lock();
    if (!projectLock) {
        projectLock = std::make_shared<std::mutex>();
        slot = projectLock;
    }
    return projectLock;
}

} // namespace tessaro
