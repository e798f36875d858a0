// Push dispatch: coding frames read on the client's worker thread until the session's last push
// handler has run on the GUI thread, against parsing the same frames with QJsonDocument alone.
#include "bareservice.h"
#include "connection.h"
#include "tpjfile.h"
#include "websockethandler.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include <cstdio>

namespace {

constexpr int frameCount = 100000;

QStringList codingFrames()
{
    QStringList frames;
    frames.reserve(frameCount);
    for (int i = 1; i <= frameCount; ++i) {
        frames.append(
            QStringLiteral("{\"msg_id\":\"i_%1\",\"status\":200,\"json_data\":{\"data\":{"
                           "\"highlightCreateOrUpdate\":{\"id\":%1,\"motifId\":%2,\"sourceId\":%3,"
                           "\"questionId\":1,\"color\":\"#3fa7d6\",\"start\":%4,\"length\":%5,"
                           "\"author\":\"Ann Researcher\",\"timestamp\":"
                           "\"2026-12-17T02:40:00.123Z\"}}}}")
                .arg(i)
                .arg(i % 97 + 1)
                .arg(i % 500 + 1)
                .arg(i * 7 % 10000)
                .arg(i % 40 + 1));
    }
    return frames;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    discardLogOutput();
    const QStringList frames = codingFrames();

    TPJFile *session = TPJFile::instance();
    WebSocketHandler *handler = session->dataHelper().connection()->webSocketHandler();
    int delivered = 0;
    QEventLoop loop;
    QObject::connect(session, &TPJFile::highlightSaved, &loop, [&delivered, &loop] {
        if (++delivered == frameCount)
            loop.quit();
    });
    QElapsedTimer timer;
    timer.start();
    QMetaObject::invokeMethod(
        handler,
        [handler, &frames] {
            for (const QString &frame : frames)
                QMetaObject::invokeMethod(handler, "onMessageReceived", Qt::DirectConnection,
                                          Q_ARG(QString, frame));
        },
        Qt::QueuedConnection);
    loop.exec();
    const double ours = timer.nsecsElapsed() / 1e3 / frameCount;

    timer.restart();
    qint64 checksum = 0;
    for (const QString &frame : frames)
        checksum += QJsonDocument::fromJson(frame.toUtf8()).object().size();
    const double parse = timer.nsecsElapsed() / 1e3 / frameCount;
    if (checksum != 3LL * frameCount)
        return 1;

    std::printf("push dispatch: ours %.2f us, parse %.2f us, ratio %.2f\n", ours, parse,
                ours / parse);
    return 0;
}
