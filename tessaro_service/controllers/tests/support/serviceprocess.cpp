#include "serviceprocess.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace tessaro::testing {

namespace {

std::string randomToken()
{
    std::random_device source;
    static constexpr char digits[] = "0123456789abcdef";
    std::string token;
    for (int i = 0; i < 64; ++i)
        token += digits[source() % 16];
    return token;
}

} // namespace

std::string ServiceProcess::binaryPath(const std::string &name)
{
    const char *dir = std::getenv("TESSARO_BIN_DIR");
    if (dir && *dir)
        return std::string(dir) + "/" + name;
    return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / name).string();
}

ServiceProcess::ServiceProcess(std::vector<std::string> arguments, std::string workDir,
                               std::map<std::string, std::string> environment,
                               const std::string &programName)
{
    const std::string program = binaryPath(programName);
    m_errorFile = workDir + "/.service-stderr-" + std::to_string(::getpid()) + "-"
                  + std::to_string(reinterpret_cast<uintptr_t>(this));

    std::vector<std::string> argvStrings{program};
    argvStrings.insert(argvStrings.end(), arguments.begin(), arguments.end());
    std::vector<char *> argv;
    for (auto &argument : argvStrings)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    if (const auto given = environment.find("TESSARO_LOCAL_TOKEN"); given != environment.end())
        m_localToken = given->second;
    else
        environment["TESSARO_LOCAL_TOKEN"] = m_localToken = randomToken();

    std::vector<std::string> envStrings;
    for (char **entry = environ; *entry; ++entry) {
        const std::string variable = *entry;
        const std::string name = variable.substr(0, variable.find('='));
        if (name != "token_private_key" && !environment.count(name))
            envStrings.push_back(variable);
    }
    for (const auto &[name, value] : environment)
        envStrings.push_back(name + "=" + value);
    std::vector<char *> envp;
    for (auto &variable : envStrings)
        envp.push_back(variable.data());
    envp.push_back(nullptr);

    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, m_errorFile.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addchdir_np(&actions, workDir.c_str());
    const int spawned = ::posix_spawn(&m_pid, program.c_str(), &actions, nullptr, argv.data(),
                                      envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    if (spawned != 0) {
        ::close(pipeFds[0]);
        throw std::runtime_error("cannot start " + program + ": " + std::strerror(spawned));
    }
    m_reader = std::thread([this, fd = pipeFds[0]] { readOutput(fd); });
}

ServiceProcess::~ServiceProcess()
{
    if (!m_exitCode) {
        ::kill(m_pid, SIGKILL);
        waitForExit(std::chrono::seconds(10));
    }
    if (m_reader.joinable())
        m_reader.join();
    std::remove(m_errorFile.c_str());
}

long ServiceProcess::statusKilobytes(const std::string &field) const
{
    std::ifstream status("/proc/" + std::to_string(m_pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field + ":", 0) == 0)
            return std::stol(line.substr(field.size() + 1));
    }
    return -1;
}

void ServiceProcess::readOutput(int fd)
{
    std::string pending;
    // Only what came since the last look is searched, so that a long line costs no more than
    // its length.
    size_t searched = 0;
    char buffer[65536];
    for (;;) {
        const ssize_t count = ::read(fd, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            break;
        pending.append(buffer, static_cast<size_t>(count));
        size_t newline;
        while ((newline = pending.find('\n', searched)) != std::string::npos) {
            std::lock_guard lock(m_mutex);
            m_lines.push_back(pending.substr(0, newline));
            pending.erase(0, newline + 1);
            searched = 0;
            m_changed.notify_all();
        }
        searched = pending.size();
    }
    ::close(fd);
    std::lock_guard lock(m_mutex);
    if (!pending.empty())
        m_lines.push_back(pending);
    m_outputClosed = true;
    m_changed.notify_all();
}

std::optional<std::string> ServiceProcess::waitForLine(
    const std::function<bool(const std::string &)> &match, std::chrono::milliseconds timeout)
{
    std::unique_lock lock(m_mutex);
    size_t checked = 0;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        for (; checked < m_lines.size(); ++checked) {
            if (match(m_lines[checked]))
                return m_lines[checked];
        }
        if (m_outputClosed)
            return std::nullopt;
        if (m_changed.wait_until(lock, deadline) == std::cv_status::timeout
            && checked == m_lines.size())
            return std::nullopt;
    }
}

unsigned short ServiceProcess::port(std::chrono::milliseconds timeout)
{
    const auto line
        = waitForLine([](const std::string &text) { return text.rfind("Port: ", 0) == 0; }, timeout);
    return line ? static_cast<unsigned short>(std::stoi(line->substr(6))) : 0;
}

std::vector<std::string> ServiceProcess::lines() const
{
    std::lock_guard lock(m_mutex);
    return m_lines;
}

std::optional<int> ServiceProcess::waitForExit(std::chrono::milliseconds timeout)
{
    if (m_exitCode)
        return m_exitCode;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        int status = 0;
        const pid_t result = ::waitpid(m_pid, &status, WNOHANG);
        if (result == m_pid) {
            m_exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            return m_exitCode;
        }
        if (std::chrono::steady_clock::now() >= deadline)
            return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

std::string ServiceProcess::standardError()
{
    std::ifstream file(m_errorFile);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

void ServiceProcess::kill(int signal)
{
    ::kill(m_pid, signal);
}

TemporaryDirectory::TemporaryDirectory()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "tessaro-test-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    m_path = pattern;
}

TemporaryDirectory::~TemporaryDirectory()
{
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

} // namespace tessaro::testing
