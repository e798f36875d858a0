// DataHelper's HTTP calls: sign-in, the project manager, the version check and the
// whole-project transfer. Each waits on the calling thread (the GUI thread) in a local event
// loop, until API::HTTPDeadline passes without a byte moving either way, and takes no lock.
#include "datahelper.h"

#include "api.h"
#include "connection.h"
#include "httphandler.h"
#include "message.h"

#include <QDateTime>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QHttpMultiPart>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSaveFile>

#include <functional>
#include <memory>

namespace {

// Shared by all DataHelper objects and by the static checkForUpdate(). Only values above 0 take
// effect.
int s_httpDeadlineForTesting = 0;

int httpDeadline()
{
    return s_httpDeadlineForTesting > 0 ? s_httpDeadlineForTesting : API::HTTPDeadline;
}

// The local service answers a document request within its own bound on a request (30 s); the
// wait lasts a little longer, so that its answer naming that bound arrives first.
int localDocumentDeadline()
{
    // Five seconds beyond the service's 30. The test override replaces this bound as well, so one
    // setting shortens both kinds of wait.
    return s_httpDeadlineForTesting > 0 ? s_httpDeadlineForTesting : 35000;
}

QNetworkRequest jsonRequest(const QUrl &url)
{
    return HttpHandler::jsonRequest(url);
}

QByteArray indented(const QJsonObject &object)
{
    return HttpHandler::indentedJson(object);
}

// What a call answers when it refuses to send: no request left.
Message notSent()
{
    return Message();
}

// The multipart file name of an upload: the last segment of the file's URL, fully decoded,
// without a final ".tpj" in any letter case. Quotes and line breaks are percent-escaped, as
// browsers do, so that the name cannot end its header.
QString uploadFileName(const QUrl &localFile)
{
    // "My%20Song.TPJ" comes out as "My Song", and a file called a"b.tpj as a%22b.
    QString name = localFile.fileName(QUrl::FullyDecoded);
    if (name.endsWith(QLatin1String(".tpj"), Qt::CaseInsensitive))
        name.chop(4);
    name.replace(QLatin1Char('"'), QLatin1String("%22"));
    name.replace(QLatin1Char('\r'), QLatin1String("%0D"));
    name.replace(QLatin1Char('\n'), QLatin1String("%0A"));
    return name;
}

} // namespace

void DataHelper::setHttpDeadlineForTesting(int milliseconds)
{
    s_httpDeadlineForTesting = milliseconds;
}

// The shared pointer keeps the reply alive during the wait; when the last holder lets go, the
// reply is deleted with it.
Message DataHelper::httpReplyGetter(QSharedPointer<QNetworkReply> reply) const
{
    return Message::waitForReply(*reply, httpDeadline());
}

// Takes a function that sends instead of a finished reply, because a QNetworkReply stands for one
// request and the retry needs a new one. The function may therefore run twice and must build anew
// whatever the first run used up. The request is a copy, since the token is written into it.
Message DataHelper::authorizedCall(
    QNetworkRequest request,
    const std::function<QNetworkReply *(const QNetworkRequest &)> &send) const
{
    // An empty address ends the call before a token is put on the request.
    if (request.url().isEmpty())
        return notSent();
    if (!m_connection->setAuthorization(request))
        return notSent();
    Message message = httpReplyGetter(QSharedPointer<QNetworkReply>(send(request)));
    // Only a 401 leads to a second attempt; other answers, network errors included, go straight
    // back to the caller.
    if (message.code != 401)
        return message;
    m_connection->refreshAccess();
    // The request still carries the header made from the old token, so it has to be set again. If
    // that fails, the caller gets the first answer with its 401. A second 401 is returned as it
    // is, so there are at most two sends.
    if (!m_connection->setAuthorization(request))
        return message;
    return httpReplyGetter(QSharedPointer<QNetworkReply>(send(request)));
}

