#pragma once

#include <QPointF>
#include <QPointer>
#include <QThread>
#include <QVector>

#include <condition_variable>
#include <mutex>

class PenItem;
class QSocketNotifier;

// Smooths the pointer samples of one pen or marker stroke on its own thread. The GUI thread
// hands it each new list of samples (addPoints); the thread sleeps until one arrives, turns it
// into a chain of quadratic curves and wakes the GUI thread through an event descriptor, which
// then hands the curve to the pen: the pen is only ever touched on the GUI thread. stop() lets
// the thread finish the list it has and end; wait() before pointing it at the next stroke.
class ThreadAliasingPoint : public QThread
{
    Q_OBJECT

public:
    explicit ThreadAliasingPoint(QObject *parent = nullptr);
    ~ThreadAliasingPoint() override;

    // Binds the next stroke: clears the stop flag, the processed count and any result left.
    void setSetting(PenItem *pen);
    void stop();
    // The pen's samples as they are now, with the pen's shift serial.
    void addPoints(const QVector<QPointF> &raw, int shiftSerial);
    // Hands the newest result, if any, to the pen. Called on the GUI thread.
    void deliver();
    // Number of sample lists smoothed since setSetting.
    int processedCount() const;

    static QVector<QPointF> smooth(const QVector<QPointF> &raw);

protected:
    void run() override;

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stop = false;
    // Lists handed over and lists smoothed; the thread works while they differ.
    int m_fed = 0;
    int m_lastProcessed = 0;
    QVector<QPointF> m_raw;
    int m_rawSerial = 0;
    bool m_hasResult = false;
    QVector<QPointF> m_result;
    int m_resultCount = 0;
    int m_resultSerial = 0;

    QPointer<PenItem> m_pen;
    int m_eventFd = -1;
    QSocketNotifier *m_notifier = nullptr;
};
