#pragma once

#include "benchsupport.h"

#include <QEventLoop>
#include <QObject>
#include <QQuickWindow>
#include <QTimer>

#include <chrono>
#include <functional>

namespace tessaro::bench {

// Runs events until the window has shown its next frame, at most boundMs milliseconds; false
// when no frame came.
inline bool waitForFrame(QQuickWindow *window, int boundMs = 2000)
{
    QEventLoop loop;
    QTimer bound;
    bound.setSingleShot(true);
    QObject::connect(window, &QQuickWindow::frameSwapped, &loop, &QEventLoop::quit);
    QObject::connect(&bound, &QTimer::timeout, &loop, [&loop] { loop.exit(1); });
    bound.start(boundMs);
    return loop.exec() == 0;
}

// Calls `start` at the clock's start, then runs events until a frame is swapped at which `done`
// holds; the milliseconds to that swap (its time, not the loop's return), or -1 when none came
// within a minute.
inline double timeToFrame(QQuickWindow *window, const std::function<void()> &start,
                          const std::function<bool()> &done)
{
    QEventLoop loop;
    bool swapped = false;
    Clock::time_point stop;
    const QMetaObject::Connection watch = QObject::connect(window, &QQuickWindow::frameSwapped,
                                                           &loop, [&] {
                                                               if (!swapped && done()) {
                                                                   stop = Clock::now();
                                                                   swapped = true;
                                                                   loop.quit();
                                                               }
                                                           });
    QTimer bound;
    bound.setSingleShot(true);
    QObject::connect(&bound, &QTimer::timeout, &loop, &QEventLoop::quit);
    const Clock::time_point begin = Clock::now();
    start();
    bound.start(60000);
    if (!swapped)
        loop.exec();
    QObject::disconnect(watch);
    return swapped ? std::chrono::duration<double, std::milli>(stop - begin).count() : -1;
}

} // namespace tessaro::bench
