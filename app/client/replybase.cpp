/*
 * Picks out of the transport's messages those that answer one request and keeps their status,
 * errors and data. A listening reply connects in its constructor; receive() lets answers() decide
 * on each message, stores the parts and emits finished(). responseKey() extracts from a request
 * text the kind of key that answers() looks for in "data".
 */
#include "replybase.h"

#include "websockethandler.h"

ReplyBase::ReplyBase() = default;

ReplyBase::ReplyBase(int msgId, int status, const QJsonObject &jsonData)
    : m_msgId(msgId)
    , m_status(status)
    , m_errors(jsonData.value(QLatin1String("errors")).toArray())
    , m_data(jsonData.value(QLatin1String("data")).toObject())
{
}

ReplyBase::ReplyBase(WebSocketHandler *handler, int msgId)
    : m_msgId(msgId)
    , m_handler(handler)
{
    // Queued, with this reply as receiver: the step runs on the reply's thread and the connection
    // ends with the reply.
    m_listening = connect(handler, &WebSocketHandler::messageReceived, this, &ReplyBase::receive,
                          Qt::QueuedConnection);
}

// The QObject base is built fresh, as a QObject cannot be copied. m_listening and m_detached are
// left out, so the copy has no connection of its own.
ReplyBase::ReplyBase(const ReplyBase &other)
    : QObject()
    , m_msgId(other.m_msgId)
    , m_status(other.m_status)
    , m_handler(other.m_handler)
    , m_errors(other.m_errors)
    , m_data(other.m_data)
    , m_awaitedField(other.m_awaitedField)
{
}

// A listening target keeps its connection and its detached flag, but from now on matches messages
// against the number and field it took over.
ReplyBase &ReplyBase::operator=(const ReplyBase &other)
{
    m_msgId = other.m_msgId;
    m_status = other.m_status;
    m_handler = other.m_handler;
    m_errors = other.m_errors;
    m_data = other.m_data;
    m_awaitedField = other.m_awaitedField;
    return *this;
}

ReplyBase::~ReplyBase() = default;

void ReplyBase::detach()
{
    m_detached = true;
    disconnect(m_listening);
}

void ReplyBase::receive(int msgId, int status, const QJsonObject &jsonData)
{
    // A message queued before detach() may still be delivered.
    if (m_detached || !answers(m_msgId, m_awaitedField, msgId, jsonData))
        return;
    m_status = status;
    // An absent member leaves the earlier value in place: after a frame with "errors", a later one
    // with only "data" replaces the data and keeps those errors.
    if (jsonData.contains(QLatin1String("errors")))
        m_errors = jsonData.value(QLatin1String("errors")).toArray();
    if (jsonData.contains(QLatin1String("data")))
        m_data = jsonData.value(QLatin1String("data")).toObject();
    emit finished();
}

QString ReplyBase::responseKey(const QString &query)
{
    const int brace = query.indexOf(QLatin1Char('{'));
    if (brace < 0)
        return QString();
    // For "query { a: users { id } }" the scan starts after the first brace, skips the blank,
    // reads "a" and stops at the colon, giving "a". If no name character follows, as in "{...F}",
    // the key is empty.
    int pos = brace + 1;
    const int size = query.size();
    auto skipBlanks = [&] {
        while (pos < size && (query.at(pos).isSpace() || query.at(pos) == QLatin1Char(',')))
            ++pos;
    };
    auto isNameChar = [](QChar c) {
        return (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
               || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
               || (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('_');
    };
    skipBlanks();
    const int start = pos;
    while (pos < size && isNameChar(query.at(pos)))
        ++pos;
    // An alias ("key: field") is the key of the answer.
    return query.mid(start, pos - start);
}

bool ReplyBase::answers(int awaitedId, const QString &field, int msgId, const QJsonObject &jsonData)
{
    // Awaiting 7 with field "dbOpen", a message 7 whose data holds only "other" is passed over,
    // while a message 7 with "errors" is accepted whatever its data.
    if (msgId <= 0 || msgId != awaitedId)
        return false;
    if (jsonData.contains(QLatin1String("errors")) || field.isEmpty())
        return true;
    return jsonData.value(QLatin1String("data")).toObject().contains(field);
}
