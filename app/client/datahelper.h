#pragma once

#include "idsource.h"
#include "message.h"
#include "reply.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QRecursiveMutex>
#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariant>

#include <functional>

class Connection;
class QNetworkAccessManager;
class QNetworkReply;
class QNetworkRequest;

// The application's client of the project service, held by value by the project session. This
// part is the session half: connecting, opening and closing a project on the service, the access
// level of the open project with its checks, and the ids of new entities. The GraphQL reads and
// writes of the entities are members of this class too, declared in the data-access layer.
//
// The connection's events are relayed as the signals below. Every WebSocket request of this
// class holds the session lock (recursive) across its whole wait; the worker thread never takes
// it. The open flag, the project info and the access name are kept under a small lock of their
// own, never held while waiting.
class DataHelper : public QObject, public IdSource
{
    Q_OBJECT

public:
    DataHelper();
    ~DataHelper() override;

    // Connects to the cloud (true) or starts the local service and connects to it (false);
    // true when the connection is up.
    bool connectToServer(bool remote);
    // Closes the connection without reconnecting (the local service ends with it). Neither closes
    // the project on the service nor touches the open flag.
    void closeConnection();

    // Opens the project described by info ("name": the file path in local mode, a relative path
    // being sent in its absolute form; "project_uuid"; "region") on the service, closing an open
    // one first and connecting when not connected. True only when the answer names the project
    // and its status is "open"; otherwise false and nothing changes.
    bool openProject(const QJsonObject &info);
    // Closes the open project on the service; true when the service confirmed it or when none
    // was open.
    bool closeProject();
    // Forgets the open project: info emptied, open flag cleared, access name emptied; pushes of
    // that project still queued are dropped.
    void onProjectClosed();

    // The access level allows reading; otherwise emits queryNotAllowed.
    bool canQuery() const;
    // The access level allows changes; otherwise emits mutationNotAllowed when notify is set.
    bool canMutate(bool notify = true) const;
    // The access level is "owner".
    bool isOwner() const;

    // The table's highest id, or with next its next id, which the service reserves; 0 without a
    // connection, an open project, read access or an answer.
    int getId(const QString &table, bool next) const override;

    // A project is open on the service for this session.
    bool isOpen() const;
    // The info of the open project (what the last successful openProject was given).
    QJsonObject projectInfo() const;
    // The "name" of the project info; empty when none is set.
    QString projectName() const;
    // The access name of the open project.
    QString accessName() const;

    // Connects the pushes of the connection's transport (errors, connection counts and the 28
    // results) by name to the receiver's handlers; the project session hands itself over once it
    // is constructed. Returns the number of connections made (30 for the session).
    int setPushReceiver(QObject *receiver);

    // The service connection, and whether it exists and is up.
    Connection *connection() const { return m_connection; }
    bool isConnected() const;
    // The session lock that every WebSocket request of this object holds across its wait.
    QRecursiveMutex &sessionLock() const { return m_sessionLock; }
    QNetworkAccessManager *networkManager() const { return m_networkManager; }

    // The HTTP calls below wait on the calling thread in a local event loop, until
    // API::HTTPDeadline passes without a byte moving either way, and take no lock. The project-manager calls carry the connection's
    // access token and are sent once more after a 401 and a token refresh (whose result is
    // ignored). A UUID that is not canonical, or a token that cannot go into a header, sends
    // nothing and gives a new Message (code -1, status false).

    // Waits for a reply of this object's network manager and returns its Message; after the
    // deadline the request is aborted, which gives a network error's Message.
    Message httpReplyGetter(QSharedPointer<QNetworkReply> reply) const;

    // Signs in at the account service; on status true stores the account's tokens in the
    // connection and its region and regional service map in API. The password is not kept.
    Message login(const QString &email, const QString &password);
    Message projects() const;
    Message projectsShared() const;
    Message projectByName(const QString &name) const;
    Message createNewProject(const QString &name) const;
    // A copy of the open project under the new name ("orig_project_uuid" from the project info
    // when it has "project_uuid").
    Message saveAsProject(const QString &name);
    Message removeProject(const QString &uuid) const;
    // Uploads the local file as a multipart form ("tpjFile", the file name without a final
    // ".tpj"), streamed from the file. A file that cannot be opened gives a failed Message
    // without a request.
    Message uploadProject(const QUrl &localFile) const;
    // Downloads the project file to the local file through a temporary file, which replaces the
    // local file only when the whole body came with status 200; otherwise false and the local
    // file stays as it was. Refreshes old tokens first; never repeated.
    bool downloadProject(const QString &uuid, const QUrl &localFile);
    // True when an update is available: everything but the version endpoint answering
    // "auth_service" 2, "project_service" 3 and "tessaro_service" 7, as numbers.
    static bool checkForUpdate();

    // The whole-project document of the project that info names: locally from the connected
    // service's "/v1/projects/json" (with its per-launch token, never a cloud token), in the
    // cloud from the project manager. On success data holds "project_json". Without a connected
    // local service nothing is sent.
    Message getProjectAsJSON(const QJsonObject &info) const;
    // Sends info without "project_uuid" and with "project_json" set to the document, from which
    // the service creates or fills the project.
    Message uploadProjectAsJSON(QJsonObject info, const QJsonValue &document) const;

    // For tests: the bound of this object's HTTP waits and of the version check
    // (API::HTTPDeadline by default; 0 restores it).
    static void setHttpDeadlineForTesting(int milliseconds);

// The entity reads and writes (library tessaro_data).
#include "../data/datahelperdataaccess.h"

signals:
    void motifsJson(const QJsonValue &json);
    void wsConnected();
    void wsDisconnected();
    // The service stopped answering on an open socket (the keep-alive's loss): down, but the
    // socket and the project on it stay until the loss is given up (then wsDisconnected).
    void wsConnectionLost();
    void closedDueToAnotherSession();
    void mutationNotAllowed() const;
    void queryNotAllowed() const;
    void accessChanged(const QString &newAccess);
    void accessRevoked();
    // A request was dropped because the cloud sign-in could not be refreshed; carries the notice
    // for the user (Connection::signInExpiredNotice), once until the next successful refresh.
    void signInExpired(const QString &notice);

private:
    void onAccessChanged(const QString &newAccess);
    // Sends the request with the access token, and once more after a 401 and a token refresh.
    Message authorizedCall(QNetworkRequest request,
                           const std::function<QNetworkReply *(const QNetworkRequest &)> &send) const;
    // "http://127.0.0.1:<port>/v1/projects/json" of the connected local service (with "?name="
    // and the absolute path of name when withName); empty when none is connected.
    QUrl localTransferUrl(const QString &name, bool withName) const;

    bool m_opened = false;
    // An openProject is running (the reconnect relay then opens nothing itself).
    bool m_opening = false;
    QJsonObject m_projectInfo;
    QString m_accessName;
    // Guards the three members above; taken only briefly, never while waiting.
    mutable QMutex m_stateLock;
    mutable QRecursiveMutex m_sessionLock;
    Connection *m_connection = nullptr;
    QNetworkAccessManager *m_networkManager = nullptr;
};

// The text of the maximum-id query: {motifMaxId(next: true)} for "motif" and true.
QString findMaxId(const QString &table, bool next);
