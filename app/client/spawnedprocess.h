#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

#include <sys/types.h>

class QSocketNotifier;
class QTimer;

// A child process started with posix_spawn, its standard output and error read through pipes,
// its standard input /dev/null. Unlike a forked child, a spawned one never shares the parent's
// memory copy-on-write: starting it does not make the parent's next writes to every page fault,
// which on a large GUI process stalls the frames drawn while the child starts. Lives in one
// thread; the signals come from its event loop, or from inside waitForFinished().
class SpawnedProcess : public QObject
{
    Q_OBJECT

public:
    explicit SpawnedProcess(QObject *parent = nullptr);
    // A child still running is killed and reaped.
    ~SpawnedProcess() override;

    // Starts the program with the arguments, in that folder, with exactly that environment
    // ("NAME=value" entries). False, with errorString() set, when it cannot be started; a
    // process still running from an earlier start must have ended first.
    bool start(const QString &program, const QStringList &arguments, const QStringList &environment,
               const QString &workingDirectory);
    bool isRunning() const { return m_pid > 0; }
    qint64 processId() const { return m_pid; }
    QString errorString() const { return m_errorString; }

    // What the child has written since the last call.
    QByteArray readAllStandardOutput();
    QByteArray readAllStandardError();

    // Asks the child to end (SIGTERM), or ends it (SIGKILL).
    void terminate();
    void kill();
    // Reads the child's output and waits until it has ended, at most that long; whether it has.
    bool waitForFinished(int milliseconds);

signals:
    void readyReadStandardOutput();
    void readyReadStandardError();
    // The child has ended: its exit code, and whether a signal ended it.
    void finished(int exitCode, bool crashed);

private:
    struct Pipe
    {
        int fd = -1;
        QSocketNotifier *notifier = nullptr;
        QByteArray buffer;
    };

    // Reads what the pipe holds now; at its end the pipe is closed. Whether anything came.
    bool drain(Pipe &pipe);
    void closePipe(Pipe &pipe);
    void onReadable(Pipe &pipe, void (SpawnedProcess::*ready)());
    // Reaps the child when it has ended; whether it has.
    bool reap();
    void signalChild(int signal);

    pid_t m_pid = 0;
    Pipe m_stdout;
    Pipe m_stderr;
    QString m_errorString;
    // Looks for the end of a child whose pipes have both closed.
    QTimer *m_reaper = nullptr;
};
