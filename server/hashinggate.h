#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>

// Password hashing is slow on purpose; this lets only a few hashes run at once and only a
// few more wait, so a flood of logins takes a bounded share of the machine and of the
// worker threads, and the rest of the service goes on.
class HashingGate
{
public:
    HashingGate(int running, int waiting);

    class Pass
    {
    public:
        explicit Pass(HashingGate *gate) : m_gate(gate) {}
        ~Pass();
        Pass(const Pass &) = delete;
        Pass &operator=(const Pass &) = delete;
        explicit operator bool() const { return m_gate != nullptr; }

    private:
        HashingGate *m_gate;
    };

    // A pass to hash now (after waiting for a turn), or an empty one when too many wait
    // already.
    std::unique_ptr<Pass> enter();

private:
    void leave();

    std::mutex m_mutex;
    std::condition_variable m_turn;
    int m_running;
    int m_waiting;
    int m_busy = 0;
    int m_queued = 0;
};
