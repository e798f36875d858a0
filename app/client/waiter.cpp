/*
 * Hands results from one thread to another that blocks for them, through two independent slots
 * sharing one mutex and one condition variable. A slot is armed, filled by the first matching
 * offer, then emptied by its wait. Arming clears the slot, so it has to come before the request is
 * sent, or a quick answer is lost.
 */
#include "waiter.h"

#include <algorithm>
#include <chrono>
#include <thread>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace {

// How long a blocking request's caller keeps its processor before it sleeps: an answer within
// this time is taken up at once, without the caller being woken by the worker.
const auto spinLimit = std::chrono::microseconds(1500);

// One turn of a busy wait, without a system call.
inline void relax()
{
#if defined(__x86_64__) || defined(__i386__)
    for (int i = 0; i < 16; ++i)
        _mm_pause();
#else
    std::this_thread::yield();
#endif
}

} // namespace

void Waiter::arm(int msgId, const QString &field, const ReplyBase::Acceptor &accept)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_awaitedMsgId = msgId;
    m_field = field;
    m_accept = accept;
    m_done = false;
    m_answered = false;
    m_jsonData = QJsonObject();
    m_ready.store(false, std::memory_order_relaxed);
}

void Waiter::offer(int msgId, int status, const QJsonObject &jsonData)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_done || !ReplyBase::answers(m_awaitedMsgId, m_field, msgId, jsonData))
            return;
        // A refused message leaves the slot armed for a later one. The acceptor runs with the
        // mutex held, so it must not call back into this object.
        if (m_accept && !m_accept(jsonData))
            return;
        m_msgId = msgId;
        m_status = status;
        m_jsonData = jsonData;
        m_answered = true;
        m_done = true;
        m_ready.store(true, std::memory_order_release);
    }
    // Woken after the unlock, the waiter takes the lock without waiting for it again.
    m_released.notify_all();
}

void Waiter::abort()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // An answer already taken is kept: a drop just after it does not empty the reply.
        if (m_awaitedMsgId < 0 || m_done)
            return;
        m_done = true;
        m_ready.store(true, std::memory_order_release);
    }
    m_released.notify_all();
}

ReplyBase Waiter::wait(int timeoutMs)
{
    const auto start = std::chrono::steady_clock::now();
    const auto deadline = start + std::chrono::milliseconds(timeoutMs);
    // With a timeout of 1 ms the spin ends after 1 ms, with 5000 ms after 1.5 ms.
    const auto spinEnd = std::min(deadline, start + spinLimit);
    while (!m_ready.load(std::memory_order_acquire) && std::chrono::steady_clock::now() < spinEnd)
        relax();
    std::unique_lock<std::mutex> lock(m_mutex);
    // The predicate is tested before sleeping, so a result found while spinning returns at once,
    // and a wake-up meant for the HTTP slot is ignored.
    m_released.wait_until(lock, deadline, [this] { return m_done; });
    const bool answered = m_answered;
    m_awaitedMsgId = -1;
    m_done = false;
    m_ready.store(false, std::memory_order_relaxed);
    m_answered = false;
    // Time-out and abort both end here, since neither sets m_answered.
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
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_httpDone || tag != m_awaitedTag)
            return;
        m_httpResult = message;
        m_httpDone = true;
    }
    // Both slots' waits sleep on this condition variable; waking just one could pick the wrong
    // one.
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
