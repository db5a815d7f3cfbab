#include "shutdownsignal.h"

#include <csignal>

namespace {
sigset_t shutdownSignals()
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGINT);
    // Not a shutdown signal: it only wakes the waiting thread when the server ends by itself.
    sigaddset(&set, SIGUSR1);
    return set;
}
} // namespace

ShutdownSignal::ShutdownSignal()
{
    const sigset_t set = shutdownSignals();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    // A client that goes away mid-reply must not kill the server.
    std::signal(SIGPIPE, SIG_IGN);
}

ShutdownSignal::~ShutdownSignal()
{
    if (m_thread.joinable()) {
        pthread_kill(m_native, SIGUSR1);
        m_thread.join();
    }
}

void ShutdownSignal::watch(std::function<void(int signal)> handler)
{
    m_thread = std::thread([handler = std::move(handler)] {
        const sigset_t set = shutdownSignals();
        int signal = 0;
        if (sigwait(&set, &signal) == 0 && signal != SIGUSR1)
            handler(signal);
    });
    m_native = m_thread.native_handle();
}
