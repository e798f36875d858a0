#pragma once

// What the tests of the report's and the word cloud's data files share: the fixture's time stamp,
// the controller whose viewer hook records the pages it would show, and the data file run by node.

#include "apphelper.h"
#include "tpjfile.h"
#include "undomanager.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>

inline const QDateTime kStamp(QDate(2024, 3, 5), QTime(6, 7, 8, 9), Qt::UTC);

inline QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The data file run by node in a fresh context: {"names": the global names in order, "values":
// the globals}.
inline QJsonObject runDataFile(const QString &path)
{
    const QString script = QStringLiteral(
        "const vm = require('vm'); const fs = require('fs');"
        "const ctx = {}; vm.createContext(ctx);"
        "vm.runInContext(fs.readFileSync(process.argv[1], 'utf8'), ctx);"
        "process.stdout.write(JSON.stringify({names: Object.keys(ctx), values: ctx}));");
    QProcess node;
    node.start(QStringLiteral("node"), {QStringLiteral("-e"), script, path});
    node.waitForFinished(30000);
    return QJsonDocument::fromJson(node.readAllStandardOutput()).object();
}

// Makes the folder with a file in the place of its "data/js" folder, so that no data file can be
// written into it; whether that succeeded.
inline bool blockDataFolder(const QString &folder)
{
    QFile blocker(folder + QStringLiteral("/data/js"));
    if (!QDir().mkpath(folder + QStringLiteral("/data")) || !blocker.open(QIODevice::WriteOnly))
        return false;
    blocker.close();
    return true;
}

// Makes the folder with its data file linked to /dev/full, as on a full disk; whether that
// succeeded.
inline bool putDataFileOnFullDisk(const QString &folder)
{
    return QDir().mkpath(folder + QStringLiteral("/data/js"))
           && QFile::link(QStringLiteral("/dev/full"), folder + QStringLiteral("/data/js/data.js"));
}

// Starts the session and makes its controller, a child of owner, on a real undo manager.
inline AppHelper *startController(QObject *owner)
{
    TPJFile *session = TPJFile::instance();
    session->init();
    return new AppHelper(new UndoManager(session, owner), session, owner);
}
