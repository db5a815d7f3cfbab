/*
 * Drives the update check as a chain of network replies. schedule() checks now and again after
 * secondCheckDelay. The version reply's body goes out through versionReplyReady(), and
 * checkUpdate() takes the parsed offer to announce it, refuse it or start a download. All requests
 * share one lazily made QNetworkAccessManager, and its finished() signal routes each reply by the
 * kind tag get() sets. A package is written as update.zip.part and its .sig is then fetched. Both
 * files are renamed to their kept names only after checkDownload() passes. refuse() wipes the
 * folder and clears m_downloading.
 */
#include "updater/updater.h"

#include "common/apppaths.h"
#include "common/tlstrust.h"
#include "common/tracecategories.h"
#include "updater/extract.h"
#include "updater/signatureverifier.h"
#include "updater/updateclock.h"
#include "updater/versionnumber.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace {
// Dynamic property tagging each reply with its ReplyKind, read back in networkManagerFinished().
const char kindProperty[] = "zeltoUpdateReply";
// Unpacked once to check the package before it is kept.
const QString trialFolder = QStringLiteral("check");

// False when the file cannot be opened or the write is short; a partial file is left for refuse()
// to remove with the folder.
bool writeFile(const QString &path, const QByteArray &data)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(data) == data.size() && file.flush();
}

// Lowercase hex from toHex(); empty when the file cannot be opened or read.
QString md5Of(const QString &path)
{
    QFile file(path);
    QCryptographicHash hash(QCryptographicHash::Md5);
    if (!file.open(QIODevice::ReadOnly) || !hash.addData(&file))
        return QString();
    return QString::fromLatin1(hash.result().toHex());
}
} // namespace

// The folder path is normalised once, so the paths built below by appending "/name" have no
// doubled separator; a real clock is the default until setClock().
Updater::Updater(const QString &currentVersion, const QString &updateFolder, QObject *parent)
    : QObject(parent), m_currentVersion(currentVersion),
      m_updateFolder(QDir::cleanPath(updateFolder)), m_clock(std::make_unique<UpdateClock>())
{
}

Updater::~Updater() = default;

// Only singleShot() calls made after this use the new clock, so it must be set before schedule().
void Updater::setClock(std::unique_ptr<UpdateClock> clock)
{
    m_clock = std::move(clock);
}

QString Updater::packagePath() const
{
    return m_updateFolder + QStringLiteral("/update.zip");
}

void Updater::schedule()
{
    // The first check runs now; the second is bound to this object as context, so it is dropped if
    // the updater is destroyed within the delay.
    startUpdate();
    m_clock->singleShot(secondCheckDelay, this, [this] { startUpdate(); });
}

QNetworkAccessManager *Updater::manager()
{
    // Made on the first request and parented to this object, so it is deleted with the updater and
    // finished() is connected only once.
    if (!m_manager) {
        m_manager = new QNetworkAccessManager(this);
        connect(m_manager, &QNetworkAccessManager::finished, this,
                &Updater::networkManagerFinished);
    }
    return m_manager;
}

void Updater::get(const QString &url, ReplyKind kind)
{
    QNetworkRequest request{QUrl(url)};
    // Every request uses the program's own TLS trust settings, and a redirect is followed only
    // when it does not go from HTTPS to plain HTTP.
    request.setSslConfiguration(TlsTrust::sslConfiguration());
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply *reply = manager()->get(request);
    // Stored as an int and read back with toInt(); ReplyKind starts at 1, so a reply without the
    // property reads as 0 and matches no case.
    reply->setProperty(kindProperty, int(kind));
}

void Updater::startUpdate()
{
    // The version request is queued as a Task and the head of the queue is run; checkQueue() pops
    // it once checkUpdate() has handled the answer.
    m_queue.append(&Updater::getUpdateLink);
    (this->*m_queue.first())();
}

void Updater::getUpdateLink()
{
    get(m_updateUrl + QStringLiteral("current_version_") + platformName(), VersionReply);
}

void Updater::checkQueue()
{
    qCDebug(lcUpdater) << "void Updater::checkQueue()" << m_queue.size();
    // Drops the task just finished, then runs the next one if any; on an empty queue it does
    // nothing.
    if (!m_queue.isEmpty())
        m_queue.removeFirst();
    if (!m_queue.isEmpty())
        (this->*m_queue.first())();
    qCDebug(lcUpdater) << "void Updater::checkQueue()" << m_queue.size();
}

void Updater::checkUpdate(QString nVersion, bool critical, bool license, QString link, QString md5)
{
    qCDebug(lcUpdater) << "void Updater::checkUpdate(QString, bool, bool, QString, QString)"
                       << nVersion << critical << m_currentVersion << license << link << md5;
    // A critical flag does not make an older (or the same) version acceptable.
    if (!VersionNumber::isNewer(nVersion, m_currentVersion)) {
        qCDebug(lcUpdater) << "no newer version offered";
        // A critical offer that is not newer is reported as refused, and a plain one is ignored;
        // for example, 3.0.44 offered against current 3.0.44 fails isNewer() and ends here.
        if (critical)
            emit updateRefused(QStringLiteral("a critical update that is not newer: ") + nVersion);
    } else if (!m_installsUpdates) {
        emit updateAvailable(nVersion, link);
    } else if (!m_downloading) {
        m_version = nVersion;
        m_critical = critical;
        m_link = link;
        m_md5 = md5;
        startDownloadUpdate(link);
    }
    // Reached in every branch, so the queue moves on whatever the outcome.
    checkQueue();
}

