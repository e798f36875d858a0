#pragma once

#include <QCoreApplication>
#include <QThread>

// Debug builds stop when a list model, the batch registry or a session slot is used outside the
// GUI thread: their locks guard against re-entry on that thread, not against other threads.
inline void assertOnGuiThread(const char *where)
{
    Q_ASSERT_X(!QCoreApplication::instance()
                   || QThread::currentThread() == QCoreApplication::instance()->thread(),
               where, "called outside the GUI thread");
    Q_UNUSED(where)
}
