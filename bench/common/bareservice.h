#pragma once

#include <QJsonObject>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QWebSocket>

// The floor of the service-client benchmarks: tessaro-service -local started and read with
// nothing in between, and a plain QWebSocket client on the calling thread.
class BareService
{
public:
    BareService();
    ~BareService();
    BareService(const BareService &) = delete;
    BareService &operator=(const BareService &) = delete;

    // Starts the service beside this program and reads standard output up to its port line;
    // false when no port line came within 10 s.
    bool start();
    QString port() const { return m_port; }
    QByteArray token() const { return m_token; }
    qint64 pid() const { return m_process.processId(); }
    // Ends the process (terminate, then kill) and waits for it.
    void stop();

private:
    QProcess m_process;
    QString m_port;
    QByteArray m_token;
};

class BareClient
{
public:
    // Opens ws://127.0.0.1:<port> with the service's token; false when it did not connect.
    bool open(const BareService &service);
    // Sends one text frame and waits for the next frame; its "json_data" object, or an empty
    // object when nothing came within 10 s.
    QJsonObject roundTrip(const QString &frame);
    QWebSocket &socket() { return m_socket; }

private:
    QWebSocket m_socket;
};

// Discards the application's log output, as the application itself does.
void discardLogOutput();
