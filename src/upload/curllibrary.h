#pragma once

#include <QString>

#include <curl/curl.h>

// libcurl, opened on first use (a transfer or a probe) rather than linked: it brings the TLS,
// SSH and LDAP libraries with it, which would otherwise sit in the memory of a tray program
// that may never use FTP. The first call also sets up libcurl's process-wide state (released
// at exit); callers on several threads wait for the one that does it. Every transfer and
// probe makes and frees its own handles.
class CurlLibrary
{
public:
    // nullptr when libcurl cannot be opened; errorString() then says why.
    static const CurlLibrary *instance();
    static QString errorString();

    CURL *(*easyInit)() = nullptr;
    CURLcode (*easySetopt)(CURL *, CURLoption, ...) = nullptr;
    CURLcode (*easyPerform)(CURL *) = nullptr;
    void (*easyCleanup)(CURL *) = nullptr;
    // Clears a handle's options; its connection and TLS sessions stay.
    void (*easyReset)(CURL *) = nullptr;
    const char *(*easyStrerror)(CURLcode) = nullptr;
    CURLcode (*easyGetinfo)(CURL *, CURLINFO, ...) = nullptr;
    curl_slist *(*slistAppend)(curl_slist *, const char *) = nullptr;
    void (*slistFreeAll)(curl_slist *) = nullptr;
    // libcurl looks certificates up in a folder of its own (the system's) beside any it is
    // handed.
    bool hasCaPath = false;
};
