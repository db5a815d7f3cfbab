// The service's replies: the XML documents (server, update, history, account) and the JSON
// objects (upload init, account information). Any bytes must be read to the end, without
// hanging, and leave nothing half-written behind.

#include "account/networkreadreply.h"
#include "settings/setting.h"

#include <QCoreApplication>

#include <cstdint>

namespace {
NetworkReadReply *g_reader = nullptr;
} // namespace

// fuzz/run starts every target with a private HOME and data folder (the settings store's file
// lives there). The application and reader are kept to the end of the process on purpose: the
// store's thread still runs when libFuzzer exits.
extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    new QCoreApplication(*argc, *argv);
    Setting::instance();
    g_reader = new NetworkReadReply;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    int ready = 0;
    const auto connection =
        QObject::connect(g_reader, &NetworkReadReply::readReady, [&ready] { ++ready; });
    g_reader->readReply(bytes);
    QObject::disconnect(connection);
    // Whatever came in, the reader says it has finished, exactly once.
    if (ready != 1)
        __builtin_trap();
    NetworkReadReply::readInit(bytes);
    NetworkReadReply::readUserInfo(bytes);
    return 0;
}
