// zelto-server: the reference Zelto service. See README.md, "Running the reference server on
// its own".

#include "accesslog.h"
#include "accountstore.h"
#include "certificatefactory.h"
#include "database.h"
#include "folderstorage.h"
#include "hostaddress.h"
#include "loginguard.h"
#include "serveroptions.h"
#include "servicecontext.h"
#include "serviceserver.h"
#include "shutdownsignal.h"
#include "sqliteimport.h"
#include "ticketstore.h"
#include "updatecatalog.h"
#include "uploadstore.h"

#include <QCoreApplication>
#include <QDir>
#include <QUrl>

#include <cstdio>

namespace {
// Prints the message on standard error under the program's name and returns 1, so each failing
// step in main can end the process with return fail(error).
int fail(const QString &message)
{
    std::fprintf(stderr, "zelto-server: %s\n", qPrintable(message));
    return 1;
}

bool prepareDataDir(const QString &dir, QString *error)
{
    // mkpath also succeeds when the folder already exists, so a restart over an existing data
    // folder passes; only afterwards are its permissions narrowed to the owner.
    if (!QDir().mkpath(dir)) {
        *error = QStringLiteral("cannot create the data folder ") + dir;
        return false;
    }
    // Accounts, keys and uploads: nobody but the server's user looks inside.
    QFile::setPermissions(dir,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return true;
}

// Names the certificate must also carry besides the loopback ones.
QStringList certificateHosts(const ServerOptions &options)
{
    // A loopback or wildcard listen address adds nothing; with such an address and no public URL
    // the list stays empty and the certificate carries only the loopback names.
    QStringList hosts;
    if (!HostAddress::isLoopback(options.address) && !HostAddress::isUnspecified(options.address))
        hosts.append(options.address);
    if (!options.publicUrl.isEmpty())
        hosts.append(QUrl(options.publicUrl).host());
    return hosts;
}
} // namespace

int main(int argc, char *argv[])
{
    // Before any thread exists, so that every thread inherits the blocked signals.
    ShutdownSignal shutdownSignal;

    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("zelto-server"));
    QCoreApplication::setApplicationVersion(QStringLiteral(ZELTO_VERSION));

    ServerOptions options;
    QString error;
    // Each step up to listening exits with status 1 through fail() before any connection is
    // accepted.
    if (!options.parse(QCoreApplication::arguments(), &error))
        return fail(error);
    if (!prepareDataDir(options.dataDir, &error))
        return fail(error);
    if (!options.configFile.isEmpty())
        AccessLog::event(QStringLiteral("configuration from %1").arg(options.configFile));

    if (options.generatesCertificate()) {
        const CertificateFactory::Files files{options.certificatePath(), options.keyPath(),
                                              options.caPath()};
        bool created = false;
        // created tells whether ensure() made the files now or found them already there; it only
        // picks the wording of the log line.
        if (!CertificateFactory::ensure(files, certificateHosts(options), &created, &error))
            return fail(error);
        AccessLog::event(QStringLiteral("%1 the CA file clients trust: %2")
                             .arg(created ? QStringLiteral("generated") : QStringLiteral("using"),
                                  options.caPath()));
    }

    // Declared before every store, which hold the database by reference; locals are destroyed in
    // reverse order, so the database outlives them all.
    const std::unique_ptr<Database> database =
        options.usesPostgresql()
            ? Database::open(Database::Kind::Postgresql, options.databaseUrl, &error)
            : Database::open(Database::Kind::Sqlite, options.databasePath(), &error);
    if (!database)
        return fail(error);
    FolderStorage storage(QDir(options.storagePath()).filePath(QStringLiteral("files")));
    AccountStore accounts(*database, options.maxUpload, options.quota);
    UploadStore uploads(*database, storage, options.dataDir);
    uploads.setItemsPerMinute(options.itemsPerMinute);
    TicketStore tickets(*database, options.storagePath());
    tickets.setLogAllowance(options.ticketLogs);
    // Both folders must exist before a migration, which copies into the ticket folder.
    if (!uploads.prepareFolders(&error) || !tickets.prepareFolder(&error))
        return fail(error);
    // Migration mode copies the given SQLite data into the configured database and storage, then
    // exits with 0 without ever listening.
    if (!options.migrateFrom.isEmpty()) {
        SqliteImport import(*database, storage, tickets.folder(),
                            QDir(options.dataDir).filePath(QStringLiteral("tmp")));
        if (!import.run(options.migrateFrom, &error))
            return fail(error);
        AccessLog::event(
            QStringLiteral("copied %1from %2").arg(import.summary(), options.migrateFrom));
        return 0;
    }

    ServiceServer server;
    ServerLimits limits;
    limits.maxConnections = options.maxConnections;
    limits.maxConnectionsPerAddress = options.maxConnectionsPerAddress;
    limits.handshakeSeconds = options.handshakeSeconds;
    limits.minBodyRate = options.minBodyRate;
    limits.bodyRateSeconds = options.bodyRateSeconds;
    limits.trustedProxy = options.trustedProxy.toStdString();
    server.setLimits(limits);
    if (!server.listen(options.address, options.port, options.certificatePath(), options.keyPath(),
                       options.maxBody, &error))
        return fail(error);

    // Built from the port the server reports after listen(), not from the option, so links name
    // the port it actually answers on.
    const QString baseUrl = options.baseUrl(server.port());
    UpdateCatalog updates(options.updateConfigPath(), baseUrl);
    LoginGuard logins(options.loginRate, options.hashingThreads, options.checkRate);
    // Instances on one PostgreSQL database share their rates; a single SQLite server keeps
    // them in memory.
    if (options.usesPostgresql())
        logins.share(*database);
    // The context holds references to the stores, catalog and login guard declared above, which
    // stay alive as locals of main until serve() returns.
    ServiceContext context{accounts,       uploads, tickets,          updates,
                           logins,         baseUrl, options.clientId, options.clientSecret,
                           options.maxBody};
    context.uploadsPerAddress = options.uploadsPerAddress;
    context.uploadsPerAccount = options.uploadsPerAccount;

    // The handler only logs and asks the server to stop; serve() then returns and main exits by
    // the same path as any other stop.
    shutdownSignal.watch([&server](int signal) {
        AccessLog::event(QStringLiteral("signal %1: shutting down").arg(signal));
        server.stop();
    });

    // The one line on standard output: scripts and tests read the address from it.
    std::printf("listening on %s\n", qPrintable(options.listenUrl(server.port())));
    // Standard output is block-buffered when it is a pipe, so without the flush a script waiting
    // for the listening line would not see it until exit.
    std::fflush(stdout);
    AccessLog::event(QStringLiteral("links start with %1").arg(baseUrl));

    // Blocks until the server stops; its outcome becomes the exit status, 0 or 1.
    const bool ok = server.serve(context);
    AccessLog::event(QStringLiteral("stopped"));
    return ok ? 0 : 1;
}
