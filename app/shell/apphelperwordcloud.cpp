/*
 * Passes the session and two callbacks to the word cloud writer. The viewer runner is shared by
 * all controllers and, unless setWordCloudViewer replaces it, calls runReportViewer with 2 as its
 * last argument.
 */
#include "apphelper.h"
#include "reportviewerloader.h"
#include "wordclouddatafile.h"

namespace {

AppHelper::ReportViewerRunner &wordCloudViewer()
{
    static AppHelper::ReportViewerRunner runner = [](const QString &page, const QString &folder) {
        runReportViewer(page, folder, 2);
    };
    return runner;
}

} // namespace

void AppHelper::setWordCloudViewer(ReportViewerRunner runner)
{
    wordCloudViewer() = std::move(runner);
}

bool AppHelper::writeWordCloudData(const QString &folder)
{
    ReportWriterHost host;
    host.createPath = &AppHelper::createPath;
    host.runViewer = wordCloudViewer();
    return writeWordCloudDataFile(m_file, folder, host);
}
