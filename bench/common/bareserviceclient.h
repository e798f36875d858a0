#pragma once

#include <QJsonObject>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QWebSocket>

// The reference side of the client benchmarks: a plain QWebSocket on the calling thread's event
// loop that speaks the service's request envelope and nothing else (no checks, no entity values,
// no dispatch).
class BareServiceClient : public QObject
{
    Q_OBJECT

public:
    BareServiceClient();
    ~BareServiceClient() override;

    // Starts "tessaro-service -local" from the program's folder in workDir, reads its port and
    // connects; false when that did not happen within 10 s. The service ends with the connection.
    bool startLocalService(const QString &workDir);
    // Connects to the local service on that port; false when no connection came within 10 s.
    bool connectTo(unsigned short port);

    // Sends one request and waits for its reply; the reply's "json_data" object, parsed, or an
    // empty object when none came within 60 s.
    QJsonObject request(const QString &text);

    // Sends every text without waiting, then reads as many replies; returns how many came
    // within 120 s.
    int sendAll(const QStringList &texts);

    // Opens the project file through dbOpen; true when the answer's status is "open".
    bool openProject(const QString &path);

private:
    QString envelope(const QString &text);

    QProcess m_service;
    QWebSocket m_socket;
    int m_counter = 0;
    int m_received = 0;
    QString m_lastMessage;
    QByteArray m_token;
};
