/*
 * Handles OpenSSH known-hosts entries for the SFTP code. A key blob yields its fingerprint and
 * algorithm name, and a host and port yield OpenSSH's host pattern. add() appends one "pattern
 * type base64" line unless an identical line is already there.
 */
#include "upload/knownhosts.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

QString KnownHosts::defaultFile()
{
    return QDir::homePath() + QStringLiteral("/.ssh/known_hosts");
}

QString KnownHosts::fingerprint(const QByteArray &keyBlob)
{
    QByteArray hash = QCryptographicHash::hash(keyBlob, QCryptographicHash::Sha256).toBase64();
    // A 32-byte SHA-256 digest encodes to 44 base64 characters ending in one '=', so the
    // fingerprint carries 43.
    while (hash.endsWith('='))
        hash.chop(1);
    return QStringLiteral("SHA256:") + QString::fromLatin1(hash);
}

QByteArray KnownHosts::keyType(const QByteArray &keyBlob)
{
    // The blob starts with the algorithm name as an SSH string: a big-endian length, then text.
    if (keyBlob.size() < 4)
        return QByteArray();
    const quint32 length = qFromBigEndian<quint32>(keyBlob.constData());
    // Rejects an empty name, a length running past the blob, or a name over 64 bytes, giving the
    // empty result that add() refuses. A length of 11 followed by "ssh-ed25519" returns those 11
    // bytes.
    if (length == 0 || length > quint32(keyBlob.size() - 4) || length > 64)
        return QByteArray();
    return keyBlob.mid(4, int(length));
}

QString KnownHosts::hostPattern(const QString &host, int port)
{
    // Port 2222 gives "[myhost]:2222", while 22, 0 or a negative port give "myhost".
    if (port == 22 || port <= 0)
        return host;
    return QStringLiteral("[%1]:%2").arg(host).arg(port);
}

bool KnownHosts::add(const QString &file, const QString &host, int port, const QByteArray &keyBlob,
                     QString *errorText)
{
    const QByteArray type = keyType(keyBlob);
    if (type.isEmpty() || host.isEmpty()) {
        if (errorText)
            *errorText = QStringLiteral("unreadable host key");
        return false;
    }
    const QFileInfo info(file);
    if (!info.dir().exists()) {
        QDir().mkpath(info.absolutePath());
        QFile::setPermissions(info.absolutePath(), QFileDevice::ReadOwner |
                                                       QFileDevice::WriteOwner |
                                                       QFileDevice::ExeOwner);
    }
    const QByteArray line =
        hostPattern(host, port).toUtf8() + ' ' + type + ' ' + keyBlob.toBase64() + '\n';
    // Two uploads may ask about the same server; its key goes in once.
    QFile current(file);
    // A file that cannot be read, for example one not yet created, skips this check and is created
    // by the append.
    if (current.open(QIODevice::ReadOnly)) {
        while (!current.atEnd())
            if (current.readLine().trimmed() == line.trimmed())
                return true;
    }
    QFile out(file);
    const bool existed = out.exists();
    if (!out.open(QIODevice::Append)) {
        if (errorText)
            *errorText = out.errorString();
        return false;
    }
    // Only a file this call created is made owner-only; an existing file keeps its permissions.
    if (!existed)
        out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // A file whose last line lacks its line break would swallow the new entry.
    if (out.size() > 0) {
        QFile tail(file);
        if (tail.open(QIODevice::ReadOnly) && tail.seek(tail.size() - 1) && tail.read(1) != "\n")
            out.write("\n");
    }
    // A short write counts as a failure.
    if (out.write(line) != line.size()) {
        if (errorText)
            *errorText = out.errorString();
        return false;
    }
    return true;
}
