#include "takeoversignal.h"

namespace tessaro::sessions {

bool TakeoverSignal::takeOver()
{
    return end(Outcome::TakeOver);
}

bool TakeoverSignal::close()
{
    return end(Outcome::Closed);
}

TakeoverSignal::Outcome TakeoverSignal::wait()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_ended.wait(lock, [this] { return m_outcome != Outcome::Pending; });
    return m_outcome;
}

TakeoverSignal::Outcome TakeoverSignal::outcome() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_outcome;
}

void TakeoverSignal::onEnded(Handler handler)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    if (m_outcome == Outcome::Pending) {
        m_handler = std::move(handler);
        return;
    }
    const Outcome outcome = m_outcome;
    lock.unlock();
    handler(outcome);
}

bool TakeoverSignal::end(Outcome outcome)
{
    Handler handler;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_outcome != Outcome::Pending)
            return false;
        m_outcome = outcome;
        handler = std::move(m_handler);
        m_handler = nullptr;
    }
    m_ended.notify_all();
    if (handler)
        handler(outcome);
    return true;
}

} // namespace tessaro::sessions
