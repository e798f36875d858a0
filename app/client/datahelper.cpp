/*
 * Runs one project session over a single Connection: it relays the connection's events as signals,
 * opens and closes a project with GraphQL requests, and answers questions about access and ids
 * from the result. A successful open stores the project info, the open flag and the access name,
 * which the access checks and getId() then consult. A lost connection clears only the open flag,
 * so the stored info is what lets the reconnect handler open the same project again. Requests are
 * serialised by the session lock, while the stored state has its own lock because connection
 * handlers change it from the worker thread.
 */
#include "datahelper.h"

#include "api.h"
#include "connection.h"
#include "fieldextractor.h"
#include "websockethandler.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QNetworkAccessManager>

namespace {

// openProject() accepts this uuid in place of the one it asked for, and closeProject() requires it
// as the sign that no project is left open.
const QString nilUuid = QStringLiteral("00000000-0000-0000-0000-000000000000");

} // namespace

// The answer carries its value under the query's own name, which getId() relies on when it reads
// it back. The table text goes in unquoted, so it must be a plain GraphQL name.
QString findMaxId(const QString &table, bool next)
{
    return QStringLiteral("{") + table + QStringLiteral("MaxId(next: ")
           + (next ? QStringLiteral("true") : QStringLiteral("false")) + QStringLiteral(")}");
}

DataHelper::DataHelper()
    : m_connection(new Connection)
    , m_networkManager(new QNetworkAccessManager(this))
{
    // Direct: these run on the connection's worker thread.
    connect(
        m_connection, &Connection::connected, this, [this] { emit wsConnected(); },
        Qt::DirectConnection);
    connect(
        m_connection, &Connection::disconnected, this,
        [this] {
            qDebug() << "datahelper disconnected handler";
            {
                // The flag falls before the signal goes out, so a slot that asks isOpen() already
                // gets false. The lock ends first too: it is not recursive, and such a slot would
                // otherwise block on it.
                QMutexLocker locker(&m_stateLock);
                m_opened = false;
            }
            emit wsDisconnected();
        },
        Qt::DirectConnection);
    connect(
        m_connection, &Connection::connectionLost, this, [this] { emit wsConnectionLost(); },
        Qt::DirectConnection);
    connect(
        m_connection, &Connection::closedDueToAnotherSession, this,
        [this] { emit closedDueToAnotherSession(); }, Qt::DirectConnection);
    connect(m_connection, &Connection::accessChanged, this, &DataHelper::onAccessChanged,
            Qt::DirectConnection);
    connect(m_connection, &Connection::signInExpired, this,
            [this] { emit signInExpired(Connection::signInExpiredNotice()); });
    // Queued to the GUI thread: the project that was open is opened again on the new connection.
    connect(m_connection, &Connection::reconnected, this, [this] {
        // After a dropped connection the info is still set, but onProjectClosed() empties it, so a
        // project closed on purpose is not opened again. The m_opening test prevents a second
        // dbOpen when a running openProject() caused the reconnect. wsConnected follows whether or
        // not the reopening succeeded.
        const QJsonObject info = projectInfo();
        if (!info.isEmpty() && !m_opening)
            openProject(info);
        emit wsConnected();
    });
}

DataHelper::~DataHelper()
{
    // Deleting the manager by hand also takes it out of this object's children, so QObject does
    // not delete it twice. The connection was created without a parent and has to be deleted here,
    // while the locks its direct handlers use still exist.
    delete m_networkManager;
    m_networkManager = nullptr;
    delete m_connection;
}

bool DataHelper::connectToServer(bool remote)
{
    return m_connection->connectToServer(remote);
}

void DataHelper::closeConnection()
{
    m_connection->disconnect(true);
}

int DataHelper::setPushReceiver(QObject *receiver)
{
    return m_connection->webSocketHandler()->connectPushes(receiver);
}

bool DataHelper::isConnected() const
{
    return m_connection && m_connection->isConnected();
}

bool DataHelper::isOpen() const
{
    QMutexLocker locker(&m_stateLock);
    return m_opened;
}

QJsonObject DataHelper::projectInfo() const
{
    QMutexLocker locker(&m_stateLock);
    return m_projectInfo;
}

QString DataHelper::projectName() const
{
    return projectInfo().value(QLatin1String("name")).toString();
}

QString DataHelper::accessName() const
{
    QMutexLocker locker(&m_stateLock);
    return m_accessName;
}

