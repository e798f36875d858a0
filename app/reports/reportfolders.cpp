/*
 * Keeps the one installed ReportFolders pointer in a function-local static, null until install
 * sets it.
 */
#include "reportfolders.h"

namespace {

ReportFolders *&installed()
{
    static ReportFolders *folders = nullptr;
    return folders;
}

} // namespace

ReportFolders *ReportFolders::instance()
{
    return installed();
}

void ReportFolders::install(ReportFolders *folders)
{
    installed() = folders;
}
