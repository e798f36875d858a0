// A stand-in for tessaro-service -local that tests script: what it prints before and instead of
// its port line, whether it ends early, and which frames it answers to which requests.
//
// The script is the JSON file named by TESSARO_FAKE_SCRIPT (see fakeservicescript.h); what the
// program receives is appended, one line per event, to the file named by TESSARO_FAKE_LOG.
#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>
#include <QWebSocket>
#include <QWebSocketServer>

#include <csignal>
#include <cstdio>

namespace {

// State shared by the functions below. main() fills the script, the log path and the port before
// the event loop starts, and everything runs on that one thread, so no lock is needed.
QJsonObject s_script;
QString s_logPath;
quint16 s_port = 0;
// Set by the first connection and not cleared again; it ends the repeated port lines.
bool s_connected = false;

// Opens and closes the file for each event, so a test reading the log while the program runs finds
// what has happened so far.
void logLine(const QString &line)
{
    if (s_logPath.isEmpty())
        return;
    QFile file(s_logPath);
    if (file.open(QIODevice::Append | QIODevice::Text)) {
        QString oneLine = line;
        // Keeps one event on one line: a frame containing a line break would otherwise be read
        // back as two entries.
        oneLine.replace(QLatin1Char('\n'), QLatin1String("\\n"));
        file.write(oneLine.toUtf8() + '\n');
    }
}

// Adds no line break of its own, so a script can also print part of a line.
void print(const QString &text)
{
    QString out = text;
    out.replace(QLatin1String("%PORT%"), QString::number(s_port));
    const QByteArray bytes = out.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
    // Output to a pipe is buffered in blocks; without the flush the reader would not see the port
    // line while the program runs.
    std::fflush(stdout);
}

QString filled(QString frame, const QString &msgId)
{
    frame.replace(QLatin1String("%ID%"), msgId);
    // The number is the id without its first two characters: "ab17" gives "17", and an id of two
    // characters or fewer gives an empty text.
    frame.replace(QLatin1String("%N%"), msgId.mid(2));
    return frame;
}

void answer(QWebSocket *socket, const QString &message)
{
    logLine(QStringLiteral("frame ") + message);
    // A message that is not a JSON object gives an empty envelope, so its id and query are empty
    // too.
    const QJsonObject envelope = QJsonDocument::fromJson(message.toUtf8()).object();
    const QString msgId = envelope.value(QLatin1String("msg_id")).toString();
    const QString query = envelope.value(QLatin1String("json_data")).toString();
    const QJsonArray rules = s_script.value(QLatin1String("replies")).toArray();
    for (const QJsonValue &value : rules) {
        const QJsonObject rule = value.toObject();
        // Every text contains the empty one, so a rule with no match answers any request and hides
        // the rules after it.
        if (!query.contains(rule.value(QLatin1String("match")).toString()))
            continue;
        QStringList frames;
        for (const QJsonValue &frame : rule.value(QLatin1String("frames")).toArray())
            frames.append(filled(frame.toString(), msgId));
        const int closeCode = rule.value(QLatin1String("close")).toInt();
        // The socket is the timer's context, so a delayed answer is dropped if the socket is
        // destroyed first. The frames were filled in beforehand and are captured by value, since
        // the rule is gone when the timer fires.
        QTimer::singleShot(rule.value(QLatin1String("delayMs")).toInt(), socket,
                           [socket, frames, closeCode] {
                               for (const QString &frame : frames)
                                   socket->sendTextMessage(frame);
                               if (closeCode > 0)
                                   socket->close(static_cast<QWebSocketProtocol::CloseCode>(
                                                     closeCode),
                                                 QStringLiteral("scripted close"));
                           });
        // Only the first fitting rule answers; a request that fits none is logged and stays
        // unanswered.
        return;
    }
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    QFile scriptFile(qEnvironmentVariable("TESSARO_FAKE_SCRIPT"));
    // Without a readable script the object stays empty: the program listens but prints no port
    // line and answers nothing.
    if (scriptFile.open(QIODevice::ReadOnly))
        s_script = QJsonDocument::fromJson(scriptFile.readAll()).object();
    s_logPath = qEnvironmentVariable("TESSARO_FAKE_LOG");
    // Done before the first log entry, so a test that has seen "started" can rely on the signal
    // being ignored.
    if (s_script.value(QLatin1String("ignoreTerm")).toBool())
        std::signal(SIGTERM, SIG_IGN);
    logLine(QStringLiteral("started ") + application.arguments().mid(1).join(QLatin1Char(' ')));
    logLine(QStringLiteral("token ") + qEnvironmentVariable("TESSARO_LOCAL_TOKEN"));

    QWebSocketServer server(QStringLiteral("fake"), QWebSocketServer::NonSecureMode);
    // Port 0 lets the system pick a free one, so several fakes can run side by side.
    if (!server.listen(QHostAddress::LocalHost, 0))
        return 2;
    s_port = server.serverPort();
    logLine(QStringLiteral("port %1").arg(s_port));

    QObject::connect(&server, &QWebSocketServer::newConnection, &server, [&server] {
        QWebSocket *socket = server.nextPendingConnection();
        s_connected = true;
        logLine(QStringLiteral("connected authorization ")
                + QString::fromLatin1(socket->request().rawHeader("Authorization")));
        QObject::connect(socket, &QWebSocket::textMessageReceived, socket,
                         [socket](const QString &message) { answer(socket, message); });
        QObject::connect(socket, &QWebSocket::disconnected, socket, [socket] {
            logLine(QStringLiteral("closed %1").arg(socket->closeCode()));
            // Like the service: the end of its one connection ends the program.
            QCoreApplication::exit(0);
        });
        // These frames are sent as written: there is no request yet whose id could fill their
        // placeholders.
        for (const QJsonValue &frame : s_script.value(QLatin1String("onConnect")).toArray())
            socket->sendTextMessage(frame.toString());
    });

    // The output: each entry is written by itself after its delay from the start.
    int at = 0;
    for (const QJsonValue &value : s_script.value(QLatin1String("lines")).toArray()) {
        const QJsonObject line = value.toObject();
        // Delays add up: entries with 100 and 50 are written 100 and 150 ms after the start.
        at += line.value(QLatin1String("delayMs")).toInt();
        const QString text = line.value(QLatin1String("text")).toString();
        QTimer::singleShot(at, &application, [text] { print(text); });
    }
    if (s_script.contains(QLatin1String("exitCode"))) {
        const int code = s_script.value(QLatin1String("exitCode")).toInt();
        // One millisecond after the last line, so that line is written before the program ends.
        QTimer::singleShot(at + 1, &application, [code] { QCoreApplication::exit(code); });
    }
    const int repeat = s_script.value(QLatin1String("repeatPortMs")).toInt();
    QTimer repeater;
    // A missing entry reads as 0, which means no repetition.
    if (repeat > 0) {
        QObject::connect(&repeater, &QTimer::timeout, &application, [&repeater] {
            if (s_connected)
                repeater.stop();
            else
                print(QStringLiteral("Port: %PORT% 2026-12-17 repeated\n"));
        });
        repeater.start(repeat);
    }
    return application.exec();
}
