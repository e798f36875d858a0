/*
 * Starts a child with posix_spawn, collects its output through two non-blocking pipes and reports
 * its end once. Socket notifiers lead to onReadable(), which fills the buffers through drain();
 * when both pipes have closed, reap() looks for the exit status, repeated by a timer until the
 * child is gone. waitForFinished() does the same work in its own loop, without the event loop. A
 * positive m_pid marks a child not yet reaped, and only reap() emits finished().
 */
#include "spawnedprocess.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// How often the end of a child whose pipes have closed is looked for.
constexpr int ReapIntervalMs = 5;

// Null-terminated pointers into the strings, which must outlive them.
std::vector<char *> pointersTo(std::vector<QByteArray> &strings)
{
    // The strings are taken by non-const reference because data() gives a writable pointer, as the
    // argument arrays of posix_spawn require, and detaches a shared string first.
    std::vector<char *> pointers;
    pointers.reserve(strings.size() + 1);
    for (QByteArray &string : strings)
        pointers.push_back(string.data());
    pointers.push_back(nullptr);
    return pointers;
}

} // namespace

SpawnedProcess::SpawnedProcess(QObject *parent)
    : QObject(parent)
    , m_reaper(new QTimer(this))
{
    m_reaper->setInterval(ReapIntervalMs);
    connect(m_reaper, &QTimer::timeout, this, &SpawnedProcess::reap);
}

