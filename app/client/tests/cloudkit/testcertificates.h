#pragma once

#include <QSslCertificate>
#include <QSslKey>
#include <QString>
#include <QTemporaryDir>

// A certificate authority and a server certificate for 127.0.0.1 signed by it, made with the
// openssl program in a temporary folder that lives as long as the object.
class TestCertificates
{
public:
    TestCertificates();

    // Empty when both certificates were made; otherwise what went wrong.
    QString error() const { return m_error; }

    QString caFile() const { return m_dir.filePath(QStringLiteral("ca.pem")); }
    QString leafFile() const { return m_dir.filePath(QStringLiteral("leaf.pem")); }
    QString keyFile() const { return m_dir.filePath(QStringLiteral("leaf.key")); }

    QSslCertificate leaf() const { return m_leaf; }
    QSslKey key() const { return m_key; }

    // Adds the authority to the trusted set of this process's TLS configuration, which every
    // network manager and WebSocket created afterwards uses.
    void trust() const;
    // The same for a certificate file (PEM) made elsewhere, such as a server's own.
    static bool trustFile(const QString &pemFile);

private:
    QTemporaryDir m_dir;
    QString m_error;
    QSslCertificate m_leaf;
    QSslKey m_key;
};
