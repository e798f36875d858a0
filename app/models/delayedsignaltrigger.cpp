/*
 * A single-shot timer whose restart() drops the running wait and begins a new one.
 */
#include "delayedsignaltrigger.h"

DelayedSignalTrigger::DelayedSignalTrigger(int interval, QObject *parent)
    : QTimer(parent)
{
    setInterval(interval);
    setSingleShot(true);
}

void DelayedSignalTrigger::restart()
{
    stop();
    start();
}
