#include "userlog.h"

#include <boost/uuid/uuid_io.hpp>

#include <ctime>
#include <map>
#include <mutex>

namespace tessaro::sessions {

namespace {

std::mutex openLogsMutex;
std::map<std::string, std::weak_ptr<LogFile>> openLogs;

} // namespace

std::string UserLog::fileName(const std::string &logdir, const boost::uuids::uuid &user,
                              std::chrono::system_clock::time_point start)
{
    const std::time_t seconds = std::chrono::system_clock::to_time_t(start);
    std::tm local{};
    localtime_r(&seconds, &local);
    char date[16];
    std::strftime(date, sizeof date, "%Y-%m-%d", &local);
    return logdir + boost::uuids::to_string(user) + "-" + date;
}

std::shared_ptr<LogFile> UserLog::open(const std::string &logdir, const boost::uuids::uuid &user,
                                       std::string &error,
                                       std::chrono::system_clock::time_point start)
{
    const std::string path = fileName(logdir, user, start);
    std::lock_guard<std::mutex> lock(openLogsMutex);
    for (auto it = openLogs.begin(); it != openLogs.end();) {
        if (it->second.expired())
            it = openLogs.erase(it);
        else
            ++it;
    }
    if (auto shared = openLogs[path].lock())
        return shared;
    auto log = LogFile::open(path, error);
    if (log)
        openLogs[path] = log;
    else
        openLogs.erase(path);
    return log;
}

} // namespace tessaro::sessions
