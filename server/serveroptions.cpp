/*
 * Turns the command line, and optionally a configuration file of `key = value` lines, into the
 * server's settings and checks them. parse() registers every option with QCommandLineParser and
 * records which names take values and which are switches, so readConfigFile accepts only those as
 * keys. It turns the file's lines into arguments placed before the real ones and parses again, so
 * the command line wins. It then validates each value; readSize and readCount leave the member
 * defaults in place for options not given. The path and URL helpers derive their results from the
 * parsed fields, so they are meaningful only after parse() returns true.
 */
#include "serveroptions.h"

#include "hostaddress.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>

namespace {
// Sets *value only when the option was given, so the member default stays otherwise. Any
// non-negative qint64 passes, 0 included, while text like "10MiB" or "-1" fails with the message
// in *error.
bool readSize(const QCommandLineParser &parser, const QString &name, qint64 *value, QString *error)
{
    if (!parser.isSet(name))
        return true;
    bool ok = false;
    const qint64 number = parser.value(name).toLongLong(&ok);
    if (!ok || number < 0) {
        *error = QStringLiteral("--%1 wants a number of bytes").arg(name);
        return false;
    }
    *value = number;
    return true;
}

bool readCount(const QCommandLineParser &parser, const QString &name, int *value, QString *error)
{
    if (!parser.isSet(name))
        return true;
    bool ok = false;
    const int number = parser.value(name).toInt(&ok);
    // The range 1 to 1000000 also rules out 0, so hashingThreads keeps its 0 default only when
    // --hashing-threads is left out.
    if (!ok || number < 1 || number > 1000000) {
        *error = QStringLiteral("--%1 wants a number from 1 to 1000000").arg(name);
        return false;
    }
    *value = number;
    return true;
}

// The lines of a configuration file as command-line options: `key = value` is --key=value, a
// switch is given with `key = true` (or false). Blank lines and lines starting with # are skipped.
bool readConfigFile(const QString &path, const QStringList &valueOptions,
                    const QStringList &switches, QStringList *arguments, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        *error = QStringLiteral("cannot read the configuration file %1").arg(path);
        return false;
    }
    // Skipped lines are counted too, so error messages name the line as an editor numbers it.
    int number = 0;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        ++number;
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        // Without an equals sign, equals is -1, and key and value both hold the whole line. The
        // check below refuses that line before either is used.
        const int equals = line.indexOf(QLatin1Char('='));
        const QString key = line.left(equals).trimmed();
        QString value = line.mid(equals + 1).trimmed();
        // One pair of surrounding double quotes is removed, so `data = "/srv/z"` gives /srv/z. A
        // lone `"` is kept because stripping needs at least two characters.
        if (value.size() >= 2 && value.startsWith(QLatin1Char('"')) &&
            value.endsWith(QLatin1Char('"')))
            value = value.mid(1, value.size() - 2);
        const QString where = QStringLiteral("%1 line %2: ").arg(path).arg(number);
        if (equals < 0 || key.isEmpty()) {
            *error = where + QStringLiteral("wants key = value");
            return false;
        }
        // Keys must match an option name exactly: `max-upload` works, but `--max-upload` or
        // another letter case is an unknown key. The value passes through unchanged, even when
        // empty.
        if (valueOptions.contains(key)) {
            arguments->append(QStringLiteral("--%1=%2").arg(key, value));
        } else if (switches.contains(key)) {
            // True, yes or 1 (any case) adds the bare flag, while false, no or 0 adds nothing. So
            // a file cannot turn off a switch given on the command line.
            const QString lower = value.toLower();
            if (lower == QLatin1String("true") || lower == QLatin1String("yes") ||
                lower == QLatin1String("1"))
                arguments->append(QStringLiteral("--") + key);
            else if (lower != QLatin1String("false") && lower != QLatin1String("no") &&
                     lower != QLatin1String("0")) {
                *error = where + QStringLiteral("%1 wants true or false").arg(key);
                return false;
            }
        } else {
            *error = where + QStringLiteral("unknown key %1").arg(key);
            return false;
        }
    }
    return true;
}
} // namespace

QString ServerOptions::defaultConfigFile()
{
    return QStringLiteral("/etc/zelto-server.conf");
}

