#pragma once

// libcurl's process-wide state: set up on first use (a transfer or a probe), not at start,
// since it wakes the TLS and SSH libraries, and released at exit. Callers on several threads
// wait for the one that sets it up. Every transfer and probe makes and frees its own handles.
class CurlGlobal
{
public:
    // Safe to call more than once; only the first call does anything.
    static void init();
};
