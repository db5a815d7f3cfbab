// Update packages as the updater unpacks them: whatever the bytes, unpacking must neither
// crash nor leave anything outside the target folder, and never leave a link.
#include "updater/extract.h"

#include <QBuffer>
#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir base;
    static bool quiet = (QLoggingCategory::setFilterRules(QStringLiteral("zelto.*=false")), true);
    (void)quiet;
    const QString run = base.path() + QStringLiteral("/run");
    const QString target = run + QStringLiteral("/out");
    QDir(run).removeRecursively();
    QDir().mkpath(run);

    QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    QBuffer buffer(&bytes);
    extract(&buffer, target);

    QDirIterator it(run, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (path != target && !path.startsWith(target + QLatin1Char('/')))
            std::abort();
        if (QFileInfo(path).isSymLink())
            std::abort();
    }
    // Nothing next to the run folder either.
    if (QDir(base.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot) !=
        QStringList{QStringLiteral("run")})
        std::abort();
    return 0;
}
