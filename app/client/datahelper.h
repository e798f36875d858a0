#pragma once

#include "idsource.h"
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
#include <QVariant>

class Connection;
class QNetworkAccessManager;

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
    // Forgets the open project: info emptied, open flag cleared, access name emptied.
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

// The entity reads and writes (library tessaro_data).
#include "../data/datahelperdataaccess.h"

signals:
    void motifsJson(const QJsonValue &json);
    void wsConnected();
    void wsDisconnected();
    void closedDueToAnotherSession();
    void mutationNotAllowed() const;
    void queryNotAllowed() const;
    void accessChanged(const QString &newAccess);
    void accessRevoked();

private:
    void onAccessChanged(const QString &newAccess);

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
