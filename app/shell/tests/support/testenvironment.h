#pragma once

// The places where a test may remove folders and write settings: only those that its environment
// names. A run without them stops before it touches anything, so that it never empties the current
// folder or the user's home, nor rewrites the user's own settings.

#include "buildsettings.h"
#include "ownsettings.h"

#include <QDir>
#include <QSettings>
#include <QString>
#include <QtGlobal>

// The per-user settings that the application reads and writes. The run stops here unless they
// lie in the folder that XDG_CONFIG_HOME names, an absolute path that the test's environment sets.
inline QSettings userSettings()
{
    requireSettingsFromEnvironment(
        QSettings(QStringLiteral(TESSARO_ORGANIZATION_NAME), QStringLiteral("Tessaro")));
    return QSettings(QStringLiteral(TESSARO_ORGANIZATION_NAME), QStringLiteral("Tessaro"));
}

// The scratch folder that the environment variable names. The run stops here unless it names an
// absolute path other than the root.
inline QString scratchFolder(const char *variable)
{
    const QString folder = QDir::cleanPath(qEnvironmentVariable(variable));
    if (!QDir::isAbsolutePath(folder) || QDir(folder).isRoot())
        qFatal("Refusing to run: %s must name the test's own scratch folder", variable);
    return folder;
}

// The scratch folder that the environment variable names, emptied: what it held is removed.
inline QString freshScratchFolder(const char *variable)
{
    const QString folder = scratchFolder(variable);
    QDir(folder).removeRecursively();
    if (!QDir().mkpath(folder))
        qFatal("Cannot make the scratch folder %s", qPrintable(folder));
    return folder;
}