bool ServerOptions::parse(const QStringList &arguments, QString *error)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "The reference Zelto service: accounts, uploads, links, feedback and updates over "
        "HTTPS."));
    parser.addHelpOption();
    parser.addVersionOption();
    // Every option added here can also be a key of the configuration file.
    QStringList valueOptions;
    QStringList switches;
    // Both helpers register an option and record its name in the list that decides how
    // readConfigFile turns a file key into an argument. Options registered with a default return
    // it from value() when neither source sets them.
    const auto value = [&parser, &valueOptions](const char *name, const char *description,
                                                const char *valueName,
                                                const QString &defaultValue = QString()) {
        QCommandLineOption option(QLatin1String(name), QLatin1String(description),
                                  QLatin1String(valueName), defaultValue);
        parser.addOption(option);
        valueOptions.append(QLatin1String(name));
    };
    const auto flag = [&parser, &switches](const char *name, const char *description) {
        parser.addOption(QCommandLineOption(QLatin1String(name), QLatin1String(description)));
        switches.append(QLatin1String(name));
    };
    // The defaults are the members' current values, so address, port, database and the client
    // fields come back unchanged when nothing overrides them.
    value("address", "Address to listen on (default 127.0.0.1).", "address", address);
    value("port", "Port to listen on; 0 picks a free one (default 8443).", "port",
          QString::number(port));
    value("data", "Folder for the database, uploads and generated certificates.", "dir");
    value("cert", "PEM certificate (chain) of the server; generated when not given.", "file");
    value("key", "PEM private key of --cert.", "file");
    value("public-url", "Base of the links handed out (default https://ADDRESS:PORT).", "url");
    value("max-upload", "Largest upload per item in bytes (default 100 MiB).", "bytes");
    value("quota", "Storage per account in bytes (default 10 GiB).", "bytes");
    value("max-body", "Largest request body in bytes (default 256 MiB).", "bytes");
    value("ticket-logs",
          "Bytes of error logs feedback may attach per account and hour "
          "(default 4 MiB).",
          "bytes");
    value("max-connections", "Connections held at once (default 2000).", "count");
    value("max-connections-per-address",
          "Connections held at once from one client address (default 32).", "count");
    value("uploads-per-address", "Uploads streaming at once from one client address (default 8).",
          "count");
    value("uploads-per-account", "Uploads streaming at once for one account (default 4).", "count");
    value("min-body-rate",
          "Bytes a second below which a request body ends its connection (default 1024).", "bytes");
    value("body-rate-seconds", "Seconds over which the body rate is measured (default 10).",
          "seconds");
    value("handshake-seconds",
          "Once half the connections are held, seconds a new connection has to complete its "
          "TLS handshake and first request (default 3).",
          "seconds");
    value("login-rate",
          "Password logins and registrations a minute from one address; half that per account "
          "(default 20).",
          "count");
    value("check-rate",
          "E-mail checks (does an account exist) a minute from one address (default 60).", "count");
    value("hashing-threads",
          "Password hashes computed at once (default: one less than the cores); four times as "
          "many logins may wait, more are refused.",
          "count");
    value("items-per-minute", "Upload items one account may create a minute (default 60).",
          "count");
    value("database", "Database back end: sqlite (default) or postgresql.", "kind", database);
    value("database-url",
          "PostgreSQL connection string or postgresql:// URL (with --database postgresql).", "url");
    value("storage", "Folder for upload contents and feedback logs (default: DATA).", "dir");
    value("migrate-from",
          "Copy the accounts, uploads and tickets of this SQLite data folder into the "
          "PostgreSQL database and the storage folder, then exit.",
          "dir");
    value("trusted-proxy",
          "Address of a balancer in front: its requests count as from the address its "
          "X-Forwarded-For header ends with.",
          "address");
    value("update-config", "Release file of the update check (default DATA/update.ini).", "file");
    value("client-id", "OAuth client id of the desktop program.", "id", clientId);
    value("client-secret", "OAuth client secret of the desktop program.", "secret", clientSecret);
    flag("behind-proxy",
         "Plain HTTP on a loopback address, for a reverse proxy in front that terminates TLS "
         "(give --public-url too).");
    // Not a key of the file itself.
    parser.addOption(QCommandLineOption(
        QStringLiteral("config"),
        QStringLiteral("Configuration file of `option = value` lines, overridden by the command "
                       "line (default /etc/zelto-server.conf when it exists; empty for none)."),
        QStringLiteral("file")));
    // process() itself handles --help, --version and unknown options by printing and ending the
    // program, before any configuration file is read.
    parser.process(arguments);

    // The file's options come first, so the command line wins.
    if (parser.isSet(QStringLiteral("config")))
        configFile = parser.value(QStringLiteral("config"));
    else if (QFileInfo::exists(defaultConfigFile()))
        configFile = defaultConfigFile();
    // An explicit empty --config leaves configFile empty, so even an existing default file is not
    // read.
    if (!configFile.isEmpty()) {
        QStringList fileArguments;
        if (!readConfigFile(configFile, valueOptions, switches, &fileArguments, error))
            return false;
        // The file's arguments go right after the program name. For `zelto-server --port 9000`
        // with `port = 8000` in the file, this parses `zelto-server --port=8000 --port 9000`, and
        // value() returns the last one, 9000.
        if (!parser.parse(arguments.mid(0, 1) + fileArguments + arguments.mid(1))) {
            *error = configFile + QStringLiteral(": ") + parser.errorText();
            return false;
        }
    }

    if (!parser.positionalArguments().isEmpty()) {
        *error = QStringLiteral("unexpected argument %1").arg(parser.positionalArguments().first());
        return false;
    }
    address = parser.value(QStringLiteral("address"));
    if (!HostAddress::isIp(address)) {
        *error = QStringLiteral("--address wants an IP address");
        return false;
    }
    bool ok = false;
    // Port 0 is accepted; the port actually bound reaches baseUrl and listenUrl as boundPort.
    port = parser.value(QStringLiteral("port")).toInt(&ok);
    if (!ok || port < 0 || port > 65535) {
        *error = QStringLiteral("--port wants a number from 0 to 65535");
        return false;
    }
    dataDir = parser.value(QStringLiteral("data"));
    if (dataDir.isEmpty())
        dataDir = QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
                      .filePath(QStringLiteral("zelto-server"));
    // A relative folder is resolved against the current directory at parse time, so later
    // directory changes do not move it.
    dataDir = QDir(dataDir).absolutePath();
    certificate = parser.value(QStringLiteral("cert"));
    key = parser.value(QStringLiteral("key"));
    // Giving exactly one of --cert and --key is refused. With neither, generatesCertificate()
    // decides whether the fixed files in the data folder are used.
    if (certificate.isEmpty() != key.isEmpty()) {
        *error = QStringLiteral("--cert and --key go together");
        return false;
    }
    publicUrl = parser.value(QStringLiteral("public-url"));
    while (publicUrl.endsWith(QLatin1Char('/')))
        publicUrl.chop(1);
    const QUrl url(publicUrl, QUrl::StrictMode);
    // An empty public URL skips these checks. Otherwise a path is allowed, but a query, a
    // fragment, a missing host or any scheme other than https is refused.
    if (!publicUrl.isEmpty() && (!url.isValid() || url.scheme() != QLatin1String("https") ||
                                 url.host().isEmpty() || url.hasQuery() || url.hasFragment())) {
        *error = QStringLiteral("--public-url wants an https URL without query");
        return false;
    }
    behindProxy = parser.isSet(QStringLiteral("behind-proxy"));
    if (behindProxy &&
        (!HostAddress::isLoopback(address) || !certificate.isEmpty() || publicUrl.isEmpty())) {
        *error = QStringLiteral("--behind-proxy wants a loopback --address, no --cert, and the "
                                "proxy's address as --public-url");
        return false;
    }
    updateConfig = parser.value(QStringLiteral("update-config"));
    clientId = parser.value(QStringLiteral("client-id"));
    clientSecret = parser.value(QStringLiteral("client-secret"));
    // Both members have non-empty defaults, so an empty value comes only from an explicit empty
    // option or file line.
    if (clientId.isEmpty() || clientSecret.isEmpty()) {
        *error = QStringLiteral("the client id and secret may not be empty");
        return false;
    }
    // The chain stops at the first failure, leaving that option's message in *error. Members read
    // before it have already been overwritten.
    if (!readSize(parser, QStringLiteral("max-upload"), &maxUpload, error) ||
        !readSize(parser, QStringLiteral("quota"), &quota, error) ||
        !readSize(parser, QStringLiteral("max-body"), &maxBody, error) ||
        !readSize(parser, QStringLiteral("ticket-logs"), &ticketLogs, error) ||
        !readCount(parser, QStringLiteral("max-connections"), &maxConnections, error) ||
        !readCount(parser, QStringLiteral("max-connections-per-address"), &maxConnectionsPerAddress,
                   error) ||
        !readCount(parser, QStringLiteral("handshake-seconds"), &handshakeSeconds, error) ||
        !readCount(parser, QStringLiteral("uploads-per-address"), &uploadsPerAddress, error) ||
        !readCount(parser, QStringLiteral("uploads-per-account"), &uploadsPerAccount, error) ||
        !readCount(parser, QStringLiteral("min-body-rate"), &minBodyRate, error) ||
        !readCount(parser, QStringLiteral("body-rate-seconds"), &bodyRateSeconds, error) ||
        !readCount(parser, QStringLiteral("login-rate"), &loginRate, error) ||
        !readCount(parser, QStringLiteral("check-rate"), &checkRate, error) ||
        !readCount(parser, QStringLiteral("items-per-minute"), &itemsPerMinute, error) ||
        !readCount(parser, QStringLiteral("hashing-threads"), &hashingThreads, error))
        return false;
    database = parser.value(QStringLiteral("database"));
    databaseUrl = parser.value(QStringLiteral("database-url"));
    if (database != QLatin1String("sqlite") && database != QLatin1String("postgresql")) {
        *error = QStringLiteral("--database wants sqlite or postgresql");
        return false;
    }
    // Equal on both sides means postgresql without a URL (both true) or sqlite with one (both
    // false), and either is refused.
    if (usesPostgresql() == databaseUrl.isEmpty()) {
        *error = QStringLiteral("--database-url goes with --database postgresql, and only there");
        return false;
    }
    storageDir = parser.value(QStringLiteral("storage"));
    if (!storageDir.isEmpty())
        storageDir = QDir(storageDir).absolutePath();
    migrateFrom = parser.value(QStringLiteral("migrate-from"));
    trustedProxy = parser.value(QStringLiteral("trusted-proxy"));
    if (!trustedProxy.isEmpty() && !HostAddress::isIp(trustedProxy)) {
        *error = QStringLiteral("--trusted-proxy wants an IP address");
        return false;
    }
    // Checked only after database is validated, so this error never hides a wrong --database
    // value.
    if (!migrateFrom.isEmpty() && !usesPostgresql()) {
        *error =
            QStringLiteral("--migrate-from copies into PostgreSQL: give --database postgresql");
        return false;
    }
    // Both sizes may come from either source or the defaults. With maxUpload at 100 MiB, a
    // max-body of 64 MiB fails here, while 256 MiB passes.
    if (maxBody < maxUpload) {
        *error = QStringLiteral("--max-body must be at least --max-upload, or the largest "
                                "allowed upload could never arrive");
        return false;
    }
    return true;
}

