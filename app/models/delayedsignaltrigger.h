#pragma once

#include <QTimer>

// The debounce timer of the list models: change notices restart it, and its one timeout, a
// fixed interval after the last restart, runs the owner's expensive follow-up work once per
// burst of changes. Single-shot; not started by construction.
class DelayedSignalTrigger : public QTimer
{
    Q_OBJECT

public:
    DelayedSignalTrigger(int interval, QObject *parent);

public slots:
    // Pushes the timeout out to one full interval from now.
    void restart();
};
