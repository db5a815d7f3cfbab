/*
 * Creates one process-wide Session on first call; never deleted.
 */
#include "account/session.h"

Session *Session::m_instance = nullptr;

Session *Session::instance()
{
    if (!m_instance)
        m_instance = new Session();
    return m_instance;
}
