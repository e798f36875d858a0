// bench_cloudclient: the cloud connection of the service client against the cloud-mode
// tessaro-service on loopback.
//   cloud connect: connectToServer(true) (ticket over HTTPS, then the TLS WebSocket) against a
//     bare QNetworkAccessManager ticket request plus a bare QWebSocket handshake; median of 20.
//   cloud round trip: 2,000 blocking { __typename } requests with a token against a bare
//     QWebSocket client sending the same envelopes and waiting for each reply; medians.
#include "api.h"
#include "connection.h"
#include "datahelper.h"
#include "message.h"
#include "testcertificates.h"

#include "support/cloudsetup.h"
#include "support/serviceprocess.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>
#include <QWebSocket>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Starts a cloud service in a temporary directory, points the API object at its port and measures
// two clients in turn, DataHelper and BareClient. The first phase times connecting and closes both
// connections after each pass; the second keeps one connection per client open for all requests.
// Both phases collect into the same two vectors, in milliseconds first and in microseconds after
// they are cleared. The bare client's signals arrive only while the event loop runs, so its steps
// go through waitFor.
const std::string tokenKey = "bench-cloudclient-key-0123456789";
const int connects = 20;
const int roundTrips = 2000;

// Takes a copy, so sorting leaves the caller's order alone. An even count gives the upper of the
// two middle values: of 20 sorted values, the one at index 10. An empty list gives 0.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

QString freshToken()
{
    // Each call signs for a new random user. The key must be the one passed to the service as
    // token_private_key.
    return QString::fromStdString(
        tessaro::testing::signedAccessToken(tessaro::testing::randomUuid(), tokenKey));
}

// Runs the event loop, sleeping until events come as a client's loop does, until the condition
// holds or the time is up.
bool waitFor(const std::function<bool()> &condition, int timeoutMs = 15000)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        // The condition is tested before the time, so one that came true during the last pass
        // still counts. After 14,000 of 15,000 ms, the next pass gets at most 1,000.
        const qint64 left = timeoutMs - timer.elapsed();
        if (left <= 0)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, int(left));
    }
    return true;
}

QString envelope(const QString &token, int msgId)
{
    return Connection::envelope(QStringLiteral("{ __typename }"), msgId, token);
}

// A bare client: one QNetworkAccessManager for tickets, one QWebSocket per connection.
struct BareClient
{
    QNetworkAccessManager manager;
    QWebSocket socket;
    QString lastText;
    int received = 0;

    BareClient()
    {
        // The counter tells a new reply from the previous one even when both texts are equal. The
        // lambda holds this, so the object must stay where it was built.
        QObject::connect(&socket, &QWebSocket::textMessageReceived, &socket,
                         [this](const QString &text) {
                             lastText = text;
                             ++received;
                         });
    }

    bool connect(const QString &token)
    {
        QNetworkRequest request(API::instance()->tessaroTicket());
        request.setRawHeader("Authorization", "Bearer " + token.toLatin1());
        // The caller owns the reply that get() returns; the scoped pointer deletes it on every way
        // out, the timeout included.
        QScopedPointer<QNetworkReply> reply(manager.get(request));
        if (!waitFor([&] { return reply->isFinished(); }))
            return false;
        const QString ticket
            = QJsonDocument::fromJson(reply->readAll()).object().value("ticket").toString();
        socket.open(QUrl(API::instance()->tessaroEndpoint(ticket)));
        // A QWebSocket reports ConnectedState only after the WebSocket handshake, so the measured
        // time covers TCP, TLS and the upgrade.
        return waitFor([&] { return socket.state() == QAbstractSocket::ConnectedState; });
    }

