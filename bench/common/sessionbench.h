#pragma once

// What the benchmarks of the session against the bare client share: a project of one answer in
// two copies, one opened on the session and one on the bare client, and waits for signals.

#include "bareserviceclient.h"
#include "benchsupport.h"
#include "projectgenerator.h"
#include "sessionproject.h"

#include <QEventLoop>
#include <QString>
#include <QTemporaryDir>
#include <QTimer>

#include <fstream>
#include <functional>
#include <string>

namespace tessaro::bench {

// One source whose one answer of answerLength characters holds `codings` codings of `motifs`
// motifs, and nothing else.
inline ProjectSize oneAnswer(int motifs, int codings, int answerLength)
{
    ProjectSize size = sourcesOnly(1, motifs, answerLength);
    size.codings = codings;
    return size;
}

// Copies "ours.tpj" in dir to "bare.tpj", and opens ours on the session and the copy on the bare
// client. What failed, or null.
inline const char *openOurCopies(const QTemporaryDir &dir, BareServiceClient &bare)
{
    const QString ours = dir.filePath(QStringLiteral("ours.tpj"));
    const QString copy = dir.filePath(QStringLiteral("bare.tpj"));
    copyProject(ours.toStdString(), {copy.toStdString()});
    if (!openOnSession(ours))
        return "cannot open our project";
    if (!bare.start() || !bare.openProject(copy))
        return "cannot open the bare side's project";
    return nullptr;
}

// Generates the project in dir as "ours.tpj", then opens it and its copy as openOurCopies does.
inline const char *openSessionCopies(const QTemporaryDir &dir, const ProjectSize &size,
                                     BareServiceClient &bare)
{
    generateProject(dir.filePath(QStringLiteral("ours.tpj")).toStdString(), size);
    return openOurCopies(dir, bare);
}

// Generates the project in dir as "ours.tpj", spreads its codings one every 200 characters with
// the length that the SQL expression gives (of "highlightId"), and opens it and its copy as
// openOurCopies does.
inline const char *openSpreadCopies(const QTemporaryDir &dir, const ProjectSize &size,
                                    const char *length, BareServiceClient &bare)
{
    const QString ours = dir.filePath(QStringLiteral("ours.tpj"));
    generateProject(ours.toStdString(), size);
    const std::string script = dir.filePath(QStringLiteral("spread.sql")).toStdString();
    std::ofstream(script) << "update tbl_highlight set start = (\"highlightId\" - 1) * 200, "
                          << "length = " << length << ";\n";
    if (!runSqlite3(ours.toStdString(), script))
        return "cannot spread the codings";
    return openOurCopies(dir, bare);
}

// Runs the event loop until the sender emits the signal once after the action (at most 60 s);
// whether it did.
template<typename Sender, typename Signal>
bool waitForSignal(Sender *sender, Signal signal, const std::function<void()> &action)
{
    QEventLoop loop;
    bool arrived = false;
    const QMetaObject::Connection connection = QObject::connect(sender, signal, &loop, [&] {
        arrived = true;
        loop.quit();
    });
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    action();
    if (!arrived)
        loop.exec();
    QObject::disconnect(connection);
    return arrived;
}

} // namespace tessaro::bench
