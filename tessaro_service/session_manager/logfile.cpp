#include "logfile.h"

#include <cerrno>
#include <cstring>
#include <ctime>

#include <fcntl.h>
#include <unistd.h>

namespace tessaro::sessions {

LogFile::LogFile(std::string path, int fd)
    : m_path(std::move(path))
    , m_fd(fd)
{
}

LogFile::~LogFile()
{
    ::close(m_fd);
}

std::shared_ptr<LogFile> LogFile::open(const std::string &path, std::string &error)
{
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
    if (fd < 0) {
        error = "open " + path + ": " + std::strerror(errno);
        return nullptr;
    }
    return std::shared_ptr<LogFile>(new LogFile(path, fd));
}

std::string LogFile::linePrefix(std::chrono::system_clock::time_point t)
{
    const std::time_t seconds = std::chrono::system_clock::to_time_t(t);
    std::tm local{};
    localtime_r(&seconds, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y/%m/%d %H:%M:%S ", &local);
    return text;
}

bool LogFile::write(std::string_view message)
{
    std::string line = linePrefix(std::chrono::system_clock::now());
    line += message;
    if (line.back() != '\n')
        line += '\n';

    std::lock_guard<std::mutex> lock(m_mutex);
    std::size_t written = 0;
    while (written < line.size()) {
        const ssize_t n = ::write(m_fd, line.data() + written, line.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        written += static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace tessaro::sessions
