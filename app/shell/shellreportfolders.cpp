#include "shellreportfolders.h"

#include "apphelper.h"
#include "reportfolders.h"
#include "reportviewerloader.h"

namespace {

class ShellReportFolders : public ReportFolders
{
public:
    bool deleteFolder(const QString &path) override { return AppHelper::_deleteFolder(path); }
    bool copyRecursively(const QString &source, const QString &destination) override
    {
        return AppHelper::copyRecursively(source, destination);
    }
};

} // namespace

void installShellReportFolders()
{
    static ShellReportFolders folders;
    ReportFolders::install(&folders);
    // A written report opens in the viewer, which removes its folder when it closes.
    AppHelper::setReportViewer(
        [](const QString &page, const QString &folder) { runReportViewer(page, folder, 1); });
}