void Updater::startDownloadUpdate(QString link)
{
    qCDebug(lcUpdater) << "void Updater::startDownloadUpdate(QString)" << link;
    // Set before the request, so dialogResult() and later offers cannot start a parallel download.
    m_downloading = true;
    get(link, PackageReply);
}

void Updater::dialogResult(int result)
{
    // Starts only on result 0, with a remembered link and no download running.
    if (result == 0 && !m_link.isEmpty() && !m_downloading)
        startDownloadUpdate(m_link);
}

void Updater::networkManagerFinished(QNetworkReply *reply)
{
    // Scheduled first, so every return path below frees the reply once control is back in the
    // event loop; it stays usable for the rest of this call.
    reply->deleteLater();
    const int kind = reply->property(kindProperty).toInt();
    qCDebug(lcUpdater) << "void Updater::networkManagerFinished(QNetworkReply *)" << reply->url()
                       << reply->error() << reply->errorString();
    if (reply->error() != QNetworkReply::NoError) {
        // A failed version check is only reported through error(); a failed package or signature
        // download also goes through refuse(), which clears the folder and m_downloading.
        if (kind != VersionReply)
            refuse(reply->errorString());
        emit error(reply->errorString());
        return;
    }
    const QByteArray body = reply->readAll();
    switch (kind) {
    case VersionReply:
        qCDebug(lcUpdater) << body;
        emit versionReplyReady(body);
        break;
    case PackageReply:
        packageArrived(body);
        break;
    case SignatureReply:
        signatureArrived(body);
        break;
    }
}

// The signature is fetched only once the package is on disk, from the package link with ".sig"
// added, so the two downloads run one after the other.
void Updater::packageArrived(const QByteArray &body)
{
    // Owner-only: the package is unpacked and run from here at the next start.
    if (!makeOwnerOnlyFolder(m_updateFolder) || !writeFile(partPath(), body)) {
        refuse(QStringLiteral("cannot write ") + partPath());
        return;
    }
    get(m_link + QStringLiteral(".sig"), SignatureReply);
}

void Updater::signatureArrived(const QByteArray &body)
{
    if (!writeFile(partPath() + QStringLiteral(".sig"), body)) {
        refuse(QStringLiteral("cannot write the signature"));
        return;
    }
    // Both .part files must be on disk here, since checkDownload() reads them under those names.
    const QString reason = checkDownload();
    if (!reason.isEmpty()) {
        refuse(reason);
        return;
    }
    // QFile::rename() does not replace an existing target, so the old kept files go first.
    QFile::remove(packagePath());
    QFile::remove(signaturePath());
    if (!QFile::rename(partPath(), packagePath()) ||
        !QFile::rename(partPath() + QStringLiteral(".sig"), signaturePath())) {
        refuse(QStringLiteral("cannot keep the package"));
        return;
    }
    // Reached only with both files under their kept names; every failure on the way goes through
    // refuse(), which clears this flag too.
    m_downloading = false;
    qCDebug(lcUpdater) << "update" << m_version << "is ready";
    emit updateReady(m_version, m_critical);
}

QString Updater::checkDownload()
{
    // The digest comes from the same unsigned reply: it only catches a damaged download.
    const QString md5 = md5Of(partPath());
    qCDebug(lcUpdater) << "url md5 = " << m_md5 << "file md5 " << md5;
    // Compared as text, and md5Of() gives lowercase hex, so the expected digest must be lowercase
    // too.
    if (md5 != m_md5)
        return QStringLiteral("the package's digest does not match");
    if (!SignatureVerifier().verifyFile(partPath(), partPath() + QStringLiteral(".sig")))
        return QStringLiteral("the package's signature is not valid");
    const QString trial = m_updateFolder + QLatin1Char('/') + trialFolder;
    // Cleared before and after unpacking, so no leftover from an earlier trial can supply VERSION
    // and nothing unpacked stays in the update folder.
    QDir(trial).removeRecursively();
    const bool unpacked = extract(partPath(), trial);
    QFile versionFile(trial + QStringLiteral("/VERSION"));
    // Trimmed, so a trailing newline in VERSION does not break the comparison with m_version.
    const QString packaged = unpacked && versionFile.open(QIODevice::ReadOnly)
                                 ? QString::fromUtf8(versionFile.readAll()).trimmed()
                                 : QString();
    QDir(trial).removeRecursively();
    if (!unpacked)
        return QStringLiteral("the package cannot be unpacked safely");
    // The version the signed package names, not only the reply's, must be newer.
    if (packaged != m_version || !VersionNumber::isNewer(packaged, m_currentVersion))
        return QStringLiteral("the package holds version ") + packaged;
    // Empty means every check passed; a reply offering "3.1" with a package VERSION of "3.1.0" is
    // refused above, because the strings differ even though VersionNumber counts them equal.
    return QString();
}

void Updater::refuse(const QString &reason)
{
    qCWarning(lcUpdater) << "update refused:" << reason;
    // Cleared so a later offer can start a new download.
    m_downloading = false;
    // Nothing of a refused download stays, nor an older waiting package.
    QDir(m_updateFolder).removeRecursively();
    emit updateRefused(reason);
}
