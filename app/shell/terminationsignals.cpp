/*
 * Carries a signal from the handler to the event loop through a static socket pair: the handler
 * writes a byte to one end, and a notifier on the other end reads it, sets the flag and ends the
 * loop. The pair is shared by the whole process, so only one instance may exist at a time.
 */
#include "terminationsignals.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int s_sockets[2] = {-1, -1};

void handleSignal(int)
{
    const char byte = 1;
    // Nothing else is safe in a signal handler; a full pipe already carries the request.
    [[maybe_unused]] const ssize_t written = ::write(s_sockets[0], &byte, 1);
}

void installHandler(int signal, void (*handler)(int))
{
    struct sigaction action = {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(signal, &action, nullptr);
}

} // namespace

TerminationSignals::TerminationSignals(QObject *parent)
    : QObject(parent)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, s_sockets) != 0)
        return;
    m_notifier = new QSocketNotifier(s_sockets[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationSignals::onSignalled);
    installHandler(SIGTERM, handleSignal);
    installHandler(SIGINT, handleSignal);
}

TerminationSignals::~TerminationSignals()
{
    if (!m_notifier)
        return;
    // The default actions come back before the sockets close, so that a late signal does not write
    // to a closed descriptor.
    installHandler(SIGTERM, SIG_DFL);
    installHandler(SIGINT, SIG_DFL);
    ::close(s_sockets[0]);
    ::close(s_sockets[1]);
    s_sockets[0] = s_sockets[1] = -1;
}

void TerminationSignals::onSignalled()
{
    char byte;
    [[maybe_unused]] const ssize_t read = ::read(s_sockets[1], &byte, 1);
    m_requested = true;
    QCoreApplication::exit(0);
}
