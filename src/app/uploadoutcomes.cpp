/*
 * Turns what the upload exchange reports into what the user sees: tray notifications, error
 * messages, a save offer for captures that were not uploaded, and host-key questions. The
 * constructor hands NetworkExchange the service addresses, request stamping and error texts as
 * callbacks, then fans each exchange signal out to one or more handlers here. For each link handed
 * out, it remembers the link that was current before, so a link that later fails can fall back.
 * FTP and SFTP probes are created for each check and delete themselves when it finishes.
 */
#include "app/uploadoutcomes.h"

#include "account/networkaccessmanager.h"
#include "account/networkerrortext.h"
#include "account/serviceendpoints.h"
#include "app/ondemandwindow.h"
#include "capture/captureexporter.h"
#include "common/filechooser.h"
#include "common/tracecategories.h"
#include "settings/setting.h"
#include "upload/dropbox/dropboxauth.h"
#include "upload/handleftpupload.h"
#include "upload/handlesftpupload.h"
#include "upload/networkexchange.h"
#include "windows/errorwidget.h"
#include "windows/hostkeydialog.h"
#include "windows/messagedialog.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QPixmap>
#include <QPointer>

namespace {

// Texts here keep the controller's translation context, "Core".

// Desktops show the tray icon's messages as notifications; "showNotifications" turns them off
// (on unless stored otherwise).
bool notificationsWanted()
{
    const QVariant stored = Setting::instance()->getValue(QStringLiteral("showNotifications"));
    // A missing value counts as on; any stored value goes through QVariant::toBool().
    return stored.isNull() || stored.toBool();
}

void showInformation(const QString &title, const QString &text)
{
    // The dialog has no parent; showTransient ties its closed signal to deleteLater.
    auto *dialog = new MessageDialog(nullptr);
    dialog->information(title, text);
    OnDemandWindow<MessageDialog>::showTransient(dialog);
}

// Moves a file to the name the user chose. A capture saved under another image extension is
// written again in that format, so a name ending in .png holds PNG bytes.
bool moveKeepingFormat(const QString &from, const QString &to)
{
    const CaptureExporter::ImageFormat has = CaptureExporter::formatForName(from);
    const CaptureExporter::ImageFormat wants = CaptureExporter::formatForName(to);
    const bool images = CaptureExporter::withImageExtension(from) == from &&
                        CaptureExporter::withImageExtension(to) == to;
    // If the formats match, or either name is not an image, a plain rename is enough: shot.png to
    // copy.png, for example.
    if (!images || !qstrcmp(has.format, wants.format))
        return QFile::rename(from, to);
    // Otherwise the file is decoded and written in the target's format, so shot.png saved as
    // copy.jpg is re-encoded. An undecodable source or a failed write returns false and keeps the
    // source.
    const QPixmap picture(from);
    if (picture.isNull() || !CaptureExporter(nullptr).writeCapture(picture, to, wants))
        return false;
    // The source is removed only after the new file is written.
    QFile::remove(from);
    return true;
}

} // namespace

