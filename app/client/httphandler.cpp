/*
 * Sends GET and POST requests through one QNetworkAccessManager and turns each finished reply into
 * a Message for the finished() signal. The tag travels inside the request as a custom attribute,
 * so the reply's own request gives it back and no table of pending requests is kept. init() has to
 * run first: without a manager, post(), get() and abort() do nothing and no finished() follows.
 */
#include "httphandler.h"

#include "api.h"

#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>

namespace {

constexpr auto tagAttribute = static_cast<QNetworkRequest::Attribute>(QNetworkRequest::User + 1);

} // namespace

HttpHandler::HttpHandler(QObject *parent)
    : QObject(parent)
{
    // Queued connections can carry these two types across threads only once they are registered.
    qRegisterMetaType<Message>();
    qRegisterMetaType<QNetworkRequest>();
}

HttpHandler::~HttpHandler()
{
    delete m_manager;
}

void HttpHandler::setTag(QNetworkRequest &request, int tag)
{
    request.setAttribute(tagAttribute, tag);
}

int HttpHandler::tag(const QNetworkRequest &request)
{
    return request.attribute(tagAttribute, 0).toInt();
}

QNetworkRequest HttpHandler::jsonRequest(const QUrl &url)
{
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::UserAgentHeader, API::userAgent);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    return request;
}

QByteArray HttpHandler::indentedJson(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Indented);
}

void HttpHandler::init()
{
    delete m_manager;
    m_manager = new QNetworkAccessManager;
    connect(m_manager, &QNetworkAccessManager::finished, this, &HttpHandler::onReplyFinished,
            Qt::DirectConnection);
}

void HttpHandler::post(const QNetworkRequest &req, const QByteArray &json)
{
    if (m_manager)
        m_manager->post(req, json);
}

void HttpHandler::get(const QNetworkRequest &req)
{
    if (m_manager)
        m_manager->get(req);
}

void HttpHandler::abort(int tag)
{
    if (!m_manager)
        return;
    // Replies are children of the manager that made them. The list is a snapshot, and since
    // onReplyFinished() only schedules deletion, its pointers stay valid while abort() emits
    // finished inside the loop.
    const auto replies = m_manager->findChildren<QNetworkReply *>();
    for (QNetworkReply *reply : replies) {
        if (!reply->isFinished() && HttpHandler::tag(reply->request()) == tag)
            reply->abort();
    }
}

void HttpHandler::onReplyFinished(QNetworkReply *reply)
{
    const Message message = Message::fromReply(*reply);
    emit finished(message, tag(reply->request()));
    // Deferred because the manager is still emitting its signal for this reply.
    reply->deleteLater();
}
