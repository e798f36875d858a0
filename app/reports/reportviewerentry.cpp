#include "reportviewer.h"

#include <QString>

// What the application resolves in this library, which it loads when it first shows a report or
// word cloud: runs the viewer on the page in the folder, in the given mode, until it is closed.
extern "C" Q_DECL_EXPORT void tessaroRunReportViewer(const QString &page, const QString &folder,
                                                     int mode)
{
    ReportViewer viewer(page, folder, mode);
    viewer.exec();
}