UploadOutcomes::UploadOutcomes(const ServiceEndpoints *endpoints, UploadModel *model,
                               QObject *parent)
    : QObject(parent)
{
    // These callbacks query the endpoints each time they run, so a later server change reaches new
    // uploads.
    UploadService service;
    service.initUrl = [endpoints] { return endpoints->serverInit(); };
    service.uploadUrl = [endpoints] { return endpoints->serverUploadUrl(); };
    service.stampRequest = [](QNetworkRequest &request) {
        NetworkAccessManager::getAuthRequest(request);
    };
    service.createManager = [](QObject *owner) { return new NetworkAccessManager(owner); };
    service.errorText = [](QNetworkReply::NetworkError code) { return networkErrorText(code); };
    m_exchange = new NetworkExchange(model, service, this);
    m_dropbox = new DropboxAuth(this);
    // A connection that did not complete is told to the user (the port was taken, access
    // was refused, nobody answered).
    connect(m_dropbox, &DropboxAuth::authorizationFailed, this, &UploadOutcomes::errorMessage);

    connect(m_exchange, &NetworkExchange::startUpload, this, &UploadOutcomes::uploadStarted);
    // A link known before the upload ends also signals uploadStarted. It then passes through
    // linkHandedOut for the fallback entry and the notification.
    connect(m_exchange, &NetworkExchange::readyLink, this, &UploadOutcomes::uploadStarted);
    connect(m_exchange, &NetworkExchange::readyLink, this, &UploadOutcomes::linkHandedOut);
    // A link that arrives only after the upload is passed on and announced, with no entry in
    // m_linkBefore.
    connect(m_exchange, &NetworkExchange::readyLinkAfterUpload, this, &UploadOutcomes::linkReady);
    connect(m_exchange, &NetworkExchange::readyLinkAfterUpload, this,
            &UploadOutcomes::announceLink);
    // Each exchange error is re-emitted as errorMessage and is also announced in the tray when
    // notifications are on.
    connect(m_exchange, &NetworkExchange::error, this, &UploadOutcomes::errorMessage);
    connect(m_exchange, &NetworkExchange::error, this, &UploadOutcomes::announceFailure);
    connect(m_exchange, &NetworkExchange::captureNotUploaded, this,
            [this](const QString &, const QString &reason) {
                // An empty reason stands for no internet connection.
                announceFailure(reason.isEmpty() ? QCoreApplication::translate(
                                                       "Core", "Internet is not available")
                                                 : reason);
            });
    // The user's own files stay where they are: there is nothing to save.
    connect(m_exchange, &NetworkExchange::internetNotAvailable, this, [this] {
        emit errorMessage(QCoreApplication::translate("Core", "Internet is not available"));
    });
    connect(m_exchange, &NetworkExchange::sizeLimitExceeded, this, [](const QString &text) {
        // Each size-limit message gets its own error box, which deletes itself on close.
        OnDemandWindow<ErrorWidget>::showTransient(new ErrorWidget(text, true, nullptr));
    });
    // captureNotUploaded thus reaches two handlers: the tray announcement above and this save
    // offer.
    connect(m_exchange, &NetworkExchange::captureNotUploaded, this, &UploadOutcomes::offerToSave);
    // An uploaded capture is safe on the service; what stays in the folder was never sent.
    connect(m_exchange, &NetworkExchange::captureUploaded, this,
            [](const QString &path) { QFile::remove(path); });
    connect(m_exchange, &NetworkExchange::linkFailed, this, &UploadOutcomes::linkFailed);
    connect(m_exchange, &NetworkExchange::loginRefused, this, &UploadOutcomes::loginRefused);
    connect(
        m_exchange, &NetworkExchange::hostKeyUnknown, this,
        [this](HandlerUpload *handler, const QString &host, int port, const QString &fingerprint) {
            // The upload may be cancelled while the question is open.
            QPointer<HandlerUpload> upload(handler);
            askHostKey(handler, host, port, fingerprint, [upload](bool trusted) {
                // The guard drops the answer if the upload object was deleted before the user
                // replied.
                if (upload)
                    trusted ? upload->acceptHostKey() : upload->rejectHostKey();
            });
        });
}

// --- Links -------------------------------------------------------------------------------------

void UploadOutcomes::linkHandedOut(const QString &link)
{
    // Remembers the link that was current when this one was handed out, so linkFailed can fall
    // back to it.
    m_linkBefore.insert(link, m_currentLink);
    emit linkReady(link);
    announceLink(link);
}

void UploadOutcomes::announceLink(const QString &link)
{
    if (notificationsWanted())
        emit trayMessage(QCoreApplication::translate("Core", "Link copied"), link);
}

void UploadOutcomes::announceFailure(const QString &reason)
{
    if (notificationsWanted())
        emit trayMessage(QCoreApplication::translate("Core", "Upload failed"), reason);
}

void UploadOutcomes::linkFailed(const QString &link)
{
    // A failed link stays in this set, so no later failure falls back to it.
    m_failedLinks.insert(link);
    // take() removes the entry, and an unknown link gives an empty string. For example, if A and
    // then B are handed out and B fails while current, linkReady(A) is emitted, or
    // linkReady(empty) if A failed earlier.
    const QString before = m_linkBefore.take(link);
    // The link before may have failed in the meantime as well.
    if (m_currentLink == link)
        emit linkReady(m_failedLinks.contains(before) ? QString() : before);
}

// --- Files that were not uploaded ----------------------------------------------------------------

void UploadOutcomes::offerToSave(const QString &path, const QString &reason)
{
    // Only one failed file is remembered: a second offer before the first is answered replaces the
    // path, and either answer then acts on the newer one.
    m_failedFile = path;
    auto *dialog = new MessageDialog(nullptr);
    connect(dialog, &MessageDialog::result, this, &UploadOutcomes::saveAnswered);
    dialog->questions(
        QCoreApplication::translate("Core", "Warning"),
        reason.isEmpty()
            ? QCoreApplication::translate("Core", "Internet is not available. Save file to disk ?")
            : QCoreApplication::translate("Core",
                                          "The capture was not uploaded: %1\nSave file to disk ?")
                  .arg(reason));
    OnDemandWindow<MessageDialog>::showTransient(dialog);
}

