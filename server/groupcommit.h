#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

// Writes of many threads in one durable transaction. A thread that submits while no batch is
// running takes everything waiting (its own entry included) and runs it as one batch, one
// commit and one flush to disk for all; the others wait meanwhile, and whoever is waiting when
// that batch ends runs the next. submit() returns only once the batch holding the entry has
// run, so each caller still answers after its own durable commit.
template <typename Entry> class GroupCommit
{
public:
    using Runner = std::function<void(const std::vector<Entry *> &batch)>;

    explicit GroupCommit(Runner runner) : m_runner(std::move(runner)) {}

    // Entries waiting for the next batch.
    size_t waiting()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_waiting.size();
    }

    void submit(Entry &entry)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_waiting.push_back(&entry);
        // Entries are numbered as they arrive, and a batch takes all that wait: once the
        // batches have run up to this number, this entry's has too.
        const std::uint64_t number = ++m_submitted;
        while (m_finished < number) {
            if (m_running) {
                m_batchEnded.wait(lock);
                continue;
            }
            m_running = true;
            std::vector<Entry *> batch;
            batch.swap(m_waiting);
            const std::uint64_t last = m_submitted;
            lock.unlock();
            try {
                m_runner(batch);
            } catch (...) {
                // The batch's entries keep the results they began with; the next batch may run.
                end(lock, last);
                throw;
            }
            end(lock, last);
        }
    }

private:
    void end(std::unique_lock<std::mutex> &lock, std::uint64_t last)
    {
        lock.lock();
        m_running = false;
        m_finished = last;
        m_batchEnded.notify_all();
    }

    Runner m_runner;
    std::mutex m_mutex;
    std::condition_variable m_batchEnded;
    std::vector<Entry *> m_waiting;
    std::uint64_t m_submitted = 0;
    std::uint64_t m_finished = 0;
    bool m_running = false;
};
