#pragma once

#include "connection.h"
#include "datahelper.h"
#include "dataoperations.h"
#include "fieldextractor.h"
#include "graphqltext.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QMutexLocker>
#include <QVariant>

#include <functional>

// The definitions of DataHelper's entity read and write templates (declared in
// datahelperdataaccess.h); include this header to call them.

namespace DataAccessDetail {

// The array under name in data; empty when missing, null or not an array.
QJsonArray arrayAt(const QJsonObject &data, const QString &name);
// The array under name, or when that is empty the one under "highlightQueryListWithOffset", or
// then the one under "memoQueryListWithOffset".
QJsonArray arrayWithFallbacks(const QJsonObject &data, const QString &name);
// A synchronous save succeeded: an answer came and it carries no errors.
bool saved(const ReplyBase &reply);
// Whether a value's id can be saved: an id above 0, or a key that is not empty.
bool hasValidId(const QVariant &id);
// What a save waits for besides its number: an answer with errors, or the stored row under
// operation whose idKey holds id.
ReplyBase::Acceptor savedRow(const QString &operation, const QString &idKey, const QVariant &id);

// One row per element, in order; an element that is not an object builds from an empty one.
template<typename T>
QList<T> toRows(const QJsonArray &rows, const char *queryId)
{
    QList<T> result;
    result.reserve(rows.size());
    for (const QJsonValue &row : rows)
        result.append(T(row.toObject(), queryId));
    return result;
}

template<typename T>
QString listName()
{
    return T::getTypeIdentifier() + QLatin1String("QueryList");
}

template<typename T>
QString findAllText()
{
    return craftQuery(T::getTypeIdentifier(), "QueryList", {}, T::getAllNonAttachedFieldNames());
}

} // namespace DataAccessDetail

template<typename T>
bool DataHelper::save(const T &entity)
{
    static_assert(DataOperations<T>::save, "no synchronous save for this type");
    const QVariant id = QVariant::fromValue(entity.getId());
    // An id below 1 (or an empty key) would store a row under it or under one the service picks.
    if (!DataAccessDetail::hasValidId(id))
        return false;
    QMutexLocker locker(&sessionLock());
    if (!admitsRequest(RequestKind::Write, false))
        return false;
    const QString text = saveMutation(entity);
    const ReplyBase reply = connection()->sendAndWaitForResponse(
        text, DataAccessDetail::savedRow(T::getTypeIdentifier() + QLatin1String("CreateOrUpdate"),
                                         T::getFieldName(T::getIdField()), id));
    return DataAccessDetail::saved(reply);
}

template<typename T>
bool DataHelper::saveAsync(const T &entity)
{
    static_assert(DataOperations<T>::saveAsync, "no asynchronous save for this type");
    return sendWrite([&] { return saveMutation(entity); });
}

template<typename T>
bool DataHelper::removeAsync(const T &entity)
{
    static_assert(DataOperations<T>::removeAsync, "no remove for this type");
    return sendWrite([&] { return removeMutation(entity); });
}

template<typename T>
bool DataHelper::batchSaveAsync(const QList<T> &entities)
{
    static_assert(DataOperations<T>::batch, "no batch for this type");
    return sendWrite([&] { return batchSaveMutation(entities); });
}

template<typename T>
bool DataHelper::batchRemoveAsync(const QList<T> &entities)
{
    static_assert(DataOperations<T>::batch, "no batch for this type");
    return sendWrite([&] { return batchRemoveMutation(entities); });
}

template<typename T>
QList<T> DataHelper::findAll() const
{
    static_assert(DataOperations<T>::findAll, "no list read for this type");
    QMutexLocker locker(&sessionLock());
    ReplyBase reply;
    if (!readReply(RequestKind::Read, false, DataAccessDetail::findAllText<T>, &reply))
        return {};
    return DataAccessDetail::toRows<T>(DataAccessDetail::arrayAt(reply.data(),
                                                                 DataAccessDetail::listName<T>()),
                                       "findAll");
}

template<typename T>
T DataHelper::findById(typename T::Key id) const
{
    static_assert(DataOperations<T>::findById, "no read by id for this type");
    QMutexLocker locker(&sessionLock());
    ReplyBase reply;
    const auto text = [id] {
        const QString argument = FieldExtractor::toString(T::getFieldName(T::getIdField()), id);
        return craftQuery(T::getTypeIdentifier(), "QueryById", {argument},
                          T::getAllNonAttachedFieldNames());
    };
    if (!readReply(RequestKind::Read, true, text, &reply))
        return T();
    const QString name = T::getTypeIdentifier() + QLatin1String("QueryById");
    return T(reply.data().value(name).toObject(), "findById");
}

template<typename T>
QList<T> DataHelper::queryList(const QString &query, QString resultName) const
{
    static_assert(DataOperations<T>::queryList, "no list query for this type");
    QMutexLocker locker(&sessionLock());
    ReplyBase reply;
    if (!readReply(
            RequestKind::Read, false, [&query] { return query; }, &reply))
        return {};
    if (resultName.isEmpty())
        resultName = DataAccessDetail::listName<T>();
    return DataAccessDetail::toRows<T>(DataAccessDetail::arrayWithFallbacks(reply.data(),
                                                                            resultName),
                                       "queryList");
}

template<typename T>
T DataHelper::queryOne(const QString &query) const
{
    static_assert(DataOperations<T>::queryOne, "no single-row query for this type");
    QMutexLocker locker(&sessionLock());
    ReplyBase reply;
    if (!readReply(
            RequestKind::Read, false, [&query] { return query; }, &reply))
        return T();
    const QJsonArray rows = DataAccessDetail::arrayAt(reply.data(), DataAccessDetail::listName<T>());
    return T(rows.isEmpty() ? QJsonObject() : rows.first().toObject(), "queryOne");
}

template<typename T>
QSharedPointer<Reply<QList<T>>> DataHelper::findAllAsync() const
{
    static_assert(DataOperations<T>::findAllAsync, "no asynchronous list read for this type");
    QMutexLocker locker(&sessionLock());
    if (!admitsRequest(RequestKind::Read, false))
        return {};
    QSharedPointer<Reply<QList<T>>> reply = connection()->send<QList<T>>(
        DataAccessDetail::findAllText<T>());
    if (!reply)
        return reply;
    reply->setResultName(DataAccessDetail::listName<T>());
    reply->setParser([](const QString &name, const QJsonObject &data) {
        return DataAccessDetail::toRows<T>(DataAccessDetail::arrayAt(data, name), "findAll");
    });
    return reply;
}

template<typename T>
QSharedPointer<Reply<QList<T>>> DataHelper::queryListAsync(const QString &query,
                                                           QString resultName) const
{
    static_assert(DataOperations<T>::queryListAsync, "no asynchronous list query for this type");
    QMutexLocker locker(&sessionLock());
    if (!admitsRequest(RequestKind::Read, false))
        return {};
    QSharedPointer<Reply<QList<T>>> reply = connection()->send<QList<T>>(query);
    if (!reply)
        return reply;
    reply->setResultName(resultName);
    reply->setParser([](const QString &name, const QJsonObject &data) {
        const QString listName = name.isEmpty() ? DataAccessDetail::listName<T>() : name;
        return DataAccessDetail::toRows<T>(DataAccessDetail::arrayWithFallbacks(data, listName),
                                           "queryList");
    });
    return reply;
}
