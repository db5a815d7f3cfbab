#pragma once

#include "contentreader.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>

// The body of a request in flight: the connection's thread appends blocks as they arrive,
// the thread running the route reads them. At most about `highWater` bytes wait here; the
// connection stops reading above that and is resumed through `onDrained` once the route
// has taken them.
class RequestBody : public ContentReader
{
public:
    static constexpr size_t highWater = 1024 * 1024;

    // Connection side.
    void append(const char *data, size_t length);
    void end();
    // The connection is gone: a waiting or later read fails.
    void abort();
    size_t buffered() const;
    bool isFull() const { return buffered() >= highWater; }
    bool isEnded() const;
    // Called (on the reading thread) when the buffer fell below the high-water mark.
    void setOnDrained(std::function<void()> onDrained) { m_onDrained = std::move(onDrained); }

    bool read(const Sink &sink) const override;
    void skip() const override;

private:
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    mutable std::deque<std::string> m_blocks;
    mutable size_t m_buffered = 0;
    bool m_ended = false;
    bool m_aborted = false;
    mutable bool m_consumed = false;
    std::function<void()> m_onDrained;
};