void UploadOutcomes::saveAnswered(int result)
{
    // A result other than 0, or no file waiting, leaves the file where it is.
    if (result != 0 || m_failedFile.isEmpty())
        return;
    QString name =
        m_fileChooser->saveFileName(QCoreApplication::translate("Core", "Save file"), QString(),
                                    QStringLiteral("PNG (*.png);;JPG (*.jpg);;JPEG (*.jpeg)"));
    // An empty name ends here and leaves the file in place.
    if (name.isEmpty())
        return;
    // Keep what the file is: a capture stays an image (in the format its new name asks for),
    // an uploaded file keeps its own type.
    const QString suffix = QFileInfo(m_failedFile).suffix();
    const bool capture = CaptureExporter::withImageExtension(m_failedFile) == m_failedFile;
    // A capture needs an image extension on the new name, while any suffix will do for other
    // files. For example, data.zip saved as "backup" becomes "backup.zip".
    const bool named = capture ? CaptureExporter::withImageExtension(name) == name
                               : !QFileInfo(name).suffix().isEmpty();
    if (!named && !suffix.isEmpty())
        name += QLatin1Char('.') + suffix;
    // An existing file of that name is removed first, because QFile::rename does not overwrite.
    if (QFile::exists(name))
        QFile::remove(name);
    if (!moveKeepingFormat(m_failedFile, name)) {
        qCWarning(lcApp) << "cannot save" << m_failedFile << "as" << name;
        emit errorMessage(
            QCoreApplication::translate("Core", "The file could not be saved to %1").arg(name));
        return;
    }
    // The path is cleared only after success, so a failed save keeps it.
    m_failedFile.clear();
}

// --- Servers -----------------------------------------------------------------------------------

void UploadOutcomes::askHostKey(QObject *asker, const QString &host, int port,
                                const QString &fingerprint, const std::function<void(bool)> &answer)
{
    auto *dialog = new HostKeyDialog(nullptr);
    // The asker is the connection context, so the answer is dropped once the asker is destroyed.
    connect(dialog, &HostKeyDialog::keyAccepted, asker, [answer] { answer(true); });
    connect(dialog, &HostKeyDialog::keyRejected, asker, [answer] { answer(false); });
    dialog->ask(host, port, fingerprint);
    OnDemandWindow<MessageDialog>::showTransient(dialog);
}

void UploadOutcomes::checkFtpConnection(const QString &username, const QString &password,
                                        const QString &host, const QString &path, int port)
{
    // Each check uses a fresh probe, parented to this object and deleted when its check finishes.
    auto *probe = new HandleFTPUpload(this);
    // FTP results go to the tray; SFTP results open a self-deleting message box instead.
    connect(
        probe, &HandleCurlUpload::connectionChecked, this,
        [this](bool, const QString &title, const QString &text) { emit trayMessage(title, text); });
    connect(probe, &HandleCurlUpload::checkConnectFinished, this,
            &UploadOutcomes::checkConnectionFinished);
    connect(probe, &HandleCurlUpload::checkConnectFinished, probe, &QObject::deleteLater);
    probe->checkConnect(username, password, host, path, port);
}

void UploadOutcomes::checkSftpConnection(const QString &username, const QString &password,
                                         const QString &host, const QString &path, int port)
{
    auto *probe = new HandleSFTPUpload(this);
    connect(probe, &HandleCurlUpload::connectionChecked, this,
            [](bool, const QString &title, const QString &text) { showInformation(title, text); });
    connect(probe, &HandleSFTPUpload::unknownHostKey, this,
            [this, probe](const QString &host, int port, const QString &fingerprint) {
                // The probe is the context here, so an answer after its deletion is dropped along
                // with the connection.
                askHostKey(probe, host, port, fingerprint, [probe](bool trusted) {
                    trusted ? probe->acceptHostKey() : probe->rejectHostKey();
                });
            });
    connect(probe, &HandleCurlUpload::checkConnectFinished, this,
            &UploadOutcomes::checkConnectionFinished);
    connect(probe, &HandleCurlUpload::checkConnectFinished, probe, &QObject::deleteLater);
    probe->checkConnect(username, password, host, path, port);
}

void UploadOutcomes::accountChanged(bool loggedIn)
{
    // Logging out of the service also logs out of Dropbox; logging in changes nothing here.
    if (!loggedIn && m_dropbox->isAuth())
        m_dropbox->logout();
}
