#pragma once

#include "windows/messagedialog.h"

// Asks whether to trust an SFTP server whose key is not known yet, showing the key's
// SHA-256 fingerprint so the user can compare it with the one the server's owner gives.
// The answer comes once: keyAccepted() or keyRejected() (closing the window rejects).
class HostKeyDialog : public MessageDialog
{
    Q_OBJECT

public:
    explicit HostKeyDialog(QObject *parent = nullptr);

    void ask(const QString &host, int port, const QString &fingerprint);

signals:
    void keyAccepted();
    void keyRejected();
};
