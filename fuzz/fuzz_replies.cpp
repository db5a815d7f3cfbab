// The service's JSON replies as the upload and account code reads them (upload init, account
// information): any bytes give a result, never a crash.

#include "account/networkreadreply.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    NetworkReadReply::readInit(bytes);
    NetworkReadReply::readUserInfo(bytes);
    return 0;
}