bool DataHelper::openProject(const QJsonObject &info)
{
    // The lock has to be recursive, because closeProject() takes it again on this thread.
    QMutexLocker locker(&m_sessionLock);
    // Put back after the request instead of being set to false, so a nested call does not clear
    // the flag of the outer one.
    const bool wasOpening = m_opening;
    m_opening = true;
    if (isOpen())
        closeProject();

    QJsonObject requested = info;
    QString name = info.value(QLatin1String("name")).toString();
    const QString uuid = info.value(QLatin1String("project_uuid")).toString();
    // The answer's name is compared with this text, so it must be made absolute before the query
    // is built. With /home/u as the working directory, "demo.tpj" is sent and stored as
    // "/home/u/demo.tpj".
    if (!m_connection->isRemote() && !name.isEmpty() && QDir::isRelativePath(name)) {
        name = QFileInfo(name).absoluteFilePath();
        requested.insert(QStringLiteral("name"), name);
    }
    if (m_connection->isRemote()) {
        // A project of another region lives on that region's service: connect there, with a
        // new ticket, before it is opened.
        const QString region = info.value(QLatin1String("region")).toString();
        const QString current = API::instance()->getCurrentRegion();
        if (region != current) {
            qDebug() << "change region" << region << current;
            if (!region.isEmpty())
                API::instance()->setCurrentRegion(region);
            m_connection->connectToServer(true);
        }
    }
    // The connect results are not examined here; success is judged by the answer to dbOpen alone.
    if (!m_connection->isConnected())
        m_connection->connectToServer(m_connection->isRemote());

    const QString query = QStringLiteral("mutation{dbOpen(")
                          + FieldExtractor::toString(QStringLiteral("name"), name)
                          + QStringLiteral(", ")
                          + FieldExtractor::toString(QStringLiteral("uuid"), uuid)
                          + QStringLiteral("){name, uuid, status, access}}");
    const ReplyBase reply = m_connection->sendAndWaitForResponse(query);
    m_opening = wasOpening;

    // Without a dbOpen entry this is an empty object, whose status reads as empty text and fails
    // the "open" test.
    const QJsonObject answer = reply.data().value(QLatin1String("dbOpen")).toObject();
    const QString answeredUuid = answer.value(QLatin1String("uuid")).toString();
    const QString status = answer.value(QLatin1String("status")).toString();
    const QString access = answer.value(QLatin1String("access")).toString();
    const bool namesProject = answer.value(QLatin1String("name")).toString() == name
                              && (answeredUuid == uuid || answeredUuid == nilUuid);
    qDebug() << "DB OPEN";
    qDebug() << status;
    qDebug() << access;
    if (!namesProject || status != QLatin1String("open"))
        return false;
    // Pushes still queued from another project (one dropped with the connection, say) must not
    // reach this one; a reopen of the same project keeps them.
    if (requested != projectInfo())
        m_connection->webSocketHandler()->dropPendingPushes();
    {
        // Written under one lock, so a thread that has seen the new info from projectInfo() also
        // gets the new flag and access name from later calls.
        QMutexLocker stateLocker(&m_stateLock);
        m_projectInfo = requested;
        m_opened = true;
        m_accessName = access;
    }
    qDebug() << access;
    return true;
}

bool DataHelper::closeProject()
{
    QMutexLocker locker(&m_sessionLock);
    const bool opened = isOpen();
    qDebug() << "closeProject";
    qDebug() << (opened ? "true" : "false");
    if (!opened)
        return true;
    const ReplyBase reply = m_connection->sendAndWaitForResponse(
        QStringLiteral("mutation{dbClose{name, uuid, status}}"));
    const QJsonObject answer = reply.data().value(QLatin1String("dbClose")).toObject();
    // Both parts count: a missing dbClose also gives an empty name, but its uuid is empty text and
    // not the nil one, so it is not taken for a confirmation. The stored project then stays as it
    // is.
    const bool closed = answer.value(QLatin1String("name")).toString().isEmpty()
                        && answer.value(QLatin1String("uuid")).toString() == nilUuid;
    qDebug() << "DB CLOSE";
    qDebug() << answer.value(QLatin1String("status")).toString();
    if (!closed)
        return false;
    onProjectClosed();
    qDebug() << isOpen();
    return true;
}

void DataHelper::onProjectClosed()
{
    // The service sends a project's pushes before the answer that closes it: every push still
    // queued now belongs to the closed project.
    m_connection->webSocketHandler()->dropPendingPushes();
    QMutexLocker locker(&m_stateLock);
    m_projectInfo = QJsonObject();
    m_opened = false;
    m_accessName.clear();
}

// Called directly on the worker thread, so it takes only the state lock; waiting for the session
// lock could block the thread while a request holds it.
void DataHelper::onAccessChanged(const QString &newAccess)
{
    if (newAccess == API::revokedAccessName()) {
        {
            // Released before onProjectClosed(), which takes the same lock and then empties the
            // name again. Until then the access checks already work with the revoked name.
            QMutexLocker locker(&m_stateLock);
            m_accessName = newAccess;
        }
        onProjectClosed();
        emit accessRevoked();
        return;
    }
    {
        QMutexLocker locker(&m_stateLock);
        m_accessName = newAccess;
    }
    emit accessChanged(newAccess);
}

bool DataHelper::canQuery() const
{
    if (API::accessLevel(accessName()) >= 1)
        return true;
    emit queryNotAllowed();
    return false;
}

// Level 1 is enough to read, level 2 to change, and isOwner() wants exactly 3, so an owner passes
// all three checks.
bool DataHelper::canMutate(bool notify) const
{
    if (API::accessLevel(accessName()) >= 2)
        return true;
    if (notify)
        emit mutationNotAllowed();
    return false;
}

bool DataHelper::isOwner() const
{
    return API::accessLevel(accessName()) == 3;
}

int DataHelper::getId(const QString &table, bool next) const
{
    // Held from the checks to the answer, so closeProject() on another thread cannot close the
    // project between them.
    QMutexLocker locker(&m_sessionLock);
    if (!isConnected()) {
        qDebug() << "No connection";
        return 0;
    }
    if (!isOpen()) {
        qDebug() << "DB is closed";
        return 0;
    }
    if (API::accessLevel(accessName()) < 1) {
        emit queryNotAllowed();
        return 0;
    }
    const ReplyBase reply = m_connection->sendAndWaitForResponse(findMaxId(table, next));
    qDebug() << "data" << reply.data() << "errors" << reply.errors();
    // For "motif" this reads "motifMaxId"; a missing or non-numeric value becomes 0, the same
    // result as the refusals above.
    return reply.data().value(table + QStringLiteral("MaxId")).toInt();
}
