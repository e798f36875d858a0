#include "project.h"

#include "connection.h"
#include "datahelper.h"
#include "projectdocumentcontext.h"
#include "projectkey.h"
#include "simplecrypt.h"
#include "websockethandler.h"

#include <QDebug>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrlQuery>

namespace {

// The longest wait for the local service's document: its own bound on a request (30 s) and a
// margin, so that the service's answer naming that bound arrives first.
int s_fetchTimeoutMs = 35000;

// The whole-project document of a local project from the local service's document endpoint;
// empty when there is no local connection (nothing is fetched then) or the service refuses,
// with the reason in `error`.
QJsonObject fetchLocalDocument(const QJsonObject &info, QString &error)
{
    const DataHelper *client = ProjectDocumentContext::current()->serviceClient();
    const Connection *connection = client ? client->connection() : nullptr;
    if (!connection || connection->isRemote() || !connection->webSocketHandler())
        return QJsonObject();
    QUrl url(connection->webSocketHandler()->url());
    if (url.isEmpty())
        return QJsonObject();
    url.setScheme(QStringLiteral("http"));
    url.setPath(QStringLiteral("/v1/projects/json"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("name"), info.value(QLatin1String("name")).toString());
    url.setQuery(query);
    qDebug() << "project document of" << info.value(QLatin1String("name")).toString();

    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    request.setRawHeader("Authorization", "Bearer " + connection->webSocketHandler()->localToken());
    QNetworkAccessManager manager;
    QNetworkReply *reply = manager.get(request);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer timeout;
    timeout.setSingleShot(true);
    QObject::connect(&timeout, &QTimer::timeout, &loop, &QEventLoop::quit);
    timeout.start(s_fetchTimeoutMs);
    loop.exec();
    reply->deleteLater();
    if (!reply->isFinished()) {
        reply->abort();
        error = QObject::tr("The project could not be read: the service did not answer in time.");
        return QJsonObject();
    }
    if (reply->error() != QNetworkReply::NoError) {
        error = QObject::tr("The project could not be read: %1").arg(reply->errorString());
        return QJsonObject();
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(reply->readAll(), &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject()) {
        error = QObject::tr("The project could not be read: %1").arg(parseError.errorString());
        return QJsonObject();
    }
    const QJsonObject answer = document.object();
    if (!answer.value(QLatin1String("status")).toBool()) {
        error = answer.value(QLatin1String("message")).toString();
        if (error.isEmpty())
            error = QObject::tr("The project could not be read.");
        return QJsonObject();
    }
    return answer.value(QLatin1String("project_json")).toObject();
}

} // namespace

Project::Project(const QJsonObject &info)
    : projectInfo(info)
    , crypt(new SimpleCrypt)
{
    projectDocument = fetchLocalDocument(info, fetchError);
    for (const QJsonValue &row : projectDocument.value(QLatin1String("preferences")).toArray())
        preferenceList.append(Preference(row.toObject(), "Load from full project JSON"));
}

void Project::setFetchTimeoutForTesting(int milliseconds)
{
    s_fetchTimeoutMs = milliseconds > 0 ? milliseconds : 35000;
}

Project::~Project()
{
    delete crypt;
}

bool Project::setPasswordHash(const QByteArray &hash)
{
    if (hash.isEmpty())
        return true;
    passwordHash = hash;
    crypt->setKey(ProjectKey::cipherKey(hash));
    const Preference *stored = preference(QStringLiteral("___db_hash"));
    if (!stored)
        return false;
    return crypt->decryptToString(stored->value().toString()) == ProjectKey::checkText();
}

bool Project::testPassword(const QString &password)
{
    if (!password.isEmpty())
        return setPasswordHash(ProjectKey::passwordHash(password));
    passwordHash.clear();
    const Preference *encrypted = preference(QStringLiteral("___db_encrypted"));
    if (!encrypted)
        return true;
    qDebug() << "___db_encrypted" << encrypted->value();
    return !encrypted->value().toBool();
}

const Preference *Project::preference(const QString &key) const
{
    for (const Preference &item : preferenceList) {
        if (item.key() == key)
            return &item;
    }
    return nullptr;
}
