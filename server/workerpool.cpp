/*
 * Threads started in the constructor take tasks from a mutex-guarded queue; post adds one and
 * wakes a thread, and stop lets the queue drain and joins every thread.
 */
#include "workerpool.h"

WorkerPool::WorkerPool(size_t threads, size_t maxQueued) : m_maxQueued(maxQueued)
{
    for (size_t i = 0; i < threads; ++i)
        m_threads.emplace_back([this] { run(); });
}

WorkerPool::~WorkerPool()
{
    stop();
}

bool WorkerPool::post(std::function<void()> task)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_stopping || m_tasks.size() >= m_maxQueued)
            return false;
        m_tasks.push_back(std::move(task));
    }
    m_changed.notify_one();
    return true;
}

void WorkerPool::stop()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // A second stop, such as the destructor's after an explicit one, returns here.
        if (m_stopping && m_threads.empty())
            return;
        m_stopping = true;
    }
    m_changed.notify_all();
    for (std::thread &thread : m_threads)
        thread.join();
    m_threads.clear();
}

void WorkerPool::run()
{
    for (;;) {
        std::function<void()> task;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_changed.wait(lock, [this] { return m_stopping || !m_tasks.empty(); });
            // A thread leaves only when stopping and the queue is empty, so tasks queued before
            // stop still run.
            if (m_tasks.empty())
                return;
            task = std::move(m_tasks.front());
            m_tasks.pop_front();
        }
        task();
    }
}
