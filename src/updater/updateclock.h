#pragma once

#include <QObject>

#include <functional>

// When the updater's later checks run. The program uses Qt's timers; tests put in a clock they
// move forward themselves, so "three hours later" needs no waiting.
class UpdateClock
{
public:
    virtual ~UpdateClock() = default;
    // Calls `callback` once, `ms` milliseconds from now, unless `context` is gone by then.
    virtual void singleShot(qint64 ms, QObject *context, std::function<void()> callback);
};
