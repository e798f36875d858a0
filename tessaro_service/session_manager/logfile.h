#pragma once

#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace tessaro::sessions {

// A log file opened for appending: each entry is one line that starts with the local date and
// time ("YYYY/MM/DD hh:mm:ss ") and ends with a line end. Entries of several threads never
// interleave. The file is closed when the object goes.
class LogFile
{
public:
    ~LogFile();
    LogFile(const LogFile &) = delete;
    LogFile &operator=(const LogFile &) = delete;

    // Opens path for appending, creating it with permissions 0666 less the process's umask.
    // Empty on failure, with error set to "open <path>: <reason>".
    static std::shared_ptr<LogFile> open(const std::string &path, std::string &error);

    // The line prefix for the local time of t: "YYYY/MM/DD hh:mm:ss ".
    static std::string linePrefix(std::chrono::system_clock::time_point t);

    // Writes one entry; a line end is added unless the message ends with one. False when the
    // file could not take it.
    bool write(std::string_view message);

    const std::string &path() const { return m_path; }

private:
    LogFile(std::string path, int fd);

    std::string m_path;
    int m_fd;
    std::mutex m_mutex;
};

} // namespace tessaro::sessions
