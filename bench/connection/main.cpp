// The local connection against its floor: starting the service and connecting, against starting
// the program and reading its port line; blocking round trips through the client, against a bare
// QWebSocket client sending the same envelopes.
#include "bareservice.h"
#include "benchsupport.h"
#include "connection.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <vector>

using tessaro::bench::median;

namespace {

constexpr int startRuns = 20;
constexpr int roundTrips = 2000;
const QString query = QStringLiteral("{ __typename }");

void printComparison(const char *label, const char *unit, const char *reference, double ours,
                     double theirs)
{
    std::printf("%s: ours %.1f %s, %s %.1f %s, ratio %.2f\n", label, ours, unit, reference, theirs,
                unit, ours / theirs);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    discardLogOutput();

    std::vector<double> ours;
    std::vector<double> alone;
    for (int run = 0; run < startRuns; ++run) {
        {
            Connection connection;
            QElapsedTimer timer;
            timer.start();
            if (!connection.connectToServer(false)) {
                std::fprintf(stderr, "the client did not connect\n");
                return 1;
            }
            ours.push_back(timer.nsecsElapsed() / 1e6);
        }
        BareService service;
        QElapsedTimer timer;
        timer.start();
        if (!service.start()) {
            std::fprintf(stderr, "the service printed no port\n");
            return 1;
        }
        alone.push_back(timer.nsecsElapsed() / 1e6);
    }
    printComparison("local start", "ms", "process alone", median(ours), median(alone));

    ours.clear();
    Connection connection;
    if (!connection.connectToServer(false))
        return 1;
    for (int i = 0; i < roundTrips; ++i) {
        QElapsedTimer timer;
        timer.start();
        const ReplyBase reply = connection.sendAndWaitForResponse(query);
        ours.push_back(timer.nsecsElapsed() / 1e3);
        if (reply.data().isEmpty()) {
            std::fprintf(stderr, "no reply to request %d\n", i + 1);
            return 1;
        }
    }

    BareService service;
    BareClient client;
    if (!service.start() || !client.open(service))
        return 1;
    std::vector<double> bare;
    for (int i = 0; i < roundTrips; ++i) {
        QElapsedTimer timer;
        timer.start();
        const QJsonObject answer = client.roundTrip(Connection::envelope(query, i + 1, QString()));
        bare.push_back(timer.nsecsElapsed() / 1e3);
        if (answer.value(QLatin1String("data")).toObject().isEmpty()) {
            std::fprintf(stderr, "no bare reply to request %d\n", i + 1);
            return 1;
        }
    }
    printComparison("blocking round trip", "us", "bare", median(ours), median(bare));
    return 0;
}
