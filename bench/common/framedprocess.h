#pragma once

#include <QByteArray>
#include <QtGlobal>

namespace tessaro::bench {

// Before the application object exists: windows on the xcb platform (the display of
// XvfbDisplay), frames drawn on the GUI thread so that the frame signal arrives where the clock
// runs, and no messages unless BENCH_DEBUG is set.
inline void prepareFramedProcess()
{
    qputenv("QT_QPA_PLATFORM", "xcb");
    qputenv("QSG_RENDER_LOOP", "basic");
    if (qEnvironmentVariableIsEmpty("BENCH_DEBUG"))
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
}

} // namespace tessaro::bench
