#pragma once

// What the benchmarks of the session against the bare client share: a project of one answer in
// two copies, one opened on the session and one on the bare client, and waits for signals.

#include "bareserviceclient.h"
#include "benchsupport.h"
#include "projectgenerator.h"
#include "tpjfile.h"

#include <QEventLoop>
#include <QJsonObject>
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
    ProjectSize size;
    size.sources = 1;
    size.questions = 1;
    size.motifs = motifs;
    size.codings = codings;
    size.memos = 0;
    size.answerLength = answerLength;
    size.metadataKeys = 0;
    size.groups = 0;
    size.chatMessages = 0;
    return size;
}

// Starts the session and opens the project file on it in the mode of structured questions, with
// the session's log output dropped; false when either fails.
inline bool openOnSession(const QString &path)
{
    TPJFile *session = TPJFile::instance();
    session->init();
    bool opened = false;
    quietly([&] {
        opened = session->dataHelper().connectToServer(false)
                 && session->openProject(QJsonObject{{QStringLiteral("name"), path}}, false,
                                         QString(), false, true);
    });
    return opened;
}

// Generates the project in dir as "ours.tpj", spreads its codings one every 200 characters with
// the length that the SQL expression gives (of "highlightId"), copies it to "bare.tpj", and opens
// ours on the session and the copy on the bare client. What failed, or null.
inline const char *openSpreadCopies(const QTemporaryDir &dir, const ProjectSize &size,
                                    const char *length, BareServiceClient &bare)
{
    const QString ours = dir.filePath(QStringLiteral("ours.tpj"));
    const QString copy = dir.filePath(QStringLiteral("bare.tpj"));
    generateProject(ours.toStdString(), size);
    const std::string script = dir.filePath(QStringLiteral("spread.sql")).toStdString();
    std::ofstream(script) << "update tbl_highlight set start = (\"highlightId\" - 1) * 200, "
                          << "length = " << length << ";\n";
    if (!runSqlite3(ours.toStdString(), script))
        return "cannot spread the codings";
    copyProject(ours.toStdString(), {copy.toStdString()});
    if (!openOnSession(ours))
        return "cannot open our project";
    if (!bare.start() || !bare.openProject(copy))
        return "cannot open the bare side's project";
    return nullptr;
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