SpawnedProcess::~SpawnedProcess()
{
    // The wait blocks until the killed child is gone, so that no zombie stays behind; a signal
    // that interrupts it only repeats it. No finished() is emitted here.
    if (m_pid > 0) {
        ::kill(m_pid, SIGKILL);
        while (::waitpid(m_pid, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
    closePipe(m_stdout);
    closePipe(m_stderr);
}

bool SpawnedProcess::start(const QString &program, const QStringList &arguments,
                           const QStringList &environment, const QString &workingDirectory)
{
    if (m_pid > 0) {
        m_errorString = QStringLiteral("the earlier process still runs");
        return false;
    }
    // An earlier run may have left output unread; it is dropped, so that it does not mix with that
    // of the new child.
    closePipe(m_stdout);
    closePipe(m_stderr);
    m_stdout.buffer.clear();
    m_stderr.buffer.clear();

    int output[2];
    int error[2];
    // O_CLOEXEC keeps these descriptors out of every program this process executes. The child
    // still gets its output, because the copies made by dup2 do not carry the flag.
    if (::pipe2(output, O_CLOEXEC) != 0) {
        m_errorString = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    if (::pipe2(error, O_CLOEXEC) != 0) {
        m_errorString = QString::fromLocal8Bit(std::strerror(errno));
        ::close(output[0]);
        ::close(output[1]);
        return false;
    }

    // The program is its own first argument, argv[0]. Both byte vectors have to live until
    // posix_spawn returns, since argv and envp only point into them.
    std::vector<QByteArray> argumentBytes{QFile::encodeName(program)};
    for (const QString &argument : arguments)
        argumentBytes.push_back(argument.toLocal8Bit());
    std::vector<QByteArray> environmentBytes;
    for (const QString &entry : environment)
        environmentBytes.push_back(entry.toLocal8Bit());
    std::vector<char *> argv = pointersTo(argumentBytes);
    std::vector<char *> envp = pointersTo(environmentBytes);
    const QByteArray folder = QFile::encodeName(workingDirectory);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, error[1], STDERR_FILENO);
    // An empty folder leaves the child in the parent's working directory. The change happens
    // before the program is executed, so a relative program path is looked up from the new folder.
    if (!folder.isEmpty())
        posix_spawn_file_actions_addchdir_np(&actions, folder.constData());
    // The child starts with no signal blocked and SIGPIPE at its default, whatever this thread
    // has set.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    pid_t pid = 0;
    // posix_spawn returns the error number instead of setting errno, and takes the program as a
    // path without searching PATH.
    const int spawned = ::posix_spawn(&pid, argv.front(), &actions, &attributes, argv.data(),
                                      envp.data());
    posix_spawnattr_destroy(&attributes);
    // The parent's write ends are closed right after this, on success and failure alike: while one
    // stayed open, read() would never report the end of that pipe.
    posix_spawn_file_actions_destroy(&actions);
    ::close(output[1]);
    ::close(error[1]);
    if (spawned != 0) {
        m_errorString = QString::fromLocal8Bit(std::strerror(spawned));
        ::close(output[0]);
        ::close(error[0]);
        return false;
    }
    m_pid = pid;
    m_errorString.clear();

    // Non-blocking mode is what lets drain() read until nothing is left without hanging. The
    // lambda may hold the pipe by reference because both pipes are members of this object, which
    // is also the receiver of the connection.
    const auto watch = [this](Pipe &pipe, int fd, void (SpawnedProcess::*ready)()) {
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
        pipe.fd = fd;
        pipe.notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
        connect(pipe.notifier, &QSocketNotifier::activated, this,
                [this, &pipe, ready] { onReadable(pipe, ready); });
    };
    watch(m_stdout, output[0], &SpawnedProcess::readyReadStandardOutput);
    watch(m_stderr, error[0], &SpawnedProcess::readyReadStandardError);
    return true;
}

QByteArray SpawnedProcess::readAllStandardOutput()
{
    return std::exchange(m_stdout.buffer, QByteArray());
}

QByteArray SpawnedProcess::readAllStandardError()
{
    return std::exchange(m_stderr.buffer, QByteArray());
}

void SpawnedProcess::terminate()
{
    signalChild(SIGTERM);
}

void SpawnedProcess::kill()
{
    signalChild(SIGKILL);
}

bool SpawnedProcess::waitForFinished(int milliseconds)
{
    QDeadlineTimer deadline(milliseconds);
    for (;;) {
        // Checked before the deadline, so a wait of 0 ms still notices a child that has already
        // ended.
        if (m_pid <= 0 || reap())
            return true;
        if (deadline.hasExpired())
            return false;
        // The output is read meanwhile, so that a child writing its last lines never blocks.
        pollfd fds[2];
        nfds_t count = 0;
        for (const Pipe *pipe : {&m_stdout, &m_stderr}) {
            if (pipe->fd >= 0)
                fds[count++] = pollfd{pipe->fd, POLLIN, 0};
        }
        // The wait is cut into slices because the end of the child need not show on the pipes: a
        // descendant may hold them open, or both may be closed already, when poll() merely sleeps.
        // With 3 ms left the slice is 3, not 5.
        const int slice = int(qMin<qint64>(ReapIntervalMs, deadline.remainingTime()));
        ::poll(count > 0 ? fds : nullptr, count, slice);
        if (drain(m_stdout))
            emit readyReadStandardOutput();
        if (drain(m_stderr))
            emit readyReadStandardError();
    }
}

bool SpawnedProcess::drain(Pipe &pipe)
{
    bool came = false;
    char chunk[65536];
    // Reads until the pipe is empty for now (EAGAIN) or has ended. A count of 0 or any other error
    // closes the pipe, which sets fd to -1 and so ends the loop.
    while (pipe.fd >= 0) {
        const ssize_t count = ::read(pipe.fd, chunk, sizeof chunk);
        if (count > 0) {
            pipe.buffer.append(chunk, int(count));
            came = true;
        } else if (count < 0 && errno == EINTR) {
            continue;
        } else if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            break;
        } else {
            closePipe(pipe);
        }
    }
    return came;
}

void SpawnedProcess::closePipe(Pipe &pipe)
{
    // Does nothing on a closed pipe, so callers need not check. The notifier is disabled before
    // the descriptor is closed, as the system may hand the same number to another file. The buffer
    // stays, so output already read can still be fetched.
    if (pipe.fd < 0)
        return;
    // Possibly called from the notifier's own signal: it goes once that has returned.
    pipe.notifier->setEnabled(false);
    pipe.notifier->deleteLater();
    pipe.notifier = nullptr;
    ::close(pipe.fd);
    pipe.fd = -1;
}

void SpawnedProcess::onReadable(Pipe &pipe, void (SpawnedProcess::*ready)())
{
    if (drain(pipe))
        emit(this->*ready)();
    // Both pipes closed: the child has ended, or soon will.
    if (m_pid > 0 && m_stdout.fd < 0 && m_stderr.fd < 0 && !reap())
        m_reaper->start();
}

bool SpawnedProcess::reap()
{
    // Also stops the timer when waitForFinished() or an earlier call has already reaped the child.
    if (m_pid <= 0) {
        m_reaper->stop();
        return true;
    }
    int status = 0;
    pid_t ended = ::waitpid(m_pid, &status, WNOHANG);
    while (ended < 0 && errno == EINTR)
        ended = ::waitpid(m_pid, &status, WNOHANG);
    // With WNOHANG, 0 means that the child still runs.
    if (ended == 0)
        return false;
    // Cleared before any signal goes out: slots then see isRunning() as false, a nested reap()
    // cannot emit finished() again, and signalChild() cannot hit a process that has been given the
    // same number.
    m_pid = 0;
    m_reaper->stop();
    // The last output, written just before the end.
    if (drain(m_stdout))
        emit readyReadStandardOutput();
    if (drain(m_stderr))
        emit readyReadStandardError();
    closePipe(m_stdout);
    closePipe(m_stderr);
    // Reaped elsewhere (ended < 0): its status is unknown.
    const bool crashed = ended < 0 || WIFSIGNALED(status);
    // An exit with 3 gives (3, false), an end by SIGKILL gives (-1, true), and an unknown status
    // also gives (-1, true).
    emit finished(ended > 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1, crashed);
    return true;
}

void SpawnedProcess::signalChild(int signal)
{
    // The check matters beyond saving a call: kill() with process number 0 would signal this
    // process's whole group.
    if (m_pid > 0)
        ::kill(m_pid, signal);
}
