#include "bareserviceclient.h"

#include "fieldextractor.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonDocument>
#include <QTimer>

BareServiceClient::BareServiceClient()
{
    connect(&m_client.socket(), &QWebSocket::textMessageReceived, this,
            [this](const QString &message) {
                ++m_received;
                m_lastMessage = message;
            });
}

BareServiceClient::~BareServiceClient()
{
    m_client.socket().disconnect(this);
    m_client.socket().close();
}

bool BareServiceClient::start()
{
    return m_service.start() && m_client.open(m_service);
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
        m_client.socket().sendTextMessage(envelope(text));
    QElapsedTimer timer;
    timer.start();
    while (m_received < texts.size() && timer.elapsed() < 120000
           && m_client.socket().state() == QAbstractSocket::ConnectedState) {
        m_client.socket().flush();
        QEventLoop loop;
        QTimer::singleShot(50, &loop, &QEventLoop::quit);
        connect(&m_client.socket(), &QWebSocket::textMessageReceived, &loop, [&] {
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
