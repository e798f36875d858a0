#pragma once

#include <QEventLoop>
#include <QObject>
#include <QQuickWindow>
#include <QTimer>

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

} // namespace tessaro::bench
