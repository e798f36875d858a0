#include "bareservice.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QJsonDocument>
#include <QNetworkRequest>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTimer>

BareService::BareService() = default;

BareService::~BareService()
{
    stop();
}

bool BareService::start()
{
    quint32 words[8];
    QRandomGenerator::system()->fillRange(words);
    m_token = QByteArray(reinterpret_cast<const char *>(words), sizeof words).toHex();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TESSARO_LOCAL_TOKEN"), QString::fromLatin1(m_token));
    m_process.setProcessEnvironment(environment);
    m_process.setWorkingDirectory(QCoreApplication::applicationDirPath());
    m_process.start(QCoreApplication::applicationDirPath() + QStringLiteral("/tessaro-service"),
                    {QStringLiteral("-local")});
    static const QRegularExpression portLine(QStringLiteral("Port:\\s(\\d+)"));
    QByteArray output;
    while (m_process.waitForReadyRead(10000)) {
        output += m_process.readAllStandardOutput();
        const QRegularExpressionMatch match = portLine.match(QString::fromUtf8(output));
        if (match.hasMatch()) {
            m_port = match.captured(1);
            return true;
        }
    }
    return false;
}

void BareService::stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.terminate();
    if (!m_process.waitForFinished(5000)) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

bool BareClient::open(const BareService &service)
{
    QNetworkRequest request(QUrl(QStringLiteral("ws://127.0.0.1:") + service.port()));
    request.setRawHeader("Authorization", "Bearer " + service.token());
    QEventLoop loop;
    QObject::connect(&m_socket, &QWebSocket::connected, &loop, &QEventLoop::quit);
    QObject::connect(&m_socket, &QWebSocket::disconnected, &loop, &QEventLoop::quit);
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    m_socket.open(request);
    loop.exec();
    QObject::disconnect(&m_socket, nullptr, &loop, nullptr);
    return m_socket.state() == QAbstractSocket::ConnectedState;
}

QJsonObject BareClient::roundTrip(const QString &frame)
{
    QJsonObject answer;
    QEventLoop loop;
    const QMetaObject::Connection received
        = QObject::connect(&m_socket, &QWebSocket::textMessageReceived, &loop,
                           [&](const QString &text) {
                               answer = QJsonDocument::fromJson(text.toUtf8())
                                            .object()
                                            .value(QLatin1String("json_data"))
                                            .toObject();
                               loop.quit();
                           });
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    m_socket.sendTextMessage(frame);
    loop.exec();
    QObject::disconnect(received);
    return answer;
}

void discardLogOutput()
{
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
}
