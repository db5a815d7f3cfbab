#pragma once

#include <QString>
#include <QStringList>

// The command line of zelto-server.
class ServerOptions
{
public:
    QString address = QStringLiteral("127.0.0.1");
    int port = 8443;
    QString dataDir;
    QString certificate;
    QString key;
    // Empty: https://ADDRESS:PORT with the port actually bound.
    QString publicUrl;
    QString updateConfig;
    QString clientId = QStringLiteral("1_win");
    QString clientSecret = QStringLiteral("7tbq2yzp5mh9dv3xr8gl6fcnq4wj2sv7hzp9tm3bk6yx5rd8qa");
    qint64 maxUpload = 100LL * 1024 * 1024;
    qint64 quota = 10LL * 1024 * 1024 * 1024;
    qint64 maxBody = 256LL * 1024 * 1024;
    // Bytes of error logs attached to feedback, per account and hour.
    qint64 ticketLogs = 4LL * 1024 * 1024;
    int maxConnections = 2000;
    int maxConnectionsPerAddress = 32;
    // Uploads streaming at once from one address and for one account.
    int uploadsPerAddress = 8;
    int uploadsPerAccount = 4;
    // A request body that arrives slower than minBodyRate bytes a second, measured over
    // bodyRateSeconds, ends its connection.
    int minBodyRate = 1024;
    int bodyRateSeconds = 10;
    // Seconds a new connection has for its first request once half the connections are held.
    int handshakeSeconds = 3;
    // Password logins and registrations a minute from one address (half that per account).
    int loginRate = 20;
    // E-mail checks a minute from one address.
    int checkRate = 60;
    // Password hashes computed at once; 0: one less than the cores.
    int hashingThreads = 0;
    // Upload items one account may create a minute.
    int itemsPerMinute = 60;
    // Plain HTTP on a loopback address, for a reverse proxy in front that terminates TLS.
    bool behindProxy = false;
    // The configuration file read (empty: none).
    QString configFile;

    // Read at start when it exists and --config names no other file.
    static QString defaultConfigFile();
    // "sqlite" (DATA/zelto.sqlite) or "postgresql" (at databaseUrl).
    QString database = QStringLiteral("sqlite");
    // A libpq connection string or postgresql:// URL.
    QString databaseUrl;
    // Where upload contents and feedback logs live; empty: the data folder. Instances behind
    // one balancer share it.
    QString storageDir;
    // A data folder of a single SQLite server whose accounts, uploads and tickets are copied
    // into the PostgreSQL database and the storage folder; the server then exits.
    QString migrateFrom;
    // The balancer's address, whose X-Forwarded-For is believed; empty: none.
    QString trustedProxy;

    // Parses the arguments of the running application; --help and --version print and exit.
    // False with `error` set for a wrong value.
    bool parse(const QStringList &arguments, QString *error);

    // The URL base for links: the public URL without a trailing slash, or the bound address.
    QString baseUrl(int boundPort) const;
    // https://ADDRESS:PORT of the socket itself (http:// behind a proxy).
    QString listenUrl(int boundPort) const;
    QString certificatePath() const;
    QString keyPath() const;
    // The CA file clients trust; empty when --cert and --key name the server's own files.
    QString caPath() const;
    QString updateConfigPath() const;
    QString databasePath() const;
    bool usesPostgresql() const { return database == QLatin1String("postgresql"); }
    QString storagePath() const;
    bool generatesCertificate() const { return certificate.isEmpty() && !behindProxy; }
};