QString ServerOptions::baseUrl(int boundPort) const
{
    // A configured public URL ignores boundPort entirely; otherwise the socket's own URL is used.
    return publicUrl.isEmpty() ? listenUrl(boundPort) : publicUrl;
}

QString ServerOptions::listenUrl(int boundPort) const
{
    const QString hostText =
        HostAddress::isIpv6(address) ? QLatin1Char('[') + address + QLatin1Char(']') : address;
    return QStringLiteral("%1://%2:%3")
        .arg(behindProxy ? QStringLiteral("http") : QStringLiteral("https"), hostText)
        .arg(boundPort);
}

QString ServerOptions::certificatePath() const
{
    // Without --cert and outside proxy mode, fixed names in the data folder are used. Behind a
    // proxy, with no certificate allowed, this returns the empty certificate field.
    return generatesCertificate() ? QDir(dataDir).filePath(QStringLiteral("server-cert.pem"))
                                  : certificate;
}

QString ServerOptions::keyPath() const
{
    return generatesCertificate() ? QDir(dataDir).filePath(QStringLiteral("server-key.pem")) : key;
}

QString ServerOptions::caPath() const
{
    // Empty both when --cert is given and when behind a proxy, because generatesCertificate() is
    // false in each case.
    return generatesCertificate() ? QDir(dataDir).filePath(QStringLiteral("ca.pem")) : QString();
}

QString ServerOptions::updateConfigPath() const
{
    // A given --update-config is made absolute here, against the current directory at call time,
    // whereas parse() already resolved dataDir.
    return updateConfig.isEmpty() ? QDir(dataDir).filePath(QStringLiteral("update.ini"))
                                  : QDir(updateConfig).absolutePath();
}

QString ServerOptions::databasePath() const
{
    // Derived from the data folder whatever the back end, even when usesPostgresql() is true.
    return QDir(dataDir).filePath(QStringLiteral("zelto.sqlite"));
}

QString ServerOptions::storagePath() const
{
    // Both folders were made absolute in parse(), so either result is an absolute path.
    return storageDir.isEmpty() ? dataDir : storageDir;
}
