#include "waiter.h"

#include <chrono>

void Waiter::arm(int msgId, const QString &field, const ReplyBase::Acceptor &accept)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_awaitedMsgId = msgId;
    m_field = field;
    m_accept = accept;
    m_done = false;
    m_answered = false;
    m_jsonData = QJsonObject();
}

void Waiter::offer(int msgId, int status, const QJsonObject &jsonData)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_done || !ReplyBase::answers(m_awaitedMsgId, m_field, msgId, jsonData))
        return;
    if (m_accept && !m_accept(jsonData))
        return;
    m_msgId = msgId;
    m_status = status;
    m_jsonData = jsonData;
    m_answered = true;
    m_done = true;
    m_released.notify_all();
}

void Waiter::abort()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_awaitedMsgId < 0 || m_done)
        return;
    m_done = true;
    m_released.notify_all();
}

ReplyBase Waiter::wait(int timeoutMs)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_released.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return m_done; });
    const bool answered = m_answered;
    m_awaitedMsgId = -1;
    m_done = false;
    m_answered = false;
    if (!answered)
        return ReplyBase();
    const QJsonObject jsonData = std::move(m_jsonData);
    m_jsonData = QJsonObject();
    return ReplyBase(m_msgId, m_status, jsonData);
}

void Waiter::armHttp(int tag)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_awaitedTag = tag;
    m_httpDone = false;
    m_httpResult = Message();
}

void Waiter::offerHttp(const Message &message, int tag)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_httpDone || tag != m_awaitedTag)
        return;
    m_httpResult = message;
    m_httpDone = true;
    m_released.notify_all();
}

bool Waiter::waitHttp(int timeoutMs, Message &message)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_released.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return m_httpDone; });
    const bool answered = m_httpDone;
    message = answered ? m_httpResult : Message();
    m_awaitedTag = 0;
    m_httpDone = false;
    m_httpResult = Message();
    return answered;
}
