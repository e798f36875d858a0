#pragma once

#include "bareservice.h"

#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QWebSocket>

// The reference side of the data-access benchmarks: a bare local service and a plain QWebSocket
// on the calling thread's event loop that speaks the request envelope and nothing else (no
// checks, no entity values, no dispatch), and sends many requests without waiting.
class BareServiceClient : public QObject
{
    Q_OBJECT

public:
    BareServiceClient();
    ~BareServiceClient() override;

    // Starts the service and connects to it; false when either failed.
    bool start();

    // Sends one request and waits for its reply; the reply's "json_data" object, parsed, or an
    // empty object when none came within 120 s.
    QJsonObject request(const QString &text);

    // Sends every text without waiting, then reads as many replies; returns how many came
    // within 120 s.
    int sendAll(const QStringList &texts);

    // Opens the project file through dbOpen; true when the answer's status is "open".
    bool openProject(const QString &path);

private:
    QString envelope(const QString &text);

    BareService m_service;
    BareClient m_client;
    int m_counter = 0;
    int m_received = 0;
    QString m_lastMessage;
    QByteArray m_token;
};
