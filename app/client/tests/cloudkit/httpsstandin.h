#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QPair>
#include <QString>
#include <QThread>
#include <QUrlQuery>
#include <QWaitCondition>

class TestCertificates;
class QTcpServer;

// One request as the stand-in received it.
struct StandInRequest
{
    QByteArray method;
    QByteArray target; // path and query as sent
    QString path;      // decoded path
    QUrlQuery query;
    QList<QPair<QByteArray, QByteArray>> headers; // in arrival order, names as sent
    QByteArray body;                              // up to the stand-in's body limit
    qint64 bodySize = 0;                          // the whole body's size

    // The first value of the header (case-insensitive name); empty when absent.
    QByteArray header(const QByteArray &name) const;
    int headerCount(const QByteArray &name) const;
    // A query value decoded as a form value would be ("+" a blank, then percent escapes).
    QString queryValue(const QString &key) const;
};

// How the stand-in answers one request.
struct StandInAnswer
{
    int status = 200;
    QByteArray body;
    QByteArray contentType = "application/json";
    // When set, the body is streamed from this file instead.
    QString bodyFile;
    // No answer at all: the connection stays open and silent.
    bool silent = false;
    // The answer leaves after this many milliseconds.
    int delayMs = 0;
    // When not negative, the connection is cut after this many body bytes (the headers announce
    // the whole length).
    qint64 cutAfter = -1;
    // When set, the body (not a body file) leaves in pieces of this many bytes, one every
    // pieceIntervalMs; with stallAfter not negative, the pieces stop after that many body bytes
    // and the connection stays open and silent.
    qint64 pieceBytes = 0;
    int pieceIntervalMs = 0;
    qint64 stallAfter = -1;

    static StandInAnswer json(int status, const QByteArray &body);
    static StandInAnswer silence();
};

// An HTTPS server on 127.0.0.1 that stands in for the cloud services outside this system (the
// account service, the project manager and the version endpoint). It runs on a thread of its
// own, so that a client may block the test's thread while it waits; it records every request
// and plays the answers the test scripted for each method and path.
class HttpsStandIn
{
public:
    explicit HttpsStandIn(const TestCertificates &certificates);
    ~HttpsStandIn();

    quint16 port() const { return m_port; }
    // "https://127.0.0.1:<port>"
    QString origin() const;

    // Queues an answer for requests of that method and path. Queued answers are played in order;
    // the last one is played again for every later request. Unscripted requests get 404.
    void script(const QByteArray &method, const QString &path, const StandInAnswer &answer);
    // Forgets the scripts and the recorded requests.
    void reset();
    // Bodies are recorded up to this many bytes (all of them by default); the rest is counted.
    void setBodyLimit(qint64 bytes);

    QList<StandInRequest> requests() const;
    int requestCount() const;
    // Waits until at least count requests have arrived (whole, headers and body).
    bool waitForRequests(int count, int timeoutMs) const;

private:
    friend class StandInConnection;
    StandInAnswer nextAnswer(const QByteArray &method, const QString &path);
    void record(const StandInRequest &request);
    qint64 bodyLimit() const;

    QThread m_thread;
    QTcpServer *m_server = nullptr;
    quint16 m_port = 0;

    mutable QMutex m_mutex;
    mutable QWaitCondition m_arrived;
    QMap<QPair<QByteArray, QString>, QList<StandInAnswer>> m_scripts;
    QList<StandInRequest> m_requests;
    qint64 m_bodyLimit = -1;
};
