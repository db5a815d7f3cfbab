/*
 * Runs the delayed callback on a Qt single-shot timer tied to the context object.
 */
#include "updater/updateclock.h"

#include <QTimer>

void UpdateClock::singleShot(qint64 ms, QObject *context, std::function<void()> callback)
{
    QTimer::singleShot(std::chrono::milliseconds(ms), context, std::move(callback));
}
