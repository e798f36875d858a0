#pragma once

#include <QByteArray>
#include <QSslCertificate>
#include <QSslKey>
#include <QTcpServer>
#include <QTemporaryDir>

// A local HTTPS server on 127.0.0.1 standing in for the version endpoint. It makes its own
// certificate authority and server certificate (with the openssl program) and answers every
// request as its mode says.
class HttpsStandIn : public QTcpServer
{
    Q_OBJECT

public:
    enum Mode {
        Answer, // 200 with the body
        Refuse, // 503 with the body
        Silent, // reads the request, never answers
    };

    explicit HttpsStandIn(QObject *parent = nullptr);

    // False when the certificates could not be made or the port could not be bound.
    bool start();
    void setMode(Mode mode, const QByteArray &body = QByteArray());
    QUrl url() const;
    // Makes the process trust the stand-in's authority for every later TLS connection.
    void trustInProcess() const;
    int requestCount() const { return m_requests; }

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    QTemporaryDir m_folder;
    QSslCertificate m_authority;
    QSslCertificate m_certificate;
    QSslKey m_key;
    Mode m_mode = Answer;
    QByteArray m_body;
    int m_requests = 0;
};
