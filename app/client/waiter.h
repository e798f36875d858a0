#pragma once

#include "message.h"
#include "replybase.h"

#include <QJsonObject>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <mutex>

// The rendezvous of blocking requests: the GUI thread arms it for one request number and waits;
// the worker thread offers it every delivered message and releases the wait with the message
// that answers the request, or at once with no answer when the connection drops.
class Waiter
{
public:
    // Arms the slot for the request numbered msgId whose first result key is field (see
    // ReplyBase::answers); any earlier armed wait is dropped.
    // A set accept must also take the message.
    void arm(int msgId, const QString &field,
             const ReplyBase::Acceptor &accept = ReplyBase::Acceptor());
    // Offers a delivered message; releases the wait when it answers the armed request.
    void offer(int msgId, int status, const QJsonObject &jsonData);
    // Releases an armed wait without an answer.
    void abort();
    // Blocks until the armed wait is released or timeoutMs have passed (busy for the first
    // moments, then asleep); returns the answer, or an empty reply when there is none. The slot
    // is disarmed afterwards.
    ReplyBase wait(int timeoutMs);

    // The HTTP slot, for the connection's own HTTP requests: armed for one request tag, released
    // by the result that carries that tag; results of other tags (late answers to abandoned
    // requests) are dropped.
    void armHttp(int tag);
    void offerHttp(const Message &message, int tag);
    // Blocks until the armed HTTP request has its result or timeoutMs have passed. True with the
    // result in message; false with message a new Message when the time ran out.
    bool waitHttp(int timeoutMs, Message &message);

private:
    std::mutex m_mutex;
    std::condition_variable m_released;
    int m_awaitedMsgId = -1;
    QString m_field;
    ReplyBase::Acceptor m_accept;
    bool m_done = false;
    // m_done, readable without the lock: the caller looks at it before it sleeps.
    std::atomic<bool> m_ready{false};
    bool m_answered = false;
    int m_msgId = 0;
    int m_status = 0;
    QJsonObject m_jsonData;

    int m_awaitedTag = 0;
    bool m_httpDone = false;
    Message m_httpResult;
};
