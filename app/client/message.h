#pragma once

#include <QJsonObject>
#include <QMetaType>
#include <QString>
#include <QVariantMap>

class QNetworkReply;

// The result of an HTTP call: the HTTP status code, the service's own success flag, its message
// text and every other member of its answer. A new Message is code -1, status false, an empty
// message and empty data: what a call reports when no answer came.
class Message
{
public:
    // The HTTP status code; 0 when the request got no HTTP answer.
    int code = -1;
    // The boolean "status" of the answer; false when absent or when the request failed.
    bool status = false;
    // The answer's "message" text, or the network layer's error text when the request failed.
    QString message;
    // Every other member of the answer's JSON object.
    QJsonObject data;

    // The map that QML receives: "status_code", "status", "message" and "value", the data object
    // as indented JSON text with asJsonText, else converted to a map.
    QVariantMap toVariantMap(bool asJsonText) const;

    // Sets code, then takes "status" (a boolean; anything else reads as false) and "message" (a
    // text; anything else reads as empty) from the object and copies every other member into
    // data. Keys are compared case-sensitively; fields whose key is absent keep their values.
    void set(int code, const QJsonObject &answer);

    // The Message of a finished reply. A failed transfer or an HTTP error status gives that code
    // (0 without one), status false, the error text and empty data, without reading the body;
    // otherwise the body's top-level JSON object (an empty one when the body is not a JSON
    // object) goes through set().
    static Message fromReply(QNetworkReply &reply);

    // Waits on the calling thread, in a local event loop, until the reply has finished or
    // deadlineMs have passed without a byte moving in either direction; then the pending request
    // is aborted, which gives a network error's Message (code 0, status false).
    static Message waitForReply(QNetworkReply &reply, int deadlineMs);
    // The same wait, for callers that read the reply themselves.
    static void awaitFinished(QNetworkReply &reply, int deadlineMs);
};

Q_DECLARE_METATYPE(Message)
