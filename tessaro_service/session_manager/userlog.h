#pragma once

#include "logfile.h"

#include <boost/uuid/uuid.hpp>

#include <chrono>
#include <memory>
#include <string>

namespace tessaro::sessions {

// The per-user logs of cloud connections: one file per user and local day, named by the log
// folder prefix (kept as given, so a folder needs its trailing separator), the user's UUID, "-"
// and the date as YYYY-MM-DD. The connections of one user on one day share one open file; it is
// closed when the last of them lets it go. A connection that lasts past midnight keeps the file
// of its first day.
class UserLog
{
public:
    static std::string fileName(const std::string &logdir, const boost::uuids::uuid &user,
                                std::chrono::system_clock::time_point start);

    // The shared log of the user for the local day of start; empty on failure, with error
    // set as by LogFile::open. Safe to call from several threads.
    static std::shared_ptr<LogFile> open(const std::string &logdir, const boost::uuids::uuid &user,
                                         std::string &error,
                                         std::chrono::system_clock::time_point start
                                         = std::chrono::system_clock::now());
};

} // namespace tessaro::sessions