Message DataHelper::login(const QString &email, const QString &password)
{
    // Posted directly and not through authorizedCall(), since signing in is what provides the
    // access token.
    const QJsonObject body{{QStringLiteral("email"), email},
                           {QStringLiteral("password"), password},
                           {QStringLiteral("regional_service_map"), true}};
    const QNetworkRequest request = jsonRequest(API::instance()->login());
    const Message message = httpReplyGetter(
        QSharedPointer<QNetworkReply>(m_networkManager->post(request, indented(body))));
    // A failed sign-in leaves the stored tokens, region and service map as they were; the caller
    // gets the Message either way.
    if (message.status) {
        const QJsonObject account = message.data.value(QStringLiteral("account")).toObject();
        m_connection->setTokens(account.value(QStringLiteral("access_token")).toString(),
                                account.value(QStringLiteral("refresh_token")).toString());
        API::instance()->setCurrentRegion(account.value(QStringLiteral("region")).toString());
        API::instance()->setRegionalServiceMap(
            message.data.value(QStringLiteral("regional_service_map")).toObject());
    }
    return message;
}

Message DataHelper::projects() const
{
    return authorizedCall(jsonRequest(API::instance()->projectGetList()),
                          [this](const QNetworkRequest &r) { return m_networkManager->get(r); });
}

Message DataHelper::projectsShared() const
{
    return authorizedCall(jsonRequest(API::instance()->projectShare()),
                          [this](const QNetworkRequest &r) { return m_networkManager->get(r); });
}

Message DataHelper::projectByName(const QString &name) const
{
    return authorizedCall(jsonRequest(API::instance()->projectByName(name)),
                          [this](const QNetworkRequest &r) { return m_networkManager->get(r); });
}

Message DataHelper::createNewProject(const QString &name) const
{
    // Serialised once and captured by value, so a retry sends the same bytes.
    const QByteArray body = indented(QJsonObject{{QStringLiteral("name"), name}});
    return authorizedCall(jsonRequest(API::instance()->projectCreate()),
                          [this, body](const QNetworkRequest &r) {
                              return m_networkManager->post(r, body);
                          });
}

Message DataHelper::saveAsProject(const QString &name)
{
    QJsonObject object{{QStringLiteral("name"), name}};
    // One copy serves both the test and the read below, so the uuid cannot vanish between them if
    // the worker thread clears the project info meanwhile.
    const QJsonObject info = projectInfo();
    if (info.contains(QStringLiteral("project_uuid")))
        object.insert(QStringLiteral("orig_project_uuid"),
                      info.value(QStringLiteral("project_uuid")));
    const QByteArray body = indented(object);
    return authorizedCall(jsonRequest(API::instance()->projectSaveAs()),
                          [this, body](const QNetworkRequest &r) {
                              return m_networkManager->post(r, body);
                          });
}

Message DataHelper::removeProject(const QString &uuid) const
{
    return authorizedCall(jsonRequest(API::instance()->projectRemove(uuid)),
                          [this](const QNetworkRequest &r) {
                              return m_networkManager->deleteResource(r);
                          });
}

Message DataHelper::uploadProject(const QUrl &localFile) const
{
    const QString path = localFile.toLocalFile();
    // The trial open uses a temporary QFile that closes again at the end of the condition;
    // isFile() also turns away directories. The real file object is created later, once for each
    // send.
    if (!QFileInfo(path).isFile() || !QFile(path).open(QIODevice::ReadOnly)) {
        Message refused;
        refused.message = QStringLiteral("The file cannot be opened.");
        return refused;
    }
    const QString fileName = uploadFileName(localFile);
    // Not built with jsonRequest(): post() adds the multipart content type with its boundary
    // itself when the request has none.
    QNetworkRequest request(API::instance()->projectUploadFile());
    request.setHeader(QNetworkRequest::UserAgentHeader, API::userAgent);
    const Message message
        = authorizedCall(request,
                         [this, path, fileName](const QNetworkRequest &r) -> QNetworkReply * {
                             // Built inside the function because a first attempt has already read
                             // the file to its end. Each send gets its own multipart and an open
                             // file at position 0.
                             auto *multiPart = new QHttpMultiPart(QHttpMultiPart::FormDataType);
                             auto *file = new QFile(path, multiPart);
                             file->open(QIODevice::ReadOnly);
                             QHttpPart part;
                             // Raw, so that a name beyond Latin-1 travels as UTF-8.
                             part.setRawHeader("Content-Disposition",
                                               "form-data; name=\"tpjFile\"; filename=\""
                                                   + fileName.toUtf8() + '"');
                             // The part neither opens nor owns the device, so the file must be
                             // open already and outlive the transfer; its parent, the multipart,
                             // sees to that.
                             part.setBodyDevice(file);
                             multiPart->append(part);
                             QNetworkReply *reply = m_networkManager->post(r, multiPart);
                             // The reply exists only after post(), so ownership is handed over
                             // here. Deleting the reply then deletes the multipart, which deletes
                             // and closes the file.
                             multiPart->setParent(reply);
                             return reply;
                         });
    qDebug() << "upload" << message.message;
    return message;
}

