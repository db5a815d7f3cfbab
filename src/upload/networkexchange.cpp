/*
 * Turns upload requests into HandlerUpload objects, one per order, and keeps the running ones in
 * m_handlers. start() picks the target from the settings, adds the handler to the model, relays
 * its signals and starts it. removeUpload() and removeStopped() take ended handlers off the list,
 * report link and capture outcomes, and pass each handler to dispose(). dispose() deletes a
 * handler once no worker of it runs. cancelUpload() stops every handler still listed.
 */
#include "upload/networkexchange.h"

#include "common/tracecategories.h"
#include "settings/setting.h"
#include "upload/uploadmodel.h"

#include <QDirIterator>
#include <QFileInfo>

NetworkExchange::NetworkExchange(UploadModel *model, const UploadService &service, QObject *parent)
    : QObject(parent), m_model(model), m_service(service)
{
}

HandlerUpload::TargetUpload NetworkExchange::typeUpload()
{
    Setting *settings = Setting::instance();
    const QString type = settings->getValue(QStringLiteral("type_upload")).toString();
    // "ftp" covers both FTP and SFTP, told apart by is_sftp; any other or missing value means the
    // service.
    if (type == QLatin1String("ftp"))
        return settings->getValue(QStringLiteral("is_sftp")).toBool() ? HandlerUpload::TargetSftp
                                                                      : HandlerUpload::TargetFtp;
    if (type == QLatin1String("dropbox"))
        return HandlerUpload::TargetDropbox;
    if (type == QLatin1String("google"))
        return HandlerUpload::TargetGoogle;
    return HandlerUpload::TargetService;
}

bool NetworkExchange::checkSize(const QStringList &paths, QString *message)
{
    quint64 sum = 0;
    for (const QString &path : paths) {
        const QFileInfo info(path);
        if (!info.isDir()) {
            sum += quint64(qMax<qint64>(0, info.size()));
            continue;
        }
        // Each folder is summed through its whole tree, and a negative size counts as 0.
        QDirIterator it(path, QDir::AllEntries | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            it.next();
            sum += quint64(qMax<qint64>(0, it.fileInfo().size()));
        }
    }
    // 0 means the account has not told its limit (yet): the service checks for itself.
    const quint64 limit =
        Setting::instance()->getValue(QStringLiteral("max_post_size")).toULongLong();
    if (limit == 0 || sum <= limit)
        return true;
    if (message)
        *message = tr("Max upload total size ") + QString::number(limit / 1048576) + tr("mb");
    return false;
}

void NetworkExchange::uploadScreen(const QString &path, const QString &description,
                                   HandlerUpload::TypeAfterAction action)
{
    // A screen upload skips the size check and is the only kind that carries a description; its
    // failure reaches the user through captureNotUploaded(), not error().
    HandlerUpload *handler = start({path}, action, HandlerUpload::UploadScreen, false, description);
    connect(handler, &HandlerUpload::readyLink, this,
            [](const QString &link) { qCDebug(lcUpload) << "screen link" << link; });
}

void NetworkExchange::uploadData(const QStringList &paths)
{
    QString message;
    if (!checkSize(paths, &message)) {
        emit sizeLimitExceeded(message);
        return;
    }
    // An order over the limit is refused before any handler or row is created.
    start(paths, HandlerUpload::UploadOnly, HandlerUpload::UploadData, false, QString());
}

void NetworkExchange::uploadDataZip(const QStringList &paths)
{
    QString message;
    if (!checkSize(paths, &message)) {
        emit sizeLimitExceeded(message);
        return;
    }
    // Same as uploadData(), except that the handler receives the paths to pack rather than
    // expanding folders.
    start(paths, HandlerUpload::UploadOnly, HandlerUpload::UploadData, true, QString());
}

HandlerUpload *NetworkExchange::start(const QStringList &paths,
                                      HandlerUpload::TypeAfterAction action,
                                      HandlerUpload::TypeUpload type, bool zip,
                                      const QString &description)
{
    auto *handler = new HandlerUpload(typeUpload(), m_service, this);
    // Added first, so the row exists before any signal the handler emits.
    if (m_model)
        m_model->addItem(handler);
    if (type == HandlerUpload::UploadScreen)
        handler->setDescription(description);
    handler->setZipData(zip);

    connect(handler, &HandlerUpload::startUpload, this, &NetworkExchange::startUpload);
    connect(handler, &HandlerUpload::readyLink, this, &NetworkExchange::readyLink);
    connect(handler, &HandlerUpload::readyLinkAfterUpload, this,
            &NetworkExchange::readyLinkAfterUpload);
    // A capture's failure is reported once, at its end, together with the file to keep.
    if (type == HandlerUpload::UploadData) {
        connect(handler, &HandlerUpload::error, this, &NetworkExchange::error);
        connect(handler, &HandlerUpload::internetNotAvailable, this,
                &NetworkExchange::internetNotAvailable);
    }
    connect(handler, &HandlerUpload::hostKeyUnknown, this, &NetworkExchange::hostKeyUnknown);
    connect(handler, &HandlerUpload::uploadComplete, this, &NetworkExchange::removeUpload);
    connect(handler, &HandlerUpload::uploadStoped, this, &NetworkExchange::removeStopped);
    // Listed before uploadData(), so a stop or failure reported during it finds the handler in
    // m_handlers.
    m_handlers.append(handler);
    // Connected first: preparing the request may wait in a nested event loop, where the
    // user can already cancel.
    handler->uploadData(paths, action, type);
    return handler;
}

void NetworkExchange::removeUpload()
{
    auto *handler = qobject_cast<HandlerUpload *>(sender());
    // A failed removeOne() means cancelUpload() or removeStopped() already took the handler out,
    // so it is not reported twice.
    if (!handler || !m_handlers.removeOne(handler))
        return;
    // A failed order whose link was already handed out reports that link as dead.
    if (handler->failed() && !handler->publicLink().isEmpty())
        emit linkFailed(handler->publicLink());
    if (handler->loginRefused())
        emit loginRefused();
    if (handler->typeUpload() == HandlerUpload::UploadScreen) {
        const QString path = handler->orderedFiles().value(0);
        if (!handler->failed())
            emit captureUploaded(path);
        else
            emit captureNotUploaded(path,
                                    handler->failedForNetwork() ? QString() : handler->errorText());
    }
    dispose(handler);
}

void NetworkExchange::removeStopped(HandlerUpload *handler)
{
    // A row's own cancel button stops one handler: it leaves the list at once, so a later
    // cancel of everything does not stop it again.
    if (!m_handlers.removeOne(handler))
        return;
    if (!handler->publicLink().isEmpty())
        emit linkFailed(handler->publicLink());
    dispose(handler);
}

void NetworkExchange::cancelUpload()
{
    // Iterates over a copy because each stopUpload() emits uploadStoped() directly into
    // removeStopped(), which removes the handler from m_handlers during the loop.
    const QList<HandlerUpload *> running = m_handlers;
    for (HandlerUpload *handler : running)
        handler->stopUpload();
    m_handlers.clear();
}

void NetworkExchange::dispose(HandlerUpload *handler)
{
    // Drops only the connections to this exchange, so the ended handler's late signals reach
    // nothing here.
    handler->disconnect(this);
    // Deleting a handler whose packing task still runs would pull its state away from it.
    if (handler->hasRunningWorker())
        connect(handler, &HandlerUpload::workersFinished, handler, &QObject::deleteLater);
    else
        handler->deleteLater();
}
