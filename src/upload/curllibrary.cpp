/*
 * Opens the libcurl shared library once per process, resolves the entry points a transfer needs
 * into a CurlLibrary table, and runs libcurl's global setup. load() does the work, and loaded()
 * caches its Loaded result in a function-local static. So instance() and errorString() read the
 * same outcome, and a failed load is never retried. A successful load also registers libcurl's
 * global cleanup to run at exit.
 */
#include "upload/curllibrary.h"

#include <QCoreApplication>
#include <QLibrary>

#include <cstdlib>

namespace {

// The one outcome of loading: the function table, whether it may be handed out, and the loader's
// reason when it may not.
struct Loaded
{
    CurlLibrary api;
    bool ok = false;
    QString error;
};

using GlobalInit = CURLcode (*)(long);
using GlobalCleanup = void (*)();

// Set just before std::atexit registers cleanup(), so cleanup() only runs once it holds the
// resolved function.
GlobalCleanup cleanupAtExit = nullptr;

void cleanup()
{
    cleanupAtExit();
}

// Casts the untyped symbol address to the exact pointer type of target; returns false when the
// symbol is absent.
template <typename F> bool resolve(QLibrary &library, const char *name, F &target)
{
    target = reinterpret_cast<F>(library.resolve(name));
    return target != nullptr;
}

Loaded load()
{
    Loaded result;
    // Kept open for the life of the process: transfers may run until exit.
    static QLibrary library(QStringLiteral("curl"), 4);
    if (!library.load()) {
        result.error = library.errorString();
        return result;
    }
    CurlLibrary *api = &result.api;
    GlobalInit globalInit = nullptr;
    GlobalCleanup globalCleanup = nullptr;
    // The && chain stops at the first missing symbol, so the loader's error string names that
    // symbol's failure. The two global functions stay local because callers never call them.
    const bool complete = resolve(library, "curl_global_init", globalInit) &&
                          resolve(library, "curl_global_cleanup", globalCleanup) &&
                          resolve(library, "curl_easy_init", api->easyInit) &&
                          resolve(library, "curl_easy_setopt", api->easySetopt) &&
                          resolve(library, "curl_easy_perform", api->easyPerform) &&
                          resolve(library, "curl_easy_cleanup", api->easyCleanup) &&
                          resolve(library, "curl_easy_reset", api->easyReset) &&
                          resolve(library, "curl_easy_strerror", api->easyStrerror) &&
                          resolve(library, "curl_easy_getinfo", api->easyGetinfo) &&
                          resolve(library, "curl_slist_append", api->slistAppend) &&
                          resolve(library, "curl_slist_free_all", api->slistFreeAll);
    if (!complete) {
        result.error = library.errorString();
        return result;
    }
    // If global setup fails, ok stays false, so instance() returns nullptr for the rest of the
    // process.
    if (const CURLcode code = globalInit(CURL_GLOBAL_ALL); code != CURLE_OK) {
        result.error = QString::fromUtf8(api->easyStrerror(code));
        return result;
    }
    using VersionInfo = curl_version_info_data *(*)(CURLversion);
    VersionInfo versionInfo = nullptr;
    // curl_version_info is optional; without it hasCaPath stays false. The capath field is read
    // only when the structure's age is at least CURLVERSION_SEVENTH.
    if (resolve(library, "curl_version_info", versionInfo)) {
        const curl_version_info_data *info = versionInfo(CURLVERSION_NOW);
        api->hasCaPath = info && info->age >= CURLVERSION_SEVENTH && info->capath;
    }
    cleanupAtExit = globalCleanup;
    std::atexit(cleanup);
    result.ok = true;
    return result;
}

const Loaded &loaded()
{
    // A function-local static is set up once even when threads race to it.
    static const Loaded once = load();
    return once;
}

} // namespace

const CurlLibrary *CurlLibrary::instance()
{
    const Loaded &library = loaded();
    return library.ok ? &library.api : nullptr;
}

QString CurlLibrary::errorString()
{
    const QString &error = loaded().error;
    // An empty error means the load succeeded, so there is nothing to report.
    return error.isEmpty()
               ? QString()
               : QCoreApplication::translate("HandleCurlUpload", "libcurl could not be loaded: %1")
                     .arg(error);
}
