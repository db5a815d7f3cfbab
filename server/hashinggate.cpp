/*
 * Counts running hashes and queued callers under one mutex; a non-empty Pass gives its slot back
 * when destroyed, which wakes one waiter.
 */
#include "hashinggate.h"

HashingGate::HashingGate(int running, int waiting) : m_running(running), m_waiting(waiting) {}

HashingGate::Pass::~Pass()
{
    if (m_gate)
        m_gate->leave();
}

std::unique_ptr<HashingGate::Pass> HashingGate::enter()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    if (m_busy >= m_running) {
        // With running 2 and waiting 8, an eleventh concurrent caller gets the empty pass at once
        // instead of queuing.
        if (m_queued >= m_waiting)
            return std::make_unique<Pass>(nullptr);
        ++m_queued;
        m_turn.wait(lock, [this] { return m_busy < m_running; });
        --m_queued;
    }
    ++m_busy;
    return std::make_unique<Pass>(this);
}

void HashingGate::leave()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        --m_busy;
    }
    m_turn.notify_one();
}
