#pragma once

#include <QObject>

class QSocketNotifier;

// Turns SIGTERM and SIGINT into the end of the event loop with exit code 0, as closing the main
// window does, so that the shutdown runs. The signal handler only writes to a socket pair; the
// event loop reads it. Handlers are installed while an instance exists, from the start of the
// program on: a signal read by an event loop that runs before the main one (a check or a load
// that waits) is kept in requested(), so that the main loop is not entered at all.
class TerminationSignals : public QObject
{
    Q_OBJECT

public:
    explicit TerminationSignals(QObject *parent = nullptr);
    ~TerminationSignals() override;

    bool requested() const { return m_requested; }

private:
    void onSignalled();

    QSocketNotifier *m_notifier = nullptr;
    bool m_requested = false;
};
