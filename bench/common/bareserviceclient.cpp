#include "bareserviceclient.h"

#include "fieldextractor.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonDocument>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

BareServiceClient::BareServiceClient()
{
    connect(&m_socket, &QWebSocket::textMessageReceived, this, [this](const QString &message) {
        ++m_received;
        m_lastMessage = message;
    });
}

BareServiceClient::~BareServiceClient()
{
    m_socket.disconnect(this);
    m_socket.close();
    if (m_service.state() != QProcess::NotRunning && !m_service.waitForFinished(5000))
        m_service.kill();
}

bool BareServiceClient::startLocalService(const QString &workDir)
{
    m_service.setWorkingDirectory(workDir);
    m_service.setProcessChannelMode(QProcess::MergedChannels);
    m_service.start(QCoreApplication::applicationDirPath() + QStringLiteral("/tessaro-service"),
                    {QStringLiteral("-local")});
    QElapsedTimer timer;
    timer.start();
    QByteArray output;
    while (timer.elapsed() < 10000 && m_service.waitForReadyRead(1000)) {
        output += m_service.readAll();
        const int at = output.indexOf("Port: ");
        const int end = at < 0 ? -1 : output.indexOf('\n', at);
        // Started by hand, the service prints the token that its requests must carry.
        const int tokenAt = output.indexOf("Token: ");
        const int tokenEnd = tokenAt < 0 ? -1 : output.indexOf('\n', tokenAt);
        if (tokenEnd > tokenAt)
            m_token = output.mid(tokenAt + 7, tokenEnd - tokenAt - 7).trimmed();
        if (end > at && tokenEnd > tokenAt) {
            const unsigned short port
                = output.mid(at + 6, end - at - 6).split(' ').first().toUShort();
            // Keep reading its output so that the service never blocks on a full pipe.
            connect(&m_service, &QProcess::readyRead, this, [this] { m_service.readAll(); });
            return port != 0 && connectTo(port);
        }
    }
    return false;
}

bool BareServiceClient::connectTo(unsigned short port)
{
    QEventLoop loop;
    connect(&m_socket, &QWebSocket::connected, &loop, &QEventLoop::quit);
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    QNetworkRequest request(
        QUrl(QStringLiteral("ws://127.0.0.1:") + QString::number(port) + QStringLiteral("/")));
    if (!m_token.isEmpty())
        request.setRawHeader("Authorization", "Bearer " + m_token);
    m_socket.open(request);
    loop.exec();
    return m_socket.state() == QAbstractSocket::ConnectedState;
}

QString BareServiceClient::envelope(const QString &text)
{
    QJsonObject object;
    object.insert(QStringLiteral("auth"), QString());
    object.insert(QStringLiteral("json_data"), text);
    object.insert(QStringLiteral("msg_id"), QStringLiteral("i_") + QString::number(++m_counter));
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

QJsonObject BareServiceClient::request(const QString &text)
{
    if (sendAll({text}) != 1)
        return QJsonObject();
    const QJsonObject reply = QJsonDocument::fromJson(m_lastMessage.toUtf8()).object();
    return reply.value(QStringLiteral("json_data")).toObject();
}

int BareServiceClient::sendAll(const QStringList &texts)
{
    m_received = 0;
    for (const QString &text : texts)
        m_socket.sendTextMessage(envelope(text));
    QElapsedTimer timer;
    timer.start();
    while (m_received < texts.size() && timer.elapsed() < 120000
           && m_socket.state() == QAbstractSocket::ConnectedState) {
        m_socket.flush();
        QEventLoop loop;
        QTimer::singleShot(50, &loop, &QEventLoop::quit);
        connect(&m_socket, &QWebSocket::textMessageReceived, &loop, [&] {
            if (m_received >= texts.size())
                loop.quit();
        });
        loop.exec();
    }
    return m_received;
}

bool BareServiceClient::openProject(const QString &path)
{
    const QString text = QStringLiteral("mutation{dbOpen(")
                         + FieldExtractor::toString(QStringLiteral("name"), path)
                         + QStringLiteral(", uuid:\"\"){name, uuid, status, access}}");
    const QJsonObject reply = request(text);
    return reply.value(QStringLiteral("data"))
               .toObject()
               .value(QStringLiteral("dbOpen"))
               .toObject()
               .value(QStringLiteral("status"))
               .toString()
           == QLatin1String("open");
}
