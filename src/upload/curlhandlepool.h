#pragma once

#include <curl/curl.h>

#include <mutex>
#include <vector>

// libcurl handles that one upload's requests take in turn. A handle keeps its connection
// after a transfer, so the parts of a folder go over as many kept-alive connections as run at
// once instead of a TLS handshake each. libcurl does not support one connection cache shared
// by concurrent threads; a handle, though, may pass from one thread to the next, and only one
// request holds it at a time.
class CurlHandlePool
{
public:
    CurlHandlePool() = default;
    // Frees the handles (closing their connections); none may be taken any more.
    ~CurlHandlePool();
    CurlHandlePool(const CurlHandlePool &) = delete;
    CurlHandlePool &operator=(const CurlHandlePool &) = delete;

    // An idle handle (its connection kept), or a new one; nullptr when libcurl is missing or
    // out of memory.
    CURL *take();
    // Hands a taken handle back for the next request, its options cleared.
    void give(CURL *handle);

private:
    std::mutex m_mutex;
    std::vector<CURL *> m_idle;
};
