#pragma once

#include <cstddef>
#include <functional>

// The body of one request, read once, block by block.
class ContentReader
{
public:
    using Sink = std::function<bool(const char *data, size_t length)>;

    virtual ~ContentReader() = default;
    // Hands every block to `sink` until the body ends: true then. False when the sink refused
    // a block (the rest stays unread) or the body broke off (connection lost or closed).
    virtual bool read(const Sink &sink) const = 0;
    // The body will not be read: what arrives of it is dropped without the reader waiting.
    virtual void skip() const {}
};
