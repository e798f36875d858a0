#pragma once

#include "logoutput.h"
#include "startup.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QString>
#include <QtGlobal>

namespace tessaro::bench {

// Before the application object exists: the application's own process settings, windows on the
// xcb platform (the display of XvfbDisplay), frames drawn on the GUI thread so that the frame
// signal arrives where the clock runs, and no messages unless BENCH_DEBUG is set.
inline void prepareFramedProcess()
{
    Startup::prepareProcess();
    qputenv("QT_QPA_PLATFORM", "xcb");
    qputenv("QSG_RENDER_LOOP", "basic");
    dropLogOutputUnlessDebugging();
}

// After the application object exists: the settings' organisation of every benchmark, the
// benchmark's name as the application name, and the version the application reports.
inline void nameBenchApplication(const char *name)
{
    QCoreApplication::setOrganizationName(QStringLiteral("TessaroBench"));
    QCoreApplication::setApplicationName(QString::fromLatin1(name));
    QCoreApplication::setApplicationVersion(QStringLiteral("2.5.3"));
}

} // namespace tessaro::bench
