#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <sys/types.h>

namespace tessaro::testing {

// A tessaro-service process started for a test. Its standard output is read through a pipe line
// by line, as the application reads it.
class ServiceProcess
{
public:
    // Starts the service from TESSARO_BIN_DIR (or "bin" beside the test) in workDir. The
    // environment is the test's own without any "token_private_key", plus the given variables.
    // Unless they name "TESSARO_LOCAL_TOKEN", it holds a fresh random token, as the application
    // passes one to the local service; requests then send localAuthorization(). `program` names
    // the service's build: "tessaro-service-testhooks" is the one with the test hooks.
    ServiceProcess(std::vector<std::string> arguments, std::string workDir,
                   std::map<std::string, std::string> environment = {},
                   const std::string &program = "tessaro-service");
    ~ServiceProcess();

    ServiceProcess(const ServiceProcess &) = delete;
    ServiceProcess &operator=(const ServiceProcess &) = delete;

    // Waits for a line of standard output that satisfies the predicate; returns it.
    std::optional<std::string> waitForLine(const std::function<bool(const std::string &)> &match,
                                           std::chrono::milliseconds timeout);
    // The number of the first "Port: N" line, 0 when none came in time.
    unsigned short port(std::chrono::milliseconds timeout = std::chrono::seconds(10));
    std::vector<std::string> lines() const;

    // The exit code once the process has ended; nothing when it still runs after the timeout.
    std::optional<int> waitForExit(std::chrono::milliseconds timeout);
    std::string standardError();
    pid_t pid() const { return m_pid; }
    // The local token the service was started with (empty when none was given).
    const std::string &localToken() const { return m_localToken; }
    // A field of the process's /proc status in kB ("VmRSS", "VmHWM"), -1 when absent.
    long statusKilobytes(const std::string &field) const;
    void kill(int signal);

    static std::string binaryPath(const std::string &name);

private:
    void readOutput(int fd);

    pid_t m_pid = -1;
    std::string m_localToken;
    std::optional<int> m_exitCode;
    std::string m_errorFile;
    std::thread m_reader;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::string> m_lines;
    bool m_outputClosed = false;
};

// A fresh empty directory under the system's temporary folder, removed with the object.
class TemporaryDirectory
{
public:
    TemporaryDirectory();
    ~TemporaryDirectory();
    const std::string &path() const { return m_path; }
    std::string file(const std::string &name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

} // namespace tessaro::testing
