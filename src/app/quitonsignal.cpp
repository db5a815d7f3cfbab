/*
 * Turns SIGTERM, SIGINT and SIGHUP into QCoreApplication::quit() through the self-pipe pattern.
 * The static handler writes the signal number as one byte into s_fds[0]. A socket notifier on
 * s_fds[1] reads that byte inside the event loop and quits. The descriptors are static because a
 * signal handler has no object to reach.
 */
#include "app/quitonsignal.h"

#include "common/tracecategories.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

int QuitOnSignal::s_fds[2] = {-1, -1};

QuitOnSignal::QuitOnSignal(QObject *parent) : QObject(parent)
{
    // If socketpair fails, no handler is installed, so the signals keep their default action.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, s_fds) != 0) {
        qCWarning(lcApp) << "QuitOnSignal: socketpair failed";
        return;
    }
    m_notifier = new QSocketNotifier(s_fds[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [] {
        char signal = 0;
        if (::read(s_fds[1], &signal, 1) == 1)
            qCDebug(lcApp) << "quitting on signal" << int(signal);
        QCoreApplication::quit();
    });

    struct sigaction action = {};
    action.sa_handler = &QuitOnSignal::handle;
    sigemptyset(&action.sa_mask);
    // SA_RESTART restarts system calls that the signal interrupts, instead of letting them fail
    // with EINTR.
    action.sa_flags = SA_RESTART;
    for (int signal : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(signal, &action, nullptr);
}

QuitOnSignal::~QuitOnSignal()
{
    for (int signal : {SIGTERM, SIGINT, SIGHUP})
        std::signal(signal, SIG_DFL);
    delete m_notifier;
    for (int &fd : s_fds) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
}

void QuitOnSignal::handle(int signal)
{
    // Only async-signal-safe work here: the event loop does the rest.
    const char byte = char(signal);
    if (::write(s_fds[0], &byte, 1) != 1) {
        // Nothing to do: the pipe is full or closed, a quit is already on its way.
    }
}
