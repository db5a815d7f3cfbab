// Upload benchmark: zip packing throughput against `zip -6` on the same files, upload
// throughput to zelto-server on loopback against curl on the same file, and a folder of small
// files against curl sending the same requests five at a time. Prints one line per figure
// with the ratio to the reference tool. Run it through bench/run.

#include "besttime.h"
#include "common/tlstrust.h"
#include "settings/setting.h"
#include "upload/networkexchange.h"
#include "upload/uploadmodel.h"
#include "upload/zippacker.h"

#include "serverprocess.h"
#include "serviceclient.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLoggingCategory>
#include <QNetworkRequest>
#include <QProcess>
#include <QRandomGenerator>
#include <QSslCertificate>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

#include <algorithm>

#include <sys/resource.h>

namespace {

constexpr int kRuns = 3;
// Byte counts are whole MiB here (64 for packing, 96 for upload), so the integer division bytes /
// kMiB in report is exact before it is divided by seconds.
constexpr qint64 kMiB = 1048576;

// Every figure is printed through this one static stream, and each line ends with Qt::endl, which
// flushes it.
QTextStream &out()
{
    static QTextStream stream(stdout);
    return stream;
}

// Any open failure or short write stops the program, so no timing ever runs on a partial file.
void writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        qFatal("cannot write %s", qPrintable(path));
}

// fillRange fills size / 4 words. Every size used (16 KiB, 1 MiB, 40 MiB, 96 MiB) is a multiple of
// 4, so every byte is set. The same seed gives the same bytes.
QByteArray randomBytes(qint64 size, quint32 seed)
{
    QByteArray data(int(size), Qt::Uninitialized);
    QRandomGenerator(seed).fillRange(reinterpret_cast<quint32 *>(data.data()), int(size / 4));
    return data;
}

// Text that compresses like logs or documents: words from a small vocabulary.
QByteArray textBytes(qint64 size, quint32 seed)
{
    static const char *const words[] = {"capture ", "upload ",  "link ",  "zelto ",
                                        "folder ",  "archive ", "12345 ", "\n"};
    QRandomGenerator generator(seed);
    QByteArray data;
    data.reserve(int(size));
    // Whole words are appended, so this can overshoot by up to 7 bytes ("archive " is 8 long);
    // truncate cuts the result back to exactly size.
    while (data.size() < size)
        data += words[generator.bounded(8)];
    data.truncate(int(size));
    return data;
}

// Callers treat a negative result as a failed run and stop with qFatal.
double seconds(const std::function<bool()> &run)
{
    return bestSeconds(kRuns, run);
}

// User and system CPU seconds of this process (all its threads) or of its ended children.
double cpuSeconds(int who)
{
    // usage starts zeroed. RUSAGE_CHILDREN counts only children that have ended and been waited
    // for, which waitForFinished does for each curl.
    rusage usage{};
    getrusage(who, &usage);
    const auto toSeconds = [](const timeval &time) { return time.tv_sec + time.tv_usec / 1e6; };
    return toSeconds(usage.ru_utime) + toSeconds(usage.ru_stime);
}

void report(const char *what, qint64 bytes, double ours, const char *tool, double theirs)
{
    // Throughput is MiB per second. For example, 96 MiB in 0.5 s gives 192 MiB/s; curl at 0.4 s
    // gives 240 MiB/s, and the ratio is 0.80.
    const double mine = bytes / kMiB / ours;
    const double reference = bytes / kMiB / theirs;
    out() << what << ": zelto " << QString::number(mine, 'f', 1) << " MiB/s, " << tool << ' '
          << QString::number(reference, 'f', 1) << " MiB/s, ratio "
          << QString::number(mine / reference, 'f', 2) << " (target >= 0.80)" << Qt::endl;
}

void packing(const QString &folder)
{
    // Screenshots do not compress, documents do: half and half, plus one large file.
    QDir().mkpath(folder);
    QStringList names;
    // Odd i are random bytes named .png, even i are text named .txt: twelve 1 MiB files of each.
    // Together with the 40 MiB file this makes 64 MiB.
    for (int i = 0; i < 24; ++i) {
        const QString name = QStringLiteral("file%1.%2").arg(i).arg(i % 2 ? "png" : "txt");
        writeFile(folder + QLatin1Char('/') + name,
                  i % 2 ? randomBytes(kMiB, quint32(i)) : textBytes(kMiB, quint32(i)));
        names << name;
    }
    writeFile(folder + QStringLiteral("/large.bin"), randomBytes(40 * kMiB, 99));
    names << QStringLiteral("large.bin");
    // The total is taken from the files on disk, the same bytes both tools read.
    qint64 bytes = 0;
    QStringList paths;
    for (const QString &name : names) {
        paths << folder + QLatin1Char('/') + name;
        bytes += QFileInfo(paths.last()).size();
    }

    // Both archives go one level up from the packed folder and are removed before each run, so
    // each run writes a new archive rather than adding to an existing one.
    const QString ours = folder + QStringLiteral("/../ours.zip");
    const double zelto = seconds([&] {
        QFile::remove(ours);
        return ZipPacker().pack(ours, paths);
    });
    const QString theirs = folder + QStringLiteral("/../theirs.zip");
    const double zip = seconds([&] {
        QFile::remove(theirs);
        QProcess process;
        process.setWorkingDirectory(folder);
        // zip runs in the folder with the bare names, so the entries carry no directory. -q keeps
        // its output quiet.
        process.start(QStringLiteral("zip"), QStringList{"-6", "-q", theirs} + names);
        // There is no timeout, and any nonzero exit counts as a failed run.
        return process.waitForFinished(-1) && process.exitCode() == 0;
    });
    if (zelto < 0 || zip < 0)
        qFatal("packing failed");
    report("zip packing", bytes, zelto, "zip -6", zip);
    // These sizes come from the archives of the last run.
    out() << "  archive sizes: zelto " << QFileInfo(ours).size() << " bytes, zip -6 "
          << QFileInfo(theirs).size() << " bytes" << Qt::endl;
}

