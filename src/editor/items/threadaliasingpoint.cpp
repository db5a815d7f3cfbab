/*
 * Smooths one stroke's samples on a worker thread and brings each result back to the GUI thread.
 * addPoints stores the newest list under the mutex and wakes run. run smooths a copy outside the
 * lock, stores the curve and writes to an eventfd counter. The notifier on that descriptor fires
 * on the GUI thread, where deliver passes the curve to the pen.
 */
#include "editor/items/threadaliasingpoint.h"

#include "editor/items/penitem.h"
#include "editor/items/strokegeometry.h"

#include <QSocketNotifier>

#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>

ThreadAliasingPoint::ThreadAliasingPoint(QObject *parent) : QThread(parent)
{
    // Non-blocking, so neither the notifier's read nor run's write can stall a thread.
    m_eventFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (m_eventFd >= 0) {
        m_notifier = new QSocketNotifier(m_eventFd, QSocketNotifier::Read, this);
        connect(m_notifier, &QSocketNotifier::activated, this, [this] {
            std::uint64_t count = 0;
            // Reading resets the descriptor; several wake-ups fold into one delivery.
            if (::read(m_eventFd, &count, sizeof count) < 0)
                return;
            deliver();
        });
    }
}

ThreadAliasingPoint::~ThreadAliasingPoint()
{
    // run must return before the descriptor it writes to is closed.
    stop();
    wait();
    if (m_eventFd >= 0)
        ::close(m_eventFd);
}

void ThreadAliasingPoint::setSetting(PenItem *pen)
{
    // A worker still running would hand its last list to the new pen.
    wait();
    std::lock_guard<std::mutex> lock(m_mutex);
    m_pen = pen;
    m_stop = false;
    m_fed = 0;
    m_lastProcessed = 0;
    m_raw.clear();
    m_rawSerial = 0;
    m_hasResult = false;
    m_result.clear();
}

void ThreadAliasingPoint::stop()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_one();
}

void ThreadAliasingPoint::addPoints(const QVector<QPointF> &raw, int shiftSerial)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Replaces any list not yet picked up, so run smooths only the newest one.
        m_raw = raw;
        m_rawSerial = shiftSerial;
        ++m_fed;
    }
    m_wake.notify_one();
}

int ThreadAliasingPoint::processedCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_lastProcessed;
}

void ThreadAliasingPoint::deliver()
{
    QVector<QPointF> points;
    int count = 0;
    int serial = 0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_hasResult)
            return;
        // The pen is called only after the lock is released, so the worker is not held up
        // meanwhile; a null QPointer drops the curve.
        points.swap(m_result);
        count = m_resultCount;
        serial = m_resultSerial;
        m_hasResult = false;
    }
    if (m_pen)
        m_pen->takeSmoothed(points, count, serial);
}

QVector<QPointF> ThreadAliasingPoint::smooth(const QVector<QPointF> &raw)
{
    const int n = raw.size();
    // Past four samples, each sample is the control of a quadratic from the previous midpoint to
    // the next one; five samples make four curves, then the last sample closes the stroke.
    if (n <= 4)
        return raw;
    QVector<QPointF> points;
    points.reserve(n * 8);
    points.append(raw.first());
    QPointF mid = raw.first();
    for (int i = 1; i < n; ++i) {
        const QPointF control = raw.at(i - 1);
        const QPointF next = (raw.at(i - 1) + raw.at(i)) / 2;
        points += quadTo(mid, control, next);
        mid = next;
    }
    points.append(raw.last());
    return points;
}

void ThreadAliasingPoint::run()
{
    for (;;) {
        QVector<QPointF> raw;
        int serial = 0;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stop || m_fed != m_lastProcessed; });
            // Stopping still smooths the last list handed over, so the stroke ends smooth.
            if (m_fed == m_lastProcessed)
                return;
            raw = m_raw;
            serial = m_rawSerial;
            // Jumping straight to m_fed skips the lists that were overwritten before this pass.
            m_lastProcessed = m_fed;
        }
        QVector<QPointF> points = smooth(raw);
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_result.swap(points);
            // Stored with the serial, so the pen learns how many samples the curve was built from.
            m_resultCount = raw.size();
            m_resultSerial = serial;
            m_hasResult = true;
        }
        const std::uint64_t one = 1;
        if (m_eventFd >= 0 && ::write(m_eventFd, &one, sizeof one) < 0) {
            // Nothing to do: the descriptor is full of wake-ups already.
        }
    }
}
