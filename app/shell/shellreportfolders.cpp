#include "shellreportfolders.h"

#include "apphelper.h"
#include "reportfolders.h"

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
}
