/*
 * Implements the entity requests that need no row type, together with the helpers that the
 * templates share. A read takes the session lock, has readReply run the checks and wait for the
 * answer, then picks its result out of the reply's data object. A write goes through sendWrite,
 * which takes the lock itself and returns without waiting. Since readReply takes no lock, its
 * callers must hold it from before the call.
 */
#include "dataaccess.h"

#include <QDebug>
#include <QJsonValue>
#include <QSet>

namespace DataAccessDetail {

QJsonArray arrayAt(const QJsonObject &data, const QString &name)
{
    return data.value(name).toArray();
}

QJsonArray arrayWithFallbacks(const QJsonObject &data, const QString &name)
{
    QJsonArray rows = arrayAt(data, name);
    // An empty list and a missing one look the same here, so an answer that truly has no rows also
    // passes through both fallbacks and still ends as an empty array.
    if (rows.isEmpty())
        rows = arrayAt(data, QStringLiteral("highlightQueryListWithOffset"));
    if (rows.isEmpty())
        rows = arrayAt(data, QStringLiteral("memoQueryListWithOffset"));
    return rows;
}

bool saved(const ReplyBase &reply)
{
    // An empty error list alone proves nothing, since a reply without an answer has none either;
    // the message number must be set too.
    return reply.msgId() != 0 && reply.errors().isEmpty();
}

bool hasValidId(const QVariant &id)
{
    // Strings are judged first, because toInt() would turn a key such as "theme" into 0 and refuse
    // it.
    if (id.userType() == QMetaType::QString)
        return !id.toString().isEmpty();
    return id.toInt() > 0;
}

ReplyBase::Acceptor savedRow(const QString &operation, const QString &idKey, const QVariant &id)
{
    // The values are captured as copies because the acceptor is called after this function has
    // returned.
    return [operation, idKey, id](const QJsonObject &jsonData) {
        // An answer with errors is accepted as well, so that the wait ends with it; saved() then
        // turns it into false.
        if (jsonData.contains(QLatin1String("errors")))
            return true;
        const QJsonValue stored = jsonData.value(QLatin1String("data"))
                                      .toObject()
                                      .value(operation)
                                      .toObject()
                                      .value(idKey);
        // The id's type picks the comparison. A missing operation, row or key gives an undefined
        // value, which is neither string nor number, so the answer is not accepted.
        if (id.userType() == QMetaType::QString)
            return stored.isString() && stored.toString() == id.toString();
        return stored.isDouble() && stored.toDouble() == id.toDouble();
    };
}

} // namespace DataAccessDetail

bool DataHelper::admitsRequest(RequestKind kind, bool logNoConnection) const
{
    if (!isConnected()) {
        // The flag silences only this message; a closed project is logged for every caller.
        if (logNoConnection)
            qDebug() << "No connection";
        return false;
    }
    if (!isOpen()) {
        qDebug() << "DB is closed";
        return false;
    }
    return kind == RequestKind::Read ? canQuery() : canMutate(true);
}

bool DataHelper::sendWrite(const std::function<QString()> &buildText)
{
    QMutexLocker locker(&sessionLock());
    if (!admitsRequest(RequestKind::Write, false))
        return false;
    // The text is built only after the checks have passed, so a refused write puts no mutation
    // into the debug log.
    return connection()->sendMut(buildText());
}

bool DataHelper::readReply(RequestKind kind, bool logNoConnection,
                           const std::function<QString()> &buildText, ReplyBase *reply) const
{
    if (!admitsRequest(kind, logNoConnection))
        return false;
    *reply = connection()->sendAndWaitForResponse(buildText());
    // True says that the text was sent, not that rows came back: the reply may carry errors or
    // lack the key that the caller looks up.
    return true;
}

QJsonValue DataHelper::rawQuery(const QString &query, const QString &key) const
{
    QMutexLocker locker(&sessionLock());
    ReplyBase reply;
    if (!readReply(
            RequestKind::Read, false, [&query] { return query; }, &reply))
        return QJsonValue();
    return reply.data().value(key);
}

QJsonObject DataHelper::rawData(const QString &query) const
{
    QMutexLocker locker(&sessionLock());
    ReplyBase reply;
    if (!readReply(
            RequestKind::Read, false, [&query] { return query; }, &reply))
        return QJsonObject();
    return reply.data();
}

int DataHelper::getCount(const QString &query, const QString &key) const
{
    QMutexLocker locker(&sessionLock());
    ReplyBase reply;
    if (!readReply(
            RequestKind::Read, true, [&query] { return query; }, &reply))
        return 0;
    // A value of 12 gives 12, while 2.5 or the string "12" gives 0, so a 0 does not tell an empty
    // table from a failed read.
    return reply.data().value(key).toInt(0);
}

QList<QVariant> DataHelper::getIds(const QString &query, const QString &entityName,
                                   const QString &key) const
{
    QMutexLocker locker(&sessionLock());
    ReplyBase reply;
    if (!readReply(
            RequestKind::Read, true, [&query] { return query; }, &reply))
        return {};
    const QJsonArray rows = DataAccessDetail::arrayAt(reply.data(),
                                                      entityName + QLatin1String("QueryList"));
    QList<QVariant> ids;
    ids.reserve(rows.size());
    // Each entry wraps the QJsonValue itself rather than a plain int or string. Rows without the
    // key are kept, so the list stays as long as the answer.
    for (const QJsonValue &row : rows)
        ids.append(QVariant::fromValue(row.toObject().value(key)));
    return ids;
}

QStringList DataHelper::getAuthors(const QString &entityName) const
{
    QMutexLocker locker(&sessionLock());
    const QString author = QStringLiteral("author");
    ReplyBase reply;
    // Capturing by reference works because readReply calls the function before it returns.
    const auto text = [&] { return craftQuery(entityName, "QueryList", {}, {author}); };
    if (!readReply(RequestKind::Read, true, text, &reply))
        return {};
    const QJsonArray rows = DataAccessDetail::arrayAt(reply.data(),
                                                      entityName + QLatin1String("QueryList"));
    QStringList authors;
    QSet<QString> seen;
    for (const QJsonValue &row : rows) {
        const QString name = row.toObject().value(author).toString();
        // The set answers whether a name was seen, the list keeps the order: B, A, B gives B, A.
        // Rows without an author share one empty name.
        if (!seen.contains(name)) {
            seen.insert(name);
            authors.append(name);
        }
    }
    return authors;
}