    void close()
    {
        socket.close();
        // The same socket is opened again in the next pass, so it has to be fully closed first.
        waitFor([&] { return socket.state() == QAbstractSocket::UnconnectedState; });
    }
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Turns off debug messages of all categories, which would otherwise add to the measured times.
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
    using namespace tessaro::testing;
    TemporaryDirectory dir;
    // Picked up front because the service and the region map below both need the same number.
    const unsigned short port = freeTcpPort();
    std::unique_ptr<ServiceProcess> service;
    try {
        service = startCloudService(dir, port, {{"token_private_key", tokenKey}});
    } catch (const std::exception &error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    TestCertificates::trustFile(QString::fromStdString(dir.file("cert.pem")));
    API::instance()->setCurrentRegion(QStringLiteral("eu"));
    // BareClient takes its ticket and socket addresses from this API object, so the map must be
    // set before the first connection.
    API::instance()->setRegionalServiceMap(
        QJsonObject{{"euv2", QStringLiteral("127.0.0.1:%1").arg(port)}});

    DataHelper data;
    BareClient bare;
    std::vector<double> ours;
    std::vector<double> theirs;
    // One warm-up each: the first TLS handshakes load certificates and ciphers.
    for (int i = -1; i < connects; ++i) {
        // Signing happens before the timer starts, here and for the bare token below, so neither
        // time includes it.
        data.connection()->setTokens(freshToken(), QStringLiteral("R"));
        QElapsedTimer timer;
        timer.start();
        if (!data.connectToServer(true)) {
            std::fprintf(stderr, "the client did not connect\n");
            return 1;
        }
        // Read before disconnecting, which keeps the closing out of the result.
        const double ourTime = timer.nsecsElapsed() / 1e6;
        data.connection()->disconnect(false);
        waitFor([&] { return !data.isConnected(); });

        const QString token = freshToken();
        timer.restart();
        if (!bare.connect(token)) {
            std::fprintf(stderr, "the bare client did not connect\n");
            return 1;
        }
        const double bareTime = timer.nsecsElapsed() / 1e6;
        bare.close();
        // Pass -1 is the warm-up: 21 passes run and 20 values are kept for each side.
        if (i >= 0) {
            ours.push_back(ourTime);
            theirs.push_back(bareTime);
        }
    }
    std::printf("cloud connect: ours %.2f ms, bare %.2f ms, ratio %.2f\n", median(ours),
                median(theirs), median(ours) / median(theirs));
    // Shows the connect figures before the long second phase, even when the output goes to a pipe.
    std::fflush(stdout);

    data.connection()->setTokens(freshToken(), QStringLiteral("R"));
    if (!data.connectToServer(true))
        return 1;
    const QString bareToken = freshToken();
    if (!bare.connect(bareToken))
        return 1;
    ours.clear();
    theirs.clear();
    for (int i = 0; i < roundTrips; ++i) {
        QElapsedTimer timer;
        timer.start();
        const ReplyBase reply = data.connection()->sendAndWaitForResponse(
            QStringLiteral("{ __typename }"));
        ours.push_back(timer.nsecsElapsed() / 1e3);
        // An empty answer would make the time meaningless, so the program ends rather than count
        // it.
        if (reply.data().isEmpty()) {
            std::fprintf(stderr, "a blocking request had no answer\n");
            return 1;
        }

        // Noted before sending; the wait below ends with the first text message that raises the
        // count.
        const int before = bare.received;
        timer.restart();
        bare.socket.sendTextMessage(envelope(bareToken, i + 1));
        waitFor([&] { return bare.received > before; });
        // Parsed before the clock is read, so the bare time includes decoding the reply's JSON.
        const QJsonObject answer = QJsonDocument::fromJson(bare.lastText.toUtf8()).object();
        theirs.push_back(timer.nsecsElapsed() / 1e3);
        if (answer.value("json_data").toObject().value("data").toObject().isEmpty()) {
            std::fprintf(stderr, "a bare request had no answer\n");
            return 1;
        }
    }
    // Above 1 means the service client is slower: 120 us against 100 us prints 1.20.
    std::printf("cloud round trip: ours %.1f us, bare %.1f us, ratio %.2f\n", median(ours),
                median(theirs), median(ours) / median(theirs));
    data.connection()->disconnect(false);
    bare.close();
    return 0;
}
