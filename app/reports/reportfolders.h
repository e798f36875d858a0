#pragma once

#include <QString>

// The file operations that the report viewer needs on its folder, provided by the application
// shell, which installs its implementation at start-up (the viewer's library sits below it).
class ReportFolders
{
public:
    virtual ~ReportFolders() = default;

    // Removes a report or word-cloud folder with everything in it; true when it is gone.
    virtual bool deleteFolder(const QString &path) = 0;
    // Copies a file, or a folder with everything in it, to `destination`; true when all of it
    // was copied.
    virtual bool copyRecursively(const QString &source, const QString &destination) = 0;

    // The installed implementation, null before one is installed.
    static ReportFolders *instance();
    // Installs `folders` (not owned; null removes it).
    static void install(ReportFolders *folders);
};
