#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// A fixed set of threads that run the routes, fed by a queue of bounded length, so a burst
// of requests waits in line instead of growing threads or memory without end.
class WorkerPool
{
public:
    WorkerPool(size_t threads, size_t maxQueued);
    ~WorkerPool();
    WorkerPool(const WorkerPool &) = delete;
    WorkerPool &operator=(const WorkerPool &) = delete;

    // False (and the task dropped) when the queue is full or the pool is stopping.
    bool post(std::function<void()> task);
    // Runs what is queued, then ends the threads.
    void stop();

private:
    void run();

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<std::function<void()>> m_tasks;
    std::vector<std::thread> m_threads;
    size_t m_maxQueued;
    bool m_stopping = false;
};
