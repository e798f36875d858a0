#include "console.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>

#include <fcntl.h>
#include <unistd.h>

namespace tessaro {

namespace {

std::mutex &consoleMutex()
{
    static std::mutex mutex;
    return mutex;
}

struct ProcessLogState
{
    std::mutex mutex;
    int fd = STDERR_FILENO;
};

ProcessLogState &logState()
{
    static ProcessLogState state;
    return state;
}

void writeAll(int fd, const char *data, size_t size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        data += written;
        size -= static_cast<size_t>(written);
    }
}

// The lines kept by the console batch of this thread while one is open; the buffer is kept for
// the next batch unless a large one made it grow.
thread_local bool t_batching = false;
thread_local std::string t_batch;
constexpr size_t keptBatchBuffer = 64 * 1024;

} // namespace

namespace console {

void print(std::string_view text)
{
    if (t_batching) {
        t_batch.append(text);
        return;
    }
    std::lock_guard lock(consoleMutex());
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

void printLine(std::string_view text)
{
    if (t_batching) {
        t_batch.append(text);
        t_batch.push_back('\n');
        return;
    }
    std::lock_guard lock(consoleMutex());
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

Batch::Batch()
    : m_outermost(!t_batching)
{
    t_batching = true;
}

Batch::~Batch()
{
    if (!m_outermost)
        return;
    t_batching = false;
    if (!t_batch.empty()) {
        std::lock_guard lock(consoleMutex());
        // Whatever stdio holds goes first; the lines then go out in one write.
        std::fflush(stdout);
        writeAll(STDOUT_FILENO, t_batch.data(), t_batch.size());
    }
    t_batch.clear();
    if (t_batch.capacity() > keptBatchBuffer)
        t_batch.shrink_to_fit();
}

} // namespace console

std::string logTimePrefix()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%Y/%m/%d %H:%M:%S ", &local);
    return buffer;
}

namespace processlog {

std::string openFile(const std::string &path)
{
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
    if (fd < 0)
        return "open " + path + ": " + std::strerror(errno);
    auto &state = logState();
    std::lock_guard lock(state.mutex);
    state.fd = fd;
    return {};
}

void write(std::string_view entry)
{
    std::string line = logTimePrefix();
    line.append(entry);
    if (line.empty() || line.back() != '\n')
        line.push_back('\n');
    auto &state = logState();
    std::lock_guard lock(state.mutex);
    writeAll(state.fd, line.data(), line.size());
}

void close()
{
    auto &state = logState();
    std::lock_guard lock(state.mutex);
    if (state.fd != STDERR_FILENO)
        ::close(state.fd);
    state.fd = STDERR_FILENO;
}

} // namespace processlog

} // namespace tessaro
