#include "securerandom.h"

#include <QtGlobal>

#include <openssl/rand.h>

QByteArray SecureRandom::bytes(int count)
{
    QByteArray result(count, Qt::Uninitialized);
    // A server that cannot draw random numbers must not hand out predictable secrets.
    if (RAND_bytes(reinterpret_cast<unsigned char *>(result.data()), count) != 1)
        qFatal("zelto-server: the random number generator failed");
    return result;
}

QString SecureRandom::hex(int count)
{
    return QString::fromLatin1(bytes(count).toHex());
}
