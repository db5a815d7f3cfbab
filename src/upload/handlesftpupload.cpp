/*
 * Sends an order to an SFTP server through the curl upload base, checking the server key against a
 * known-hosts file. keyCallback records libcurl's verdict and the key the server showed. A changed
 * key fails with a text naming the new fingerprint. An unknown key ends the attempt and, once the
 * upload thread has finished, is put to the user through unknownHostKey(). acceptHostKey() stores
 * the key with KnownHosts::add() and runs the upload or probe again, while rejectHostKey() reports
 * the refusal. Probes run the static probeSftp() on the thread pool and hand their findings back
 * through a shared SftpHostKey.
 */
#include "upload/handlesftpupload.h"

#include "common/tracecategories.h"
#include "upload/curllibrary.h"
#include "upload/knownhosts.h"

#include <QtConcurrent>

namespace {

int keyCallback(CURL *, const curl_khkey *, const curl_khkey *found, curl_khmatch match, void *data)
{
    auto *key = static_cast<SftpHostKey *>(data);
    key->match = int(match);
    // In libcurl, a zero length means the key is zero-terminated base64, so it is decoded into the
    // same blob form a raw key already has.
    if (found && found->key)
        key->found = found->len ? QByteArray(found->key, int(found->len))
                                : QByteArray::fromBase64(QByteArray(found->key));
    // Only a key on file passes; anything else ends this attempt, and the handler decides.
    return match == CURLKHMATCH_OK ? CURLKHSTAT_FINE : CURLKHSTAT_REJECT;
}

} // namespace

QString cCheckSftpConnect(const QString &user, const QString &password, const QString &host,
                          const QString &path, int port, SftpHostKey *key)
{
    // Uses the user's default known-hosts file and copies what the check saw into key when one is
    // given.
    return HandleSFTPUpload::probeSftp(user, password, host, path, port, KnownHosts::defaultFile(),
                                       key);
}

HandleSFTPUpload::HandleSFTPUpload(QObject *parent)
    : HandleCurlUpload(QStringLiteral("sftp"), parent), m_knownHosts(KnownHosts::defaultFile())
{
    // The question goes out from this object's own thread once the upload thread has ended,
    // so whoever answers finds nothing running.
    connect(this, &QThread::finished, this, [this] {
        // Waits until run() has fully returned before reading m_askPending and m_askedKey, which
        // that thread wrote.
        wait();
        if (!m_askPending)
            return;
        m_askPending = false;
        askForKey(m_askedKey);
    });
}

QString HandleSFTPUpload::probeTitle(bool ok) const
{
    return ok ? tr("Well done") : tr("Error");
}

QString HandleSFTPUpload::probeSuccessText() const
{
    return tr("SFTP connection is avaliable");
}

QString HandleSFTPUpload::emptyHostText() const
{
    return tr("SFTP host is null");
}

void HandleSFTPUpload::configureKeyCheck(CURL *curl, const QString &knownHosts, SftpHostKey *key)
{
    // Only reached with a handle, so libcurl is open.
    const auto setopt = CurlLibrary::instance()->easySetopt;
    // libcurl copies string options, so the temporary text is enough; the key pointer, by
    // contrast, must stay valid for the whole transfer.
    setopt(curl, CURLOPT_SSH_KNOWNHOSTS, knownHosts.toLocal8Bit().constData());
    setopt(curl, CURLOPT_SSH_KEYFUNCTION, keyCallback);
    setopt(curl, CURLOPT_SSH_KEYDATA, key);
}

void HandleSFTPUpload::configure(CURL *curl)
{
    // Reset for each attempt, so an earlier attempt's verdict cannot decide this one.
    m_key = SftpHostKey();
    configureKeyCheck(curl, m_knownHosts, &m_key);
}

QString HandleSFTPUpload::keyFailureText(int code, const SftpHostKey &key, const QString &host,
                                         const QString &knownHosts)
{
    // Only a changed key gets its own text; any other verdict, including a missing key, gives
    // libcurl's error text.
    if (key.match == CURLKHMATCH_MISMATCH)
        return tr("The host key of %1 has changed; it is now %2. The connection was refused: "
                  "if the server's key was replaced on purpose, remove its old entry from %3.")
            .arg(host, KnownHosts::fingerprint(key.found), knownHosts);
    return curlErrorText(code);
}

