#pragma once

// The per-user settings of a test process: written only where the test's environment says
// (XDG_CONFIG_HOME, which CTest sets for each test), never into the user's own settings.

#include <QDir>
#include <QSettings>
#include <QString>
#include <QtGlobal>

// Stops the run unless the settings file lies in the folder that XDG_CONFIG_HOME names, an
// absolute path.
inline void requireSettingsFromEnvironment(const QSettings &settings)
{
    const QString folder = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (!QDir::isAbsolutePath(folder))
        qFatal("Refusing to run: XDG_CONFIG_HOME must name the test's own settings folder");
    const QString file = settings.fileName();
    if (!QDir::cleanPath(file).startsWith(QDir::cleanPath(folder) + QLatin1Char('/')))
        qFatal("Refusing to run: the settings file %s lies outside XDG_CONFIG_HOME",
               qPrintable(file));
}

// The same for the settings of this process under its organisation and application names as
// they are set when this is called: those that QML's settings and a plain QSettings write.
inline void requireOwnSettingsFromEnvironment()
{
    requireSettingsFromEnvironment(QSettings());
}
