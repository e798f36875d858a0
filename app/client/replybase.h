#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QMetaObject>
#include <QObject>
#include <QString>

#include <functional>

class WebSocketHandler;

// The service's answer to one request: its number, its status, and the GraphQL result split into
// the "errors" array and the "data" object.
//
// As a value (what a blocking request returns) a reply listens for nothing; copies carry the
// fields only. An empty reply (number 0, status 0, no errors, no data) stands for "no answer".
// A listening reply, made for a transport and a request number, takes the frames of that number
// on its own thread and emits finished() each time one of them answers it.
class ReplyBase : public QObject
{
    Q_OBJECT

public:
    // A further condition on the frame that answers a blocking request, given its "json_data".
    using Acceptor = std::function<bool(const QJsonObject &jsonData)>;

    // An empty reply.
    ReplyBase();
    // The reply in one delivered message: "errors" and "data" of its "json_data" object, each
    // empty when absent or of another type.
    ReplyBase(int msgId, int status, const QJsonObject &jsonData);
    // A reply that listens to the transport's messages for the request numbered msgId.
    ReplyBase(WebSocketHandler *handler, int msgId);
    ReplyBase(const ReplyBase &other);
    ReplyBase &operator=(const ReplyBase &other);
    ~ReplyBase() override;

    int msgId() const { return m_msgId; }
    int status() const { return m_status; }
    WebSocketHandler *handler() const { return m_handler; }
    QJsonArray errors() const { return m_errors; }
    QJsonObject data() const { return m_data; }

    // The result key that a frame's "data" must hold (unless it carries "errors") to answer this
    // reply; empty: the number alone decides.
    QString awaitedField() const { return m_awaitedField; }
    void setAwaitedField(const QString &field) { m_awaitedField = field; }

    // Stops listening: later messages never reach this reply.
    void detach();

    // The key under which the service answers the first operation of a request text: the first
    // name (or alias) inside its outermost selection, "dbOpen" for
    // "mutation{dbOpen(name:\"a\"){name}}". Empty when the text has none.
    static QString responseKey(const QString &query);
    // Whether a message answers the request numbered awaitedId whose first result key is field:
    // the same number and either an "errors" member or field in "data" (any field when field is
    // empty). Messages the service starts itself (number 0) answer nothing.
    static bool answers(int awaitedId, const QString &field, int msgId, const QJsonObject &jsonData);

signals:
    void finished();

private:
    void receive(int msgId, int status, const QJsonObject &jsonData);

    int m_msgId = 0;
    int m_status = 0;
    WebSocketHandler *m_handler = nullptr;
    QJsonArray m_errors;
    QJsonObject m_data;
    QString m_awaitedField;
    QMetaObject::Connection m_listening;
    bool m_detached = false;
};