QString HandleSFTPUpload::failureText(int code) const
{
    return keyFailureText(code, m_key, m_host, m_knownHosts);
}

bool HandleSFTPUpload::handleFailure(int code)
{
    Q_UNUSED(code)
    if (m_key.match != CURLKHMATCH_MISSING || m_key.found.isEmpty())
        return false;
    m_askedKey = m_key.found;
    m_askPending = true;
    return true;
}

void HandleSFTPUpload::askForKey(const QByteArray &key)
{
    // Stored again because the probe path calls this directly, without going through
    // handleFailure().
    m_askedKey = key;
    const QString fingerprint = KnownHosts::fingerprint(key);
    qCDebug(lcUpload) << "unknown host key" << m_host << effectivePort() << fingerprint;
    emit unknownHostKey(m_host, effectivePort(), fingerprint);
}

void HandleSFTPUpload::acceptHostKey()
{
    // Waits for the upload thread so its write of m_askedKey is complete before it is checked.
    wait();
    // One answer per question.
    if (m_askedKey.isEmpty())
        return;
    QString reason;
    // effectivePort() turns an unset port into 22, which hostPattern() writes as the bare host
    // name.
    if (!KnownHosts::add(m_knownHosts, m_host, effectivePort(), m_askedKey, &reason)) {
        m_askedKey.clear();
        const QString text = tr("The host key could not be stored: %1").arg(reason);
        if (m_probing)
            probeFinished(text);
        else
            emit error(text);
        return;
    }
    m_askedKey.clear();
    // Runs the same check again with the saved settings, a new probe or a restarted upload, which
    // now finds the key on file.
    if (m_probing)
        checkConnect(m_user, m_password, m_host, m_path, m_port);
    else
        restart();
}

void HandleSFTPUpload::rejectHostKey()
{
    wait();
    if (m_askedKey.isEmpty())
        return;
    m_askedKey.clear();
    const QString text = tr("The host key of %1 was not accepted.").arg(m_host);
    if (m_probing)
        probeFinished(text);
    else
        emit error(text);
}

QString HandleSFTPUpload::probeSftp(const QString &user, const QString &password,
                                    const QString &host, const QString &path, int port,
                                    const QString &knownHosts, SftpHostKey *key)
{
    if (host.trimmed().isEmpty())
        return tr("SFTP host is null");
    SftpHostKey seen;
    // Both callbacks hold seen by reference; it lives until probe() returns, which covers the
    // whole transfer.
    const QString result = probe(
        QStringLiteral("sftp"), user, password, host.trimmed(), path, port,
        [&](CURL *curl) { configureKeyCheck(curl, knownHosts, &seen); },
        [&](int code) { return keyFailureText(code, seen, host.trimmed(), knownHosts); });
    if (key)
        *key = seen;
    return result;
}

QFuture<QString> HandleSFTPUpload::startProbe(const QString &user, const QString &password,
                                              const QString &host, const QString &path, int port)
{
    m_probing = true;
    // The task owns what it writes: this object may be gone before it ends.
    auto key = std::make_shared<SftpHostKey>();
    // The second reference lets probeFinished() read what the task saw.
    m_probeKey = key;
    const QString knownHosts = m_knownHosts;
    return QtConcurrent::run(
        [=] { return probeSftp(user, password, host, path, port, knownHosts, key.get()); });
}

void HandleSFTPUpload::probeFinished(const QString &result)
{
    // A probe that failed only because the key was unknown asks the user instead of reporting;
    // accepting the key then repeats the probe.
    if (!result.isEmpty() && m_probeKey && m_probeKey->match == CURLKHMATCH_MISSING &&
        !m_probeKey->found.isEmpty()) {
        askForKey(m_probeKey->found);
        return;
    }
    HandleCurlUpload::probeFinished(result);
}
