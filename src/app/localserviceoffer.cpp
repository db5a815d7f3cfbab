/*
 * Offers, once, to upload to a service found running on this computer. LocalServiceFinder searches
 * asynchronously, and its found signal opens a non-blocking question. The answer is handled in a
 * lambda: it always records that the offer was made, and only on Yes does it store the CA file and
 * emit useServer.
 */
#include "app/localserviceoffer.h"

#include "account/localservicefinder.h"
#include "common/tracecategories.h"
#include "settings/setting.h"

#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>

namespace {
const QString kOffered = QStringLiteral("local_service_offered");
} // namespace

LocalServiceOffer::LocalServiceOffer(QObject *parent)
    : QObject(parent), m_finder(new LocalServiceFinder(this))
{
    connect(m_finder, &LocalServiceFinder::found, this, &LocalServiceOffer::ask);
}

// True only when no authorization host and no token are stored and the offer has never been made.
bool LocalServiceOffer::isFirstStart()
{
    Setting *settings = Setting::instance();
    return settings->getValue(QStringLiteral("host_auth")).toString().isEmpty() &&
           settings->getValue(QStringLiteral("token")).toString().isEmpty() &&
           !settings->getValue(kOffered).toBool();
}

void LocalServiceOffer::start(const QUrl &server, const QString &caFile)
{
    // Returns at once; ask() runs later, only if the finder emits found.
    m_finder->find(server, caFile);
}

void LocalServiceOffer::ask(const QUrl &server, const QString &caFile)
{
    qCDebug(lcApp) << "offering the local service" << server;
    // The box lives on the heap because open() does not block; WA_DeleteOnClose frees it after it
    // closes.
    auto *box = new QMessageBox(
        QMessageBox::Question, tr("Zelto service on this computer"),
        tr("A Zelto service runs on this computer at %1. Upload your captures there?")
            .arg(server.toString()),
        QMessageBox::Yes | QMessageBox::No);
    box->setInformativeText(
        tr("It can be changed later in Settings, Authorization. Its CA file: %1").arg(caFile));
    box->setAttribute(Qt::WA_DeleteOnClose);
    // server and caFile are captured by value, because the references ask() received may be gone
    // by the time the box finishes.
    connect(box, &QMessageBox::finished, this, [this, box, server, caFile] {
        // Asked once, whatever the answer.
        Setting *settings = Setting::instance();
        settings->setValue(kOffered, true);
        if (box->clickedButton() != box->button(QMessageBox::Yes))
            return;
        // The CA path is stored in absolute form, so a relative path keeps working regardless of
        // later working-directory changes.
        settings->setValue(QStringLiteral("ssl_ca_file"), QFileInfo(caFile).absoluteFilePath());
        emit useServer(server);
    });
    box->open();
}
