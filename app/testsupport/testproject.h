#pragma once

// Projects of the real local service for the tests: a generated project file, and its opening on
// a client that starts a local service of its own.

#include "datahelper.h"
#include "projectgenerator.h"

#include <QJsonObject>
#include <QString>

// The size of a generated project with one question and nothing else; a test sets the counts
// that it needs on top (answers are 200 characters long).
inline tessaro::bench::ProjectSize emptyProjectSize()
{
    return tessaro::bench::sourcesOnly(0, 0, 200);
}

// Writes the project file at path (replacing any file there); the project information that
// opens it.
inline QJsonObject generateTestProject(const QString &path, const tessaro::bench::ProjectSize &size)
{
    tessaro::bench::generateProject(path.toStdString(), size);
    return QJsonObject{{QStringLiteral("name"), path}};
}

// Starts the local service for the helper unless it is connected, then opens the project;
// whether both succeeded.
inline bool openTestProject(DataHelper &helper, const QJsonObject &project)
{
    return (helper.isConnected() || helper.connectToServer(false)) && helper.openProject(project);
}
