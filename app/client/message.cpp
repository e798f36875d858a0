/*
 * Turns a network reply into a Message and a Message into a map. fromReply() separates failed
 * transfers, which keep only the code and the error text, from answers, whose JSON goes through
 * set(). waitForReply() first lets awaitFinished() spin a local event loop, so other events of the
 * calling thread are handled during the wait.
 */
#include "message.h"

#include <QEventLoop>
#include <QJsonDocument>
#include <QNetworkReply>
#include <QTimer>

QVariantMap Message::toVariantMap(bool asJsonText) const
{
    QVariantMap map;
    map.insert(QStringLiteral("status_code"), code);
    map.insert(QStringLiteral("status"), status);
    map.insert(QStringLiteral("message"), message);
    if (asJsonText)
        map.insert(QStringLiteral("value"),
                   QString::fromUtf8(QJsonDocument(data).toJson(QJsonDocument::Indented)));
    else
        map.insert(QStringLiteral("value"), data.toVariantMap());
    return map;
}

void Message::set(int code, const QJsonObject &answer)
{
    this->code = code;
    for (auto member = answer.begin(); member != answer.end(); ++member) {
        if (member.key() == QLatin1String("status"))
            status = member.value().toBool(false);
        else if (member.key() == QLatin1String("message"))
            message = member.value().toString();
        else
            data.insert(member.key(), member.value());
    }
}

Message Message::fromReply(QNetworkReply &reply)
{
    Message result;
    // Without an HTTP answer the attribute is an invalid QVariant, which toInt() turns into 0.
    const int code = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply.error() != QNetworkReply::NoError) {
        result.code = code;
        result.status = false;
        result.message = reply.errorString();
        return result;
    }
    // Text that is not valid JSON gives a null document and so an empty object: the code is set,
    // while status stays false and message empty.
    result.set(code, QJsonDocument::fromJson(reply.readAll()).object());
    return result;
}

Message Message::waitForReply(QNetworkReply &reply, int deadlineMs)
{
    awaitFinished(reply, deadlineMs);
    return fromReply(reply);
}

void Message::awaitFinished(QNetworkReply &reply, int deadlineMs)
{
    if (!reply.isFinished()) {
        QEventLoop loop;
        QTimer deadline;
        deadline.setSingleShot(true);
        QObject::connect(&reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
        // The bound is one of silence: every byte that moves, either way, starts it again.
        const auto moved = [&deadline, deadlineMs] { deadline.start(deadlineMs); };
        // With loop as context these connections end with this block, so the lambda never uses
        // deadline after its lifetime. With a deadlineMs of 5000 and the last byte moving after
        // 4000 ms, the wait ends at 9000 ms.
        QObject::connect(&reply, &QNetworkReply::downloadProgress, &loop, moved);
        QObject::connect(&reply, &QNetworkReply::uploadProgress, &loop, moved);
        deadline.start(deadlineMs);
        loop.exec();
        if (!reply.isFinished())
            reply.abort();
    }
}