// The best time of the upload `start` begins, until the model has no upload left.
double uploadSeconds(UploadModel &model, const bool &failed, const std::function<void()> &start)
{
    return seconds([&] {
        // The connection belongs to this loop, so it ends with each run and does not pile up
        // across the kRuns runs. failed is read by reference, so an error raised during the run is
        // seen here.
        QEventLoop loop;
        QObject::connect(&model, &UploadModel::uploadComplete, &loop, &QEventLoop::quit);
        start();
        loop.exec();
        return !failed;
    });
}

// A folder of small files: each one a POST into a folder item, five at a time; curl sends the
// same requests with --parallel --parallel-max 5 in one process.
void folderUploading(const QString &folder, NetworkExchange &exchange, UploadModel &model,
                     const bool &failed, const QString &base, const QStringList &common)
{
    // 100 files of 16 KiB each, 1600 KiB in total.
    constexpr int kFiles = 100;
    constexpr qint64 kFileSize = 16 * 1024;
    QStringList paths;
    for (int i = 0; i < kFiles; ++i) {
        paths << folder + QStringLiteral("/part%1.bin").arg(i);
        writeFile(paths.last(), randomBytes(kFileSize, quint32(1000 + i)));
    }
    // This reuses the exchange and model of the single-file upload, with the same token and TLS
    // setup.
    const double zelto = uploadSeconds(model, failed, [&] { exchange.uploadData(paths); });
    const QString curl = QStringLiteral("curl");
    const double reference = seconds([&] {
        QProcess init;
        init.start(curl, common + QStringList{"-X", "POST", "-H", "Content-Type: application/json",
                                              "--data-binary",
                                              R"({"mimeType":"application/vnd.zelto.folder"})",
                                              base + "/drive/v1/files?fields=id"});
        if (!init.waitForFinished(-1) || init.exitCode() != 0)
            return false;
        // Splitting at quotes, a reply such as {"id":"abc",...} gives sections {, id, :, abc, so
        // section 3 is the id, provided id is the first field.
        const QString id =
            QString::fromUtf8(init.readAllStandardOutput()).section(QLatin1Char('"'), 3, 3);
        // --next starts a new set of options for the next URL, so every file repeats common and
        // its own headers.
        QStringList arguments{"--parallel", "--parallel-max", "5"};
        for (const QString &path : paths) {
            arguments << common
                      << QStringList{"-o",
                                     "/dev/null",
                                     "-H",
                                     "Content-Disposition: attachment; filename=" +
                                         QFileInfo(path).fileName(),
                                     "-H",
                                     "Content-Type: application/octet-stream",
                                     "--data-binary",
                                     "@" + path,
                                     base + "/upload/drive/v1/files?fields=id&parent=" + id,
                                     "--next"};
        }
        // This drops the --next left after the last file.
        arguments.removeLast();
        QProcess parts;
        parts.start(curl, arguments);
        return parts.waitForFinished(-1) && parts.exitCode() == 0;
    });
    if (zelto < 0 || reference < 0)
        qFatal("folder upload failed");
    // reference / zelto is curl's time over zelto's, the same as the ratio of files per second.
    // For example, 0.5 s against 0.4 s gives 200 against 250 files/s, a ratio of 0.80.
    out() << "folder upload, " << kFiles << " files of 16 KiB: zelto "
          << QString::number(kFiles / zelto, 'f', 0) << " files/s, curl (5 at once) "
          << QString::number(kFiles / reference, 'f', 0) << " files/s, ratio "
          << QString::number(reference / zelto, 'f', 2) << Qt::endl;
}

