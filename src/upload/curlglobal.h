#pragma once

// libcurl's process-wide state: set up once, before any other thread uses libcurl, and
// released at exit. Every transfer and probe only makes and frees its own handles.
class CurlGlobal
{
public:
    // Safe to call more than once; only the first call does anything.
    static void init();
};
