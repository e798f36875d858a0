#pragma once

#include <QByteArray>
#include <QEventLoop>
#include <QNetworkReply>
#include <QObject>

namespace tessaro::bench {

// The reply's body once it has finished (whatever its error); the reply is deleted later.
inline QByteArray awaitReply(QNetworkReply *reply)
{
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (!reply->isFinished())
        loop.exec();
    const QByteArray body = reply->readAll();
    reply->deleteLater();
    return body;
}

} // namespace tessaro::bench
