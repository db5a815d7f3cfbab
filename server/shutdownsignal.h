#pragma once

#include <functional>
#include <thread>

#include <pthread.h>

// SIGTERM and SIGINT end the server cleanly. The signals are blocked in every thread
// (construct this before any other thread starts) and taken by one waiting thread, which may
// then call into the server safely, as a signal handler could not.
class ShutdownSignal
{
public:
    ShutdownSignal();
    ~ShutdownSignal();
    ShutdownSignal(const ShutdownSignal &) = delete;
    ShutdownSignal &operator=(const ShutdownSignal &) = delete;

    // Runs `handler` on the waiting thread when a signal arrives.
    void watch(std::function<void(int signal)> handler);

private:
    std::thread m_thread;
    pthread_t m_native{};
};
