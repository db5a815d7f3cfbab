#pragma once

#include <QString>

// Literal IP addresses, as the options, the certificate and the loopback check need them.
class HostAddress
{
public:
    static bool isIpv4(const QString &text);
    static bool isIpv6(const QString &text);
    static bool isIp(const QString &text) { return isIpv4(text) || isIpv6(text); }
    // 127.0.0.0/8 or ::1.
    static bool isLoopback(const QString &text);
    // 0.0.0.0 or ::, "every interface".
    static bool isUnspecified(const QString &text);
};
