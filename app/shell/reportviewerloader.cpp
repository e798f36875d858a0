/*
 * Resolves the viewer's entry point on the first call and keeps the outcome, found or not, so a
 * failed load is not tried again. With an entry point the call blocks in the viewer; without one
 * it shows the kept error and removes the folder itself.
 */
#include "reportviewerloader.h"

#include "reportfolders.h"

#include <QCoreApplication>
#include <QLibrary>
#include <QMessageBox>
#include <QObject>

namespace {

using RunViewer = void (*)(const QString &page, const QString &folder, int mode);

} // namespace

void runReportViewer(const QString &page, const QString &folder, int mode)
{
    // Resolved once; the library stays loaded for the rest of the process.
    static QString error;
    static const RunViewer run = [] {
        QLibrary library(QCoreApplication::applicationDirPath() + QLatin1Char('/')
                         + QStringLiteral(TESSARO_REPORT_VIEWER_LIBRARY));
        // resolve() loads the library if needed. The symbol is looked up by its unmangled name,
        // and the cast cannot check that its signature matches RunViewer.
        const auto resolved = reinterpret_cast<RunViewer>(library.resolve("tessaroRunReportViewer"));
        if (!resolved)
            error = library.errorString();
        return resolved;
    }();
    if (run) {
        run(page, folder, mode);
        return;
    }
    QMessageBox::critical(nullptr, QObject::tr("Report Viewer"),
                          QObject::tr("The report viewer could not be loaded:\n%1").arg(error));
    if (ReportFolders *folders = ReportFolders::instance())
        folders->deleteFolder(folder);
}
