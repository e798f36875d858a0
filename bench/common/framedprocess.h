#pragma once

#include "logoutput.h"
#include "startup.h"
#include "xvfbdisplay.h"

#include <QApplication>
#include <QByteArray>
#include <QCoreApplication>
#include <QString>
#include <QtGlobal>

#include <cstdio>
#include <memory>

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

// The application of a benchmark of frames: a display (an Xvfb of its own when DISPLAY is unset)
// and, once the process is prepared for timing frames, the application object with that name.
// Without a display it says so on standard error and makes no application.
class FramedApplication
{
public:
    FramedApplication(int &argc, char **argv, const char *name)
    {
        if (!m_display.isReady()) {
            std::fprintf(stderr, "no X display and no Xvfb\n");
            return;
        }
        prepareFramedProcess();
        m_application = std::make_unique<QApplication>(argc, argv);
        nameBenchApplication(name);
    }
    FramedApplication(const FramedApplication &) = delete;
    FramedApplication &operator=(const FramedApplication &) = delete;

    bool isReady() const { return m_application != nullptr; }

private:
    XvfbDisplay m_display;
    std::unique_ptr<QApplication> m_application;
};

} // namespace tessaro::bench
