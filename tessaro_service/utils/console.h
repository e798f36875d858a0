#pragma once

#include <string>
#include <string_view>

namespace tessaro {

// Standard output of the service. Every write is flushed at once: the application reads the port
// line through a pipe. Writes from different threads never interleave.
namespace console {

void printLine(std::string_view text);
void print(std::string_view text);

// While one lives, what its thread prints is kept and written when it ends, in one write, in the
// order printed. Nested ones leave it to the outermost.
class Batch
{
public:
    Batch();
    ~Batch();
    Batch(const Batch &) = delete;
    Batch &operator=(const Batch &) = delete;

private:
    bool m_outermost;
};

} // namespace console

// The process log: standard error until a log file is opened. Each entry starts with the local
// date and time ("YYYY/MM/DD hh:mm:ss ") and ends with a line end.
namespace processlog {

// Opens the file for appending (created with mode 0666 less the umask). Returns the error text.
std::string openFile(const std::string &path);
void write(std::string_view entry);
void close();

} // namespace processlog

// "YYYY/MM/DD hh:mm:ss " in local time, the prefix of every log entry.
std::string logTimePrefix();

} // namespace tessaro
