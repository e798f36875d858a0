// Reconnection: the local service killed under an open project, until the project is open again
// on a fresh service, against its floor: the retry period plus starting the program, reading its
// port line, a bare WebSocket handshake and a bare dbOpen round trip.
#include "bareservice.h"
#include "benchsupport.h"
#include "connection.h"
#include "datahelper.h"
#include "fieldextractor.h"
#include "websockethandler.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <vector>

using tessaro::bench::median;

namespace {

constexpr int runs = 10;

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    discardLogOutput();
    QTemporaryDir dir;
    // Both halves open this one file: the helper in the kill loop, and later each bare service
    // through the hand-built dbOpen query.
    const QString file = dir.filePath(QStringLiteral("reconnect.tpj"));

    DataHelper helper;
    if (!helper.openProject(QJsonObject{{QStringLiteral("name"), file}})) {
        std::fprintf(stderr, "the project did not open\n");
        return 1;
    }
    std::vector<double> ours;
    for (int run = 0; run < runs; ++run) {
        QEventLoop loop;
        // A connected socket alone does not end the wait: the loop quits only if the project is
        // open too at the time of the signal, otherwise it keeps waiting for a later one.
        const QMetaObject::Connection reopened = QObject::connect(&helper, &DataHelper::wsConnected,
                                                                  &loop, [&helper, &loop] {
                                                                      if (helper.isOpen())
                                                                          loop.quit();
                                                                  });
        // Bounds the wait at 30 seconds. The loop is the timer's receiver, so a timer left over
        // from a run that ended early dies with its loop and cannot stop the next one.
        QTimer::singleShot(30000, &loop, &QEventLoop::quit);
        QElapsedTimer timer;
        // The clock starts before the kill, so the time taken to notice the loss counts. The
        // process id is read anew in each run, because every reconnection leaves a different
        // service process.
        timer.start();
        ::kill(static_cast<pid_t>(helper.connection()->webSocketHandler()->serviceProcessId()),
               SIGKILL);
        loop.exec();
        QObject::disconnect(reopened);
        // Reopening and the timeout both end the loop, and this check tells them apart.
        if (!helper.isOpen()) {
            std::fprintf(stderr, "the project was not opened again\n");
            return 1;
        }
        ours.push_back(timer.nsecsElapsed() / 1e6);
    }

    const QString open = QStringLiteral("mutation{dbOpen(")
                         + FieldExtractor::toString(QStringLiteral("name"), file)
                         + QStringLiteral(", uuid:\"\"){name, uuid, status, access}}");
    std::vector<double> floor;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        BareService service;
        BareClient client;
        if (!service.start() || !client.open(service))
            return 1;
        const QJsonObject answer = client.roundTrip(Connection::envelope(open, 1, QString()));
        // A missing "data" value also converts to an empty object, so a reply without it ends the
        // benchmark here.
        if (answer.value(QLatin1String("data")).toObject().isEmpty())
            return 1;
        // The retry period is added as a number, not waited for: with a period of 1000 and 40 ms
        // measured, the floor is 1040. The time is read before the socket closes, so closing is
        // not counted.
        floor.push_back(WebSocketHandler::intervals().retry + timer.nsecsElapsed() / 1e6);
        client.socket().close();
    }
    // The ratio divides the two medians, as runs of the two loops are not paired.
    std::printf("reconnect after kill: ours %.1f ms, floor %.1f ms, ratio %.2f\n", median(ours),
                median(floor), median(ours) / median(floor));
    return 0;
}
