#pragma once

#include <QElapsedTimer>

#include <algorithm>
#include <functional>

// The best of `runs` timed runs in seconds, or -1 when a run fails: the figure least
// disturbed by whatever else the machine is doing.
inline double bestSeconds(int runs, const std::function<bool()> &run)
{
    double best = 1e9;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        if (!run())
            return -1;
        best = std::min(best, timer.nsecsElapsed() / 1e9);
    }
    return best;
}
