/*
 * Each check parses the Latin-1 text with inet_pton, which takes only a literal address, so a host
 * name fails every check.
 */
#include "hostaddress.h"

#include <arpa/inet.h>
#include <netinet/in.h>

bool HostAddress::isIpv4(const QString &text)
{
    in_addr address{};
    return inet_pton(AF_INET, text.toLatin1().constData(), &address) == 1;
}

bool HostAddress::isIpv6(const QString &text)
{
    in6_addr address{};
    return inet_pton(AF_INET6, text.toLatin1().constData(), &address) == 1;
}

bool HostAddress::isLoopback(const QString &text)
{
    const QByteArray latin1 = text.toLatin1();
    in_addr v4{};
    if (inet_pton(AF_INET, latin1.constData(), &v4) == 1)
        return (ntohl(v4.s_addr) >> 24) == 127;
    in6_addr v6{};
    return inet_pton(AF_INET6, latin1.constData(), &v6) == 1 && IN6_IS_ADDR_LOOPBACK(&v6);
}

bool HostAddress::isUnspecified(const QString &text)
{
    const QByteArray latin1 = text.toLatin1();
    in_addr v4{};
    if (inet_pton(AF_INET, latin1.constData(), &v4) == 1)
        return v4.s_addr == INADDR_ANY;
    in6_addr v6{};
    return inet_pton(AF_INET6, latin1.constData(), &v6) == 1 && IN6_IS_ADDR_UNSPECIFIED(&v6);
}
