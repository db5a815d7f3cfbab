#pragma once

#include <QByteArray>
#include <QString>

// The user's OpenSSH known-hosts file, as far as the SFTP uploads need it: the fingerprint a
// user is shown for a server key, and storing a key the user has accepted.
class KnownHosts
{
public:
    // ~/.ssh/known_hosts
    static QString defaultFile();

    // "SHA256:" and the unpadded base64 of the key blob's SHA-256, as ssh-keygen shows it.
    static QString fingerprint(const QByteArray &keyBlob);
    // The algorithm name at the start of a key blob ("ssh-ed25519", "ecdsa-sha2-nistp256").
    static QByteArray keyType(const QByteArray &keyBlob);
    // How OpenSSH names a host: "host", or "[host]:port" away from port 22.
    static QString hostPattern(const QString &host, int port);

    // Appends the key for host and port to `file`, creating the file and its folder (private
    // to the user) when needed.
    static bool add(const QString &file, const QString &host, int port, const QByteArray &keyBlob,
                    QString *errorText = nullptr);
};
