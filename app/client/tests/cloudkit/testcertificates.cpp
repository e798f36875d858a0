/*
 * Makes a short-lived certificate authority and a server certificate signed by it by running the
 * openssl program three times in the object's temporary folder, then loads the server certificate
 * and its key into memory. The runs hand their results to each other as files in that folder. The
 * first failure ends construction and stays in m_error, so error() has to be checked before the
 * certificate or key is used. Trusting the authority is a separate call, which changes the TLS
 * defaults of the whole process.
 */
#include "testcertificates.h"

#include <QFile>
#include <QProcess>
#include <QSslConfiguration>

namespace {

// Runs openssl with the arguments in dir; empty on success, else its error output.
QString runOpenssl(const QString &dir, const QStringList &arguments)
{
    QProcess openssl;
    openssl.setWorkingDirectory(dir);
    openssl.start(QStringLiteral("openssl"), arguments);
    // The wait also returns false when the program cannot be started. The error output is then
    // empty, but the text returned is not, so an empty result still means success.
    if (!openssl.waitForFinished(30000) || openssl.exitStatus() != QProcess::NormalExit
        || openssl.exitCode() != 0) {
        const QString output = QString::fromLocal8Bit(openssl.readAllStandardError());
        return QStringLiteral("openssl %1 failed: %2").arg(arguments.value(0), output);
    }
    return {};
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened gives empty bytes, which parse to a null certificate or key;
    // the constructor checks for that.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TestCertificates::TestCertificates()
{
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("no temporary folder");
        return;
    }
    const QString dir = m_dir.path();
    {
        // The block ends this QFile's life, which flushes and closes leaf.ext before openssl reads
        // it.
        QFile extensions(m_dir.filePath(QStringLiteral("leaf.ext")));
        if (!extensions.open(QIODevice::WriteOnly)) {
            m_error = QStringLiteral("cannot write leaf.ext");
            return;
        }
        extensions.write("basicConstraints=critical,CA:FALSE\n"
                         "keyUsage=critical,digitalSignature\n"
                         "extendedKeyUsage=serverAuth\n"
                         "subjectAltName=IP:127.0.0.1\n");
    }
    // With -nodes the keys are written unencrypted, so openssl asks for no passphrase and QSslKey
    // needs none.
    const QStringList ecKey = {QStringLiteral("-newkey"), QStringLiteral("ec"),
                               QStringLiteral("-pkeyopt"),
                               QStringLiteral("ec_paramgen_curve:prime256v1"),
                               QStringLiteral("-nodes")};
    // The order matters: the last step signs leaf.csr from the second with ca.pem and ca.key from
    // the first.
    const QList<QStringList> steps = {
        QStringList{QStringLiteral("req"), QStringLiteral("-x509")} + ecKey
            + QStringList{QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
                          QStringLiteral("/CN=Tessaro Test Authority"), QStringLiteral("-keyout"),
                          QStringLiteral("ca.key"), QStringLiteral("-out"),
                          QStringLiteral("ca.pem")},
        QStringList{QStringLiteral("req")} + ecKey
            + QStringList{QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"),
                          QStringLiteral("-keyout"), QStringLiteral("leaf.key"),
                          QStringLiteral("-out"), QStringLiteral("leaf.csr")},
        QStringList{QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"),
                    QStringLiteral("leaf.csr"), QStringLiteral("-CA"), QStringLiteral("ca.pem"),
                    QStringLiteral("-CAkey"), QStringLiteral("ca.key"),
                    QStringLiteral("-set_serial"), QStringLiteral("2"), QStringLiteral("-days"),
                    QStringLiteral("2"), QStringLiteral("-extfile"), QStringLiteral("leaf.ext"),
                    QStringLiteral("-out"), QStringLiteral("leaf.pem")},
    };
    for (const QStringList &step : steps) {
        m_error = runOpenssl(dir, step);
        if (!m_error.isEmpty())
            return;
    }
    m_leaf = QSslCertificate(readAll(leafFile()), QSsl::Pem);
    // The algorithm given here has to match the key type in ecKey, or the key comes out null.
    m_key = QSslKey(readAll(keyFile()), QSsl::Ec, QSsl::Pem);
    if (m_leaf.isNull() || m_key.isNull())
        m_error = QStringLiteral("the certificate or its key cannot be read");
}

void TestCertificates::trust() const
{
    trustFile(caFile());
}

bool TestCertificates::trustFile(const QString &pemFile)
{
    const QList<QSslCertificate> certificates = QSslCertificate::fromPath(pemFile);
    // Without a readable certificate the default configuration is left as it was.
    if (certificates.isEmpty())
        return false;
    // Works on a copy of the current default, so authorities added by earlier calls stay trusted.
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.addCaCertificates(certificates);
    QSslConfiguration::setDefaultConfiguration(configuration);
    return true;
}
