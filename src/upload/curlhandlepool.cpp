/*
 * Keeps reusable libcurl handles in a mutex-guarded list: take() pops an idle handle or makes a
 * new one, give() resets a handle and pushes it back, and the destructor frees every idle one.
 */
#include "upload/curlhandlepool.h"

#include "upload/curllibrary.h"

CurlHandlePool::~CurlHandlePool()
{
    const CurlLibrary *library = CurlLibrary::instance();
    for (CURL *handle : m_idle)
        library->easyCleanup(handle);
}

CURL *CurlHandlePool::take()
{
    const CurlLibrary *library = CurlLibrary::instance();
    if (!library)
        return nullptr;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_idle.empty()) {
            CURL *handle = m_idle.back();
            m_idle.pop_back();
            return handle;
        }
    }
    // Made outside the lock, since only the shared list needs guarding.
    return library->easyInit();
}

void CurlHandlePool::give(CURL *handle)
{
    // Nothing of the last request (its headers, its callbacks' data) stays on an idle handle.
    CurlLibrary::instance()->easyReset(handle);
    std::lock_guard<std::mutex> lock(m_mutex);
    m_idle.push_back(handle);
}
