/*
 * Turns MessageDialog's single result() into two signals: code 0 from the Trust button becomes
 * keyAccepted(), and every other code becomes keyRejected().
 */
#include "windows/hostkeydialog.h"

HostKeyDialog::HostKeyDialog(QObject *parent) : MessageDialog(parent)
{
    connect(this, &MessageDialog::result, this, [this](int code) {
        if (code == 0)
            emit keyAccepted();
        else
            emit keyRejected();
    });
}

void HostKeyDialog::ask(const QString &host, int port, const QString &fingerprint)
{
    // The names "Ok" and "Cancel" are the data keys MessageDialog watches, so only these keys
    // relabel its buttons.
    setButtonName(QStringLiteral("Ok"), tr("Trust"));
    setButtonName(QStringLiteral("Cancel"), tr("Cancel"));
    questions(tr("Unknown SFTP server"),
              tr("The server %1 (port %2) is not known yet. Its key fingerprint is\n\n%3\n\n"
                 "Trust it only if this is the fingerprint of your server. A trusted key is "
                 "remembered in ~/.ssh/known_hosts.")
                  .arg(host)
                  .arg(port)
                  .arg(fingerprint));
}
