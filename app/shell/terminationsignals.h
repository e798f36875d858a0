#pragma once

#include <QObject>

class QSocketNotifier;

// Turns SIGTERM and SIGINT into the end of the event loop with exit code 0, as closing the main
// window does, so that the shutdown runs. The signal handler only writes to a socket pair; the
// event loop reads it. Handlers are installed while an instance exists.
class TerminationSignals : public QObject
{
    Q_OBJECT

public:
    explicit TerminationSignals(QObject *parent = nullptr);
    ~TerminationSignals() override;

private:
    void onSignalled();

    QSocketNotifier *m_notifier = nullptr;
};