bool DataHelper::downloadProject(const QString &uuid, const QUrl &localFile)
{
    QNetworkRequest request = jsonRequest(API::instance()->projectAsFile(uuid));
    if (request.url().isEmpty() || !localFile.isLocalFile())
        return false;
    // Comes before setAuthorization(), so that the header is made from the token the connection
    // holds after this check. It matters more here than in authorizedCall(), because a 401 is not
    // followed by a second attempt.
    if (!m_connection->hasAccess())
        return false;
    if (!m_connection->setAuthorization(request))
        return false;

    // The body goes to a temporary file beside the target as it arrives; the target is replaced
    // only when the whole body came with status 200.
    QSaveFile target(localFile.toLocalFile());
    // Two flags, because the target is opened only when a good answer begins. opened records that
    // this happened; writable turns false when opening or writing fails, and later calls of take()
    // then return at once.
    bool writable = true;
    bool opened = false;
    QSharedPointer<QNetworkReply> reply(m_networkManager->get(request));
    // The network layer holds at most this much of the body ahead of the file.
    reply->setReadBufferSize(1 << 20);
    // Runs for each readyRead and once more after the wait. It captures the local variables by
    // reference, which works because the connection ends with the reply, and the reply is
    // destroyed before the target and the flags.
    const auto take = [&] {
        if (!writable)
            return;
        const int code = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (code != 200 || reply->error() != QNetworkReply::NoError) {
            // The body of an error answer, a 404 for instance, is read and thrown away: it must
            // not get into the file, and left unread it could fill the limited buffer and hold up
            // the end of the transfer.
            reply->readAll();
            return;
        }
        if (!opened) {
            opened = target.open(QIODevice::WriteOnly);
            writable = opened;
            if (!writable) {
                reply->abort();
                return;
            }
        }
        const QByteArray bytes = reply->readAll();
        // A short count or -1, as on a full disk, counts as failure. writable is cleared before
        // abort(), so nothing more is written, and the abort ends the wait early.
        if (target.write(bytes) != bytes.size()) {
            writable = false;
            reply->abort();
        }
    };
    QObject::connect(reply.data(), &QNetworkReply::readyRead, reply.data(), take);
    Message::awaitFinished(*reply, httpDeadline());
    // Collects what is still buffered when the wait ends. For a 200 with an empty body this call
    // is also the one that opens the target, so the result is an empty file.
    take();
    const int code = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Leaving without commit() makes QSaveFile discard the temporary file, so the old local file
    // survives a broken transfer.
    if (code != 200 || reply->error() != QNetworkReply::NoError || !writable)
        return false;
    if (!opened && !target.open(QIODevice::WriteOnly))
        return false;
    // Renames the temporary file over the target, and is false when that fails.
    return target.commit();
}

