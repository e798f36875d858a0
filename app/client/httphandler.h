#pragma once

#include "message.h"

#include <QByteArray>
#include <QJsonObject>
#include <QNetworkRequest>
#include <QObject>

class QNetworkAccessManager;
class QNetworkReply;

// The connection's HTTP client. It lives on the connection's worker thread, where its slots run
// (queued from the GUI thread) and where it emits one finished() per finished reply, in the
// order in which the replies finish.
//
// Each request may carry a tag (setTag); finished() hands it back with the Message, so that a
// waiter can drop an answer that belongs to an earlier, abandoned request, and abort() ends the
// pending request of a tag.
class HttpHandler : public QObject
{
    Q_OBJECT

public:
    explicit HttpHandler(QObject *parent = nullptr);
    ~HttpHandler() override;

    static void setTag(QNetworkRequest &request, int tag);
    static int tag(const QNetworkRequest &request);

    // A request to the URL with the client's user agent and the content type "application/json".
    static QNetworkRequest jsonRequest(const QUrl &url);
    // The object as a JSON document in indented form, as every request body is written.
    static QByteArray indentedJson(const QJsonObject &object);

signals:
    void finished(const Message &m, int tag);

public slots:
    // Creates the network manager on the handler's thread (a second call replaces it).
    void init();
    void post(const QNetworkRequest &req, const QByteArray &json);
    void get(const QNetworkRequest &req);
    // Aborts the pending request with that tag, if there is one; its finished() follows.
    void abort(int tag);

private:
    void onReplyFinished(QNetworkReply *reply);

    QNetworkAccessManager *m_manager = nullptr;
};