void uploading(const QString &folder)
{
    ServerProcess server;
    // The limits are raised so that the 96 MiB upload and the folder fit on the server.
    if (!server.start({QStringLiteral("--max-upload"), QStringLiteral("1000000000"),
                       QStringLiteral("--max-body"), QStringLiteral("1000000000"),
                       QStringLiteral("--quota"), QStringLiteral("100000000000")}))
        qFatal("zelto-server: %s", qPrintable(server.errorString()));
    ServiceClient client(server.baseUrl(), server.caFile());
    // An empty token means the login failed, and nothing after this line can run without it.
    const QString token = client.token(QStringLiteral("bench@example.org"), "s3cret-Passw0rd");
    if (token.isEmpty())
        qFatal("no token");

    const qint64 size = 96 * kMiB;
    const QString file = folder + QStringLiteral("/upload.bin");
    writeFile(file, randomBytes(size, 7));

    const QString base = server.baseUrl().toString();
    UploadService service;
    // The lambdas hold base by value, so they stay valid however long the service keeps them.
    service.initUrl = [base] {
        return base + QStringLiteral("/drive/v1/files?fields=id,alternateLink,selfLink");
    };
    service.uploadUrl = [base] { return base + QStringLiteral("/upload/drive/v1/files"); };
    // As the program trusts a self-hosted service: the system's roots and the service's CA.
    const QSslConfiguration ssl = TlsTrust::sslConfiguration(server.caFile());
    // Each request made by the exchange gets the service's CA configuration and the bearer token.
    service.stampRequest = [ssl, token](QNetworkRequest &request) {
        request.setSslConfiguration(ssl);
        request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
    };
    UploadModel model;
    NetworkExchange exchange(&model, service);
    // Set by the error signal, read after each run by uploadSeconds.
    bool failed = false;
    QObject::connect(&exchange, &NetworkExchange::error, [&failed](const QString &text) {
        qWarning() << text;
        failed = true;
    });
    // CPU time is taken only around zelto's runs and divided by kRuns to give one run's cost.
    // RUSAGE_SELF includes every thread of the benchmark.
    const double ownCpuBefore = cpuSeconds(RUSAGE_SELF);
    const double zelto = uploadSeconds(model, failed, [&] { exchange.uploadData(file); });

    const double ownCpu = (cpuSeconds(RUSAGE_SELF) - ownCpuBefore) / kRuns;

    // curl does the same two requests; the token goes in a header file, not on its command line.
    const QString headers = folder + QStringLiteral("/headers");
    // curl reads headers from a file given as -H @file.
    writeFile(headers, "Authorization: Bearer " + token.toUtf8() + '\n');
    const QString curl = QStringLiteral("curl");
    // With -f, an HTTP error gives curl a nonzero exit, so a rejected request fails the run. -s
    // silences the progress output.
    const QStringList common{"-s", "-f", "--cacert", server.caFile(), "-H", "@" + headers};
    const double curlCpuBefore = cpuSeconds(RUSAGE_CHILDREN);
    const double reference = seconds([&] {
        QProcess init;
        init.start(curl,
                   common + QStringList{"-X", "POST", "-H", "Content-Type: application/json",
                                        "--data-binary", "", base + "/drive/v1/files?fields=id"});
        if (!init.waitForFinished(-1) || init.exitCode() != 0)
            return false;
        const QString id =
            QString::fromUtf8(init.readAllStandardOutput()).section(QLatin1Char('"'), 3, 3);
        QProcess put;
        // -T sends the file with a PUT request.
        put.start(curl, common + QStringList{"-o", "/dev/null", "-H",
                                             "Content-Disposition: attachment; "
                                             "filename*=UTF-8'ru'upload.bin",
                                             "-T", file,
                                             base + "/upload/drive/v1/files/" + id + "?fields=id"});
        return put.waitForFinished(-1) && put.exitCode() == 0;
    });
    // Only curl processes that ended during these runs are counted.
    const double curlCpu = (cpuSeconds(RUSAGE_CHILDREN) - curlCpuBefore) / kRuns;
    if (zelto < 0 || reference < 0)
        qFatal("upload failed");
    // The folder test runs after curlCpu is taken, so its curl processes do not enter that figure.
    // Its line prints before the single-file report.
    folderUploading(folder, exchange, model, failed, base, common);
    report("upload to zelto-server on loopback", size, zelto, "curl", reference);
    // The client's own work per MiB (the service's is the same for both and not counted).
    const double mebibytes = double(size) / kMiB;
    // Seconds per MiB times 1000 gives milliseconds per MiB.
    out() << "  client CPU per MiB: zelto " << QString::number(ownCpu / mebibytes * 1000, 'f', 2)
          << " ms, curl " << QString::number(curlCpu / mebibytes * 1000, 'f', 2) << " ms"
          << Qt::endl;
    server.stop();
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // Debug logging is turned off so that it does not spend time during the timed runs.
    QLoggingCategory::setFilterRules(QStringLiteral("zelto.*.debug=false"));
    Setting::instance()->setValue(QStringLiteral("max_post_size"), 0);
    // The temporary directory and everything written into it are removed when dir is destroyed at
    // return. Packing uses its pack subfolder, and uploading uses the directory itself.
    QTemporaryDir dir;
    packing(dir.filePath(QStringLiteral("pack")));
    uploading(dir.path());
    return 0;
}
