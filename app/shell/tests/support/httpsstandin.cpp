/*
 * Makes a throwaway certificate chain and serves canned JSON answers over TLS on a loopback port.
 * start() must succeed before url() or trustInProcess() is of use, since it binds the port and
 * loads the authority. Each accepted connection gets its own socket and request buffer, while the
 * mode, body and request count are shared by all connections.
 */
#include "httpsstandin.h"

#include <QFile>
#include <QProcess>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QUrl>

namespace {

// False when the program cannot be started, runs longer than 30 seconds, crashes or exits with a
// code other than 0.
bool openssl(const QString &folder, const QStringList &arguments)
{
    QProcess process;
    process.setWorkingDirectory(folder);
    process.start(QStringLiteral("openssl"), arguments);
    return process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit
           && process.exitCode() == 0;
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

} // namespace

HttpsStandIn::HttpsStandIn(QObject *parent)
    : QTcpServer(parent)
{
}

bool HttpsStandIn::start()
{
    const QString folder = m_folder.path();
    const QString subject = QStringLiteral("-subj");
    // Each step reads files that earlier ones wrote, so the order is fixed and the first failure
    // stops the chain. -nodes leaves the keys without a passphrase, so they load unattended. The
    // address goes into subjectAltName because TLS clients match the host against it.
    const bool made
        = openssl(folder, {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-keyout",
                           "ca.key", "-out", "ca.pem", subject, "/CN=Test authority"})
          && openssl(folder, {"req", "-newkey", "rsa:2048", "-nodes", "-keyout", "server.key",
                              "-out", "server.csr", subject, "/CN=127.0.0.1"})
          && writeFile(folder + QStringLiteral("/san.ext"), "subjectAltName=IP:127.0.0.1\n")
          && openssl(folder, {"x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey",
                              "ca.key", "-CAcreateserial", "-days", "2", "-out", "server.pem",
                              "-extfile", "san.ext"});
    if (!made)
        return false;
    m_authority = QSslCertificate(readFile(folder + QStringLiteral("/ca.pem")));
    m_certificate = QSslCertificate(readFile(folder + QStringLiteral("/server.pem")));
    m_key = QSslKey(readFile(folder + QStringLiteral("/server.key")), QSsl::Rsa);
    // Port 0 lets the system pick a free port, which serverPort() reports afterwards.
    return !m_authority.isNull() && !m_certificate.isNull() && !m_key.isNull()
           && listen(QHostAddress::LocalHost, 0);
}

void HttpsStandIn::setMode(Mode mode, const QByteArray &body)
{
    m_mode = mode;
    m_body = body;
}

QUrl HttpsStandIn::url() const
{
    return QUrl(QStringLiteral("https://127.0.0.1:%1/version").arg(serverPort()));
}

void HttpsStandIn::trustInProcess() const
{
    // Starts from the current default, so the authorities already trusted stay trusted.
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.addCaCertificate(m_authority);
    QSslConfiguration::setDefaultConfiguration(configuration);
}

void HttpsStandIn::incomingConnection(qintptr descriptor)
{
    auto *socket = new QSslSocket(this);
    if (!socket->setSocketDescriptor(descriptor)) {
        delete socket;
        return;
    }
    socket->setLocalCertificate(m_certificate);
    socket->setPrivateKey(m_key);
    auto *request = new QByteArray;
    connect(socket, &QSslSocket::readyRead, socket, [this, socket, request] {
        request->append(socket->readAll());
        // Headers may arrive in several pieces, so nothing is answered until the blank line that
        // ends them is in the buffer.
        if (!request->contains("\r\n\r\n"))
            return;
        // Counted before the mode is looked at, so a request left unanswered in Silent mode counts
        // too.
        ++m_requests;
        if (m_mode == Silent)
            return;
        const QByteArray status = m_mode == Answer ? "200 OK" : "503 Service Unavailable";
        socket->write("HTTP/1.1 " + status
                      + "\r\nContent-Type: application/json\r\n"
                        "Connection: close\r\nContent-Length: "
                      + QByteArray::number(m_body.size()) + "\r\n\r\n" + m_body);
        // Closes only after the pending answer has been written out.
        socket->disconnectFromHost();
    });
    connect(socket, &QSslSocket::disconnected, socket, [socket, request] {
        delete request;
        socket->deleteLater();
    });
    // The certificate and key must be set by now, as the handshake presents them.
    socket->startServerEncryption();
}
