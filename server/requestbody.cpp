/*
 * Hands a request body from the connection's thread to the route's thread through a queue of
 * blocks under one mutex, with a condition variable woken on each append, end or abort. read()
 * pops one block at a time and passes it to the sink outside the lock. Once consumed, by ending,
 * aborting, a refusing sink or skip(), the body stays consumed: later appends are dropped and
 * later reads return false.
 */
#include "requestbody.h"

void RequestBody::append(const char *data, size_t length)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // A body no longer read (its route is done with it) is dropped as it arrives.
        if (m_consumed)
            return;
        m_blocks.emplace_back(data, length);
        m_buffered += length;
    }
    m_changed.notify_all();
}

void RequestBody::end()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_ended = true;
    }
    m_changed.notify_all();
}

void RequestBody::abort()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_aborted = true;
    }
    m_changed.notify_all();
}

size_t RequestBody::buffered() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_buffered;
}

bool RequestBody::isEnded() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_ended;
}

bool RequestBody::read(const Sink &sink) const
{
    for (;;) {
        std::string block;
        bool drained = false;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            if (m_consumed)
                return false;
            m_changed.wait(lock, [this] { return !m_blocks.empty() || m_ended || m_aborted; });
            if (m_aborted) {
                m_consumed = true;
                return false;
            }
            if (m_blocks.empty()) {
                m_consumed = true;
                return true;
            }
            // drained is true only when this pop crosses from at or above highWater to below it,
            // e.g. 1.2 MiB buffered less a 300 KiB block; the callback runs after unlocking.
            const bool wasFull = m_buffered >= highWater;
            block.swap(m_blocks.front());
            m_blocks.pop_front();
            m_buffered -= block.size();
            drained = wasFull && m_buffered < highWater;
        }
        if (drained && m_onDrained)
            m_onDrained();
        // A sink that refuses a block ends the body and frees everything still queued.
        if (!sink(block.data(), block.size())) {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_consumed = true;
            m_blocks.clear();
            m_buffered = 0;
            return false;
        }
    }
}

void RequestBody::skip() const
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_consumed = true;
        m_blocks.clear();
        m_buffered = 0;
    }
    // Called even when nothing was buffered, so a paused connection resumes and its remaining
    // bytes are dropped in append.
    if (m_onDrained)
        m_onDrained();
}
