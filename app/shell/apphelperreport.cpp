/*
 * Passes the session to the report writer along with two callbacks, one creating paths and one
 * running the viewer. The runner lives in a function-local static, so setReportViewer changes it
 * for all controllers at once.
 */
#include "apphelper.h"
#include "reportdatafile.h"

namespace {

AppHelper::ReportViewerRunner &reportViewer()
{
    static AppHelper::ReportViewerRunner runner;
    return runner;
}

} // namespace

void AppHelper::setReportViewer(ReportViewerRunner runner)
{
    reportViewer() = std::move(runner);
}

bool AppHelper::writeReportData(const QString &reportFolder, const QVariantList &criteria,
                                bool generateHierarchyViews, bool generateOverlapViews)
{
    ReportWriterHost host;
    host.createPath = &AppHelper::createPath;
    host.runViewer = reportViewer();
    return writeReportDataFile(m_file, reportFolder, criteria, generateHierarchyViews,
                               generateOverlapViews, host);
}
