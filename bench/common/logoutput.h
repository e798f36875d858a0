#pragma once

#include <QString>
#include <QtGlobal>

namespace tessaro::bench {

// Drops the log output of the code under measurement, unless BENCH_DEBUG is set.
inline void dropLogOutputUnlessDebugging()
{
    if (qEnvironmentVariableIsEmpty("BENCH_DEBUG"))
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
}

} // namespace tessaro::bench
