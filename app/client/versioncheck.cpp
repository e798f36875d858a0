/*
 * Compares three service numbers from a small JSON document with the ones compiled in here, making
 * an asynchronous request look like a plain call. The reply's finished signal and a timer both
 * quit one local event loop. Whichever fires first, the reply is read only if it completed without
 * error, then torn down.
 */
#include "versioncheck.h"

#include "buildsettings.h"

#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

VersionCheck::VersionCheck(const QUrl &endpoint, QObject *parent)
    : QObject(parent)
    , m_endpoint(endpoint)
{
}

QUrl VersionCheck::defaultEndpoint()
{
    return QUrl(QStringLiteral(TESSARO_VERSION_ENDPOINT));
}

bool VersionCheck::checkForUpdate()
{
    m_answerRead = false;
    if (m_endpoint.isEmpty())
        return true;

    QNetworkRequest request(m_endpoint);
    request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("TessaroClient/2.5.3 MacOS"));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    request.setTransferTimeout(m_timeout);

    QNetworkReply *reply = m_network.get(request);
    QEventLoop loop;
    QTimer bound;
    bound.setSingleShot(true);
    connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    connect(&bound, &QTimer::timeout, &loop, &QEventLoop::quit);
    bound.start(m_timeout);
    // A reply that has already finished would not emit the signal again to end the loop.
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);

    QJsonObject answer;
    if (reply->isFinished() && reply->error() == QNetworkReply::NoError) {
        const QJsonDocument document = QJsonDocument::fromJson(reply->readAll());
        if (document.isObject()) {
            answer = document.object();
            m_answerRead = true;
        }
    }
    // abort() can emit finished, so the loop is cut off first.
    reply->disconnect(&loop);
    reply->abort();
    reply->deleteLater();

    // A missing key reads as 0, so an empty answer gives true; 2, 3, 7 gives false and 2, 3, 8
    // gives true.
    return !(answer.value(QStringLiteral("auth_service")).toInt() == 2
             && answer.value(QStringLiteral("project_service")).toInt() == 3
             && answer.value(QStringLiteral("tessaro_service")).toInt() == 7);
}
