#pragma once

#include "idmanager.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace tessaro {

// What the connections of this process that have one project open share: the lock around the
// look-up and write of one key, the lock around opening its database, and the id counters in
// use, so that rows stored from outside (a whole-project document) move them past the stored ids.
class OpenProject
{
public:
    std::mutex &writeLock() { return m_writeLock; }
    // Held while a connection opens the project's database.
    std::mutex &openLock() { return m_openLock; }

    void addCounters(const std::shared_ptr<IDManager> &counters);
    // Raises every live counter set to the largest ids now stored in the database.
    void raiseCounters(models::Database &db);

private:
    std::mutex m_writeLock;
    std::mutex m_openLock;
    std::mutex m_countersMutex;
    std::vector<std::weak_ptr<IDManager>> m_counters;
};

// The key of a project file (its canonical path) or of a cloud project (its UUID text).
std::string projectKeyForFile(const std::string &path);
std::string projectKeyForUuid(const std::string &uuidText);

// The shared state of a project, created when the first connection opens it; it lives as long
// as somebody holds it.
std::shared_ptr<OpenProject> openProject(const std::string &projectKey);
// The shared state when some connection has the project open, else null.
std::shared_ptr<OpenProject> findOpenProject(const std::string &projectKey);

} // namespace tessaro
