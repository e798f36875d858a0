#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>

namespace tessaro::sessions {

// A one-shot signal to the watcher of one cloud connection: it ends either with a take-over (a
// newer connection of the same user wants this one closed) or closed (the connection ended by
// itself). The first of the two wins and later ones are ignored; senders never wait, and an
// outcome given before the watcher waits is kept for it.
class TakeoverSignal
{
public:
    enum class Outcome { Pending, TakeOver, Closed };
    using Handler = std::function<void(Outcome)>;

    // Ends the signal with a take-over; false when it had already ended.
    bool takeOver();
    // Ends the signal as closed; false when it had already ended.
    bool close();

    // Blocks until the signal ends and returns how it ended.
    Outcome wait();
    Outcome outcome() const;

    // Calls handler once with the outcome: at once (on this thread) when the signal has
    // already ended, else on the thread that ends it. Replaces an earlier handler that has not
    // been called yet.
    void onEnded(Handler handler);

private:
    bool end(Outcome outcome);

    mutable std::mutex m_mutex;
    std::condition_variable m_ended;
    Outcome m_outcome = Outcome::Pending;
    Handler m_handler;
};

} // namespace tessaro::sessions