bool DataHelper::checkForUpdate()
{
    // The function is static and has no object's manager to use. The reply is declared after this
    // one and so is destroyed before it.
    QNetworkAccessManager manager;
    QNetworkRequest request = jsonRequest(API::instance()->versionEndpoint());
    QScopedPointer<QNetworkReply> reply(manager.get(request));
    Message::awaitFinished(*reply, httpDeadline());
    // Stays empty after a network error or a body that is not a JSON object; all three comparisons
    // then fail and the function returns true.
    QJsonObject answer;
    if (reply->error() == QNetworkReply::NoError)
        answer = QJsonDocument::fromJson(reply->readAll()).object();
    const auto is = [&answer](const char *key, double expected) {
        const QJsonValue value = answer.value(QLatin1String(key));
        // The type is tested first, so the text "7" does not match while 7 and 7.0 do. An answer
        // of 2, 3 and 8 gives true, as the last value differs.
        return value.isDouble() && value.toDouble() == expected;
    };
    return !(is("auth_service", 2) && is("project_service", 3) && is("tessaro_service", 7));
}

Message DataHelper::getProjectAsJSON(const QJsonObject &info) const
{
    const QString uuid = info.value(QStringLiteral("project_uuid")).toString();
    const QString name = info.value(QStringLiteral("name")).toString();
    qDebug() << "project as json" << uuid << name;
    // The two ways identify the project differently: the cloud by its uuid, the local service by
    // its file path.
    if (m_connection->isRemote()) {
        return authorizedCall(jsonRequest(API::instance()->projectAsJSON(uuid)),
                              [this](const QNetworkRequest &r) { return m_networkManager->get(r); });
    }
    QNetworkRequest request = jsonRequest(localTransferUrl(name, true));
    qDebug() << "local address" << request.url();
    if (request.url().isEmpty())
        return notSent();
    // The local service has its own token, so the request bypasses authorizedCall() and a 401 from
    // it goes to the caller without a token refresh.
    request.setRawHeader("Authorization", "Bearer " + m_connection->serviceToken());
    const QSharedPointer<QNetworkReply> reply(m_networkManager->get(request));
    return Message::waitForReply(*reply, localDocumentDeadline());
}

Message DataHelper::uploadProjectAsJSON(QJsonObject info, const QJsonValue &document) const
{
    // info is the caller's object by value, so removing and replacing entries here does not reach
    // the caller.
    info.remove(QStringLiteral("project_uuid"));
    info.insert(QStringLiteral("project_json"), document);
    if (!m_connection->isRemote()) {
        const QString name = info.value(QStringLiteral("name")).toString();
        // The local service gets an absolute path, as in openProject(). An empty name is left
        // empty and not turned into a path.
        if (!name.isEmpty() && QFileInfo(name).isRelative())
            info.insert(QStringLiteral("name"), QFileInfo(name).absoluteFilePath());
    }
    const QByteArray body = indented(info);
    qDebug() << "upload project json" << body.size() << "bytes";
    // Used by both branches: authorizedCall() may run it twice in the cloud, while the local
    // branch calls it once with the service's token.
    const auto post = [this, body](const QNetworkRequest &r) {
        return m_networkManager->post(r, body);
    };
    if (m_connection->isRemote())
        return authorizedCall(jsonRequest(API::instance()->projectUploadJSON()), post);
    QNetworkRequest request = jsonRequest(localTransferUrl(QString(), false));
    qDebug() << "local address" << request.url();
    if (request.url().isEmpty())
        return notSent();
    request.setRawHeader("Authorization", "Bearer " + m_connection->serviceToken());
    return httpReplyGetter(QSharedPointer<QNetworkReply>(post(request)));
}

QUrl DataHelper::localTransferUrl(const QString &name, bool withName) const
{
    const QString serviceUrl = m_connection->serviceUrl();
    if (!serviceUrl.startsWith(QLatin1String("ws://")))
        return {};
    QString text = QStringLiteral("http") + serviceUrl.mid(2) + QStringLiteral("/v1/projects/json");
    if (withName) {
        const QString path = name.isEmpty() || !QFileInfo(name).isRelative()
                                 ? name
                                 : QFileInfo(name).absoluteFilePath();
        // Encoding keeps special characters inside the one parameter: "/a&b.tpj" becomes
        // "%2Fa%26b.tpj", where a bare "&" would begin another. The encoded text is pure ASCII, so
        // fromLatin1() loses nothing.
        text += QStringLiteral("?name=") + QString::fromLatin1(QUrl::toPercentEncoding(path));
    }
    return QUrl(text, QUrl::TolerantMode);
}
