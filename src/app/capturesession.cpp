#include "app/capturesession.h"

#include "app/voicesession.h"

#include "capture/selectorwidgetmac.h"
#include "capture/surfacewidget.h"
#include "common/apppaths.h"
#include "common/filechooser.h"
#include "common/tracecategories.h"
#include "panorama/editponoramwidget.h"
#include "platform/platform.h"
#include "settings/setting.h"
#include "upload/handlerupload.h"
#include "upload/networkexchange.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QTimer>

namespace {

// The next capture window is built this long after start or after the last capture closed,
// out of the way of whatever the user does next.
constexpr int kPrepareSurfaceMs = 1500;

} // namespace

CaptureSession::CaptureSession(QObject *controller, NetworkExchange *exchange, QObject *parent)
    : QObject(parent), m_controller(controller), m_exchange(exchange),
      m_exporter(QGuiApplication::clipboard()), m_voice(new VoiceSession(this))
{
    QTimer::singleShot(kPrepareSurfaceMs, this, &CaptureSession::prepareSpare);
}

// --- The capture window --------------------------------------------------------------------------

void CaptureSession::start(bool fullscreen, bool quick)
{
    // A recording belongs to the capture it was made with.
    m_voice->clearAudioFile();
    if (screensHaveSeparateSpaces() && QGuiApplication::screens().size() > 1) {
        // No one window serves every display: a full-screen capture becomes one picture in
        // the panorama window.
        if (fullscreen)
            ponoramEdit(composeDisplays());
        else
            openSelectors();
        return;
    }
    SurfaceWidget *surface = surfaceWidget();
    if (surface->background().isNull() && !lastGrabError().isEmpty()) {
        // Nothing could be read: say what is missing rather than freeze a black screen.
        emit errorMessage(lastGrabError());
        surface->close();
        dispose();
        return;
    }
    surface->setFullscreen(fullscreen);
    surface->setQuickScreen(quick);
    surface->show();
    appFocus();
}

SurfaceWidget *CaptureSession::surfaceWidget()
{
    if (m_surface)
        return m_surface;
    if (m_spareSurface) {
        m_surface = m_spareSurface;
        m_spareSurface = nullptr;
        m_surface->grabBackground();
    } else {
        m_surface = createSurface(SurfaceWidget::GrabNow);
    }
    connect(m_surface, &CaptureHost::closed, this, &CaptureSession::dispose);
    return m_surface;
}

SurfaceWidget *CaptureSession::createSurface(int grab)
{
    auto *surface = new SurfaceWidget(m_controller, SurfaceWidget::Grab(grab));
    connectHost(surface);
    return surface;
}

void CaptureSession::connectHost(CaptureHost *host)
{
    connect(host, &CaptureHost::uploadedScreen, this, [this, host] { uploadFrom(host, 0); });
    connect(host, &CaptureHost::saveRequested, this, [this, host] { saveFrom(host); });
    connect(host, &CaptureHost::copyRequested, this, [this, host] { copyFrom(host); });
    connect(host, &CaptureHost::shareRequested, this,
            [this, host](int share) { uploadFrom(host, share); });
    connect(host, &CaptureHost::usageEvent, this, &CaptureSession::usageEvent);
}

void CaptureSession::prepareSpare()
{
    // Scenes need a real display; the offscreen platform of the tests has none.
    if (m_spareSurface || QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    m_spareSurface = createSurface(SurfaceWidget::GrabLater);
}

void CaptureSession::dispose()
{
    // Runs once per capture, when its window has closed.
    if (!m_surface)
        return;
    // The microphone is not left open once the capture's window has gone; what was recorded
    // stays for the output that closed it.
    m_voice->stopRecordAudio();
    m_surface->deleteLater();
    m_surface = nullptr;
    QTimer::singleShot(kPrepareSurfaceMs, this, &CaptureSession::prepareSpare);
}

// --- Outputs -----------------------------------------------------------------------------------

void CaptureSession::upload(int type, bool quick, const QPixmap &pxm)
{
    if (!pxm.isNull()) {
        uploadImage(pxm, type);
    } else if (quick) {
        // A quick capture has no toolbar to record with: an older recording is not its own.
        m_voice->clearAudioFile();
        // The platform's grab: the toolkit's own reads nothing but black on Wayland.
        const QImage shot = grabDesktopArea(desktopGeometry());
        if (shot.isNull()) {
            if (!lastGrabError().isEmpty())
                emit errorMessage(lastGrabError());
            return;
        }
        uploadImage(QPixmap::fromImage(shot), type);
    } else {
        uploadFrom(m_surface, type);
    }
}

void CaptureSession::uploadFrom(CaptureHost *host, int type)
{
    const QPixmap image = host ? host->renderOutput() : QPixmap();
    if (host)
        host->close();
    uploadImage(image, type);
}

void CaptureSession::uploadImage(const QPixmap &image, int type)
{
    Setting *settings = Setting::instance();
    settings->setValue(QStringLiteral("count_screen"),
                       settings->getValue(QStringLiteral("count_screen")).toInt() + 1);
    settings->setValue(QStringLiteral("date_last_screen"), QDateTime::currentDateTime());

    const QString fileName = m_exporter.writeTemporaryCapture(image);
    m_voiceCaptureFile = fileName;
    if (fileName.isEmpty()) {
        // Nothing to upload, but the capture is still in memory: let the user keep it.
        qCWarning(lcApp) << "the capture could not be written to" << appTmpPath;
        saveImage(image, nullptr);
        return;
    }
    const QString packed = withRecording(fileName);
    if (packed != fileName)
        m_exchange->uploadData(packed);
    else
        m_exchange->uploadScreen(fileName, CaptureExporter::captureTitle(),
                                 HandlerUpload::TypeAfterAction(type));
    m_lastCaptureFile = packed;
    emit finished();
}

void CaptureSession::saveToDisk(const QPixmap &pxm)
{
    if (pxm.isNull())
        saveFrom(m_surface);
    else
        saveImage(pxm, nullptr);
}

void CaptureSession::saveFrom(CaptureHost *host)
{
    saveImage(host ? host->renderOutput() : QPixmap(), host);
}

void CaptureSession::saveImage(const QPixmap &image, CaptureHost *host)
{
    if (image.isNull()) {
        qCDebug(lcApp) << "nothing to save";
        return;
    }
    const QString title = CaptureExporter::captureTitle();
    const QString folder = CaptureExporter::saveDialogFolder(
        Setting::instance()->getValue(QStringLiteral("lastSavePath")).toString());
    // The dialog must not open under the editor window, which stays for a cancel.
    if (host)
        host->hide();

    const bool voice = m_voice->isHaveAudioFile();
    const CaptureExporter::ImageFormat format = CaptureExporter::imageFormat();
    const QString extension = voice ? QStringLiteral(".zia") : format.extension;
    const QString chosen = m_fileChooser->saveFileName(
        QCoreApplication::translate("Core", "Save file"),
        folder + QDir::separator() + title + extension, QLatin1Char('*') + extension);
    if (chosen.isEmpty()) {
        // The capture and its annotations are still there: give them back rather than lose
        // them to a dialog closed by mistake.
        if (host)
            host->present();
        return;
    }
    if (voice && saveWithRecording(image, chosen)) {
        Setting::instance()->setValue(QStringLiteral("lastSavePath"),
                                      QFileInfo(chosen).absolutePath());
        if (host)
            host->close();
        emit finished();
        return;
    }
    // The extension the user typed decides the format; a name without one gets the stored
    // format's. (A ".zia" name whose recording could not be packed becomes a plain image.)
    QString name = chosen;
    if (name.endsWith(QLatin1String(".zia"), Qt::CaseInsensitive))
        name.chop(4);
    name = CaptureExporter::withImageExtension(name);
    if (m_exporter.writeCapture(image, name, CaptureExporter::formatForName(name)))
        Setting::instance()->setValue(QStringLiteral("lastSavePath"),
                                      QFileInfo(name).absolutePath());
    if (host)
        host->close();
    emit finished();
}

QString CaptureSession::withRecording(const QString &imagePath)
{
    if (!m_voice->isHaveAudioFile())
        return imagePath;
    const QString packed = m_voice->packRecording(imagePath);
    // The recording went out with this capture (or could not): the next one starts without.
    m_voice->clearAudioFile();
    if (!packed.isEmpty())
        return packed;
    emit errorMessage(QCoreApplication::translate(
        "Core", "The voice comment could not be added to the capture; it goes out without it."));
    return imagePath;
}

bool CaptureSession::saveWithRecording(const QPixmap &image, const QString &chosen)
{
    const QString name = chosen.contains(QLatin1String(".zia"), Qt::CaseInsensitive)
                             ? chosen
                             : chosen + QStringLiteral(".zia");
    // The image inside a voice file is a JPEG of the highest quality.
    const QString imagePath = appTmpPath + QString::number(QDateTime::currentMSecsSinceEpoch());
    m_voiceCaptureFile = imagePath;
    const bool written =
        m_exporter.writeCapture(image, imagePath, CaptureExporter::ImageFormat{"JPEG", {}, 100});
    if (!written) {
        emit errorMessage(QCoreApplication::translate(
            "Core",
            "The voice comment could not be added to the capture; it goes out without it."));
        return false;
    }
    // withRecording() has told the user when it gives the image back.
    const QString packed = withRecording(imagePath);
    QFile::remove(imagePath);
    if (packed == imagePath)
        return false;
    QFile::remove(name);
    if (!QFile::rename(packed, name) && !QFile::copy(packed, name)) {
        QFile::remove(packed);
        emit errorMessage(QCoreApplication::translate(
                              "Core", "The capture with its voice comment could not be saved "
                                      "to %1; it is saved as an image instead.")
                              .arg(name));
        return false;
    }
    QFile::remove(packed);
    return true;
}

void CaptureSession::copyToClipboard()
{
    copyFrom(m_surface);
}

void CaptureSession::copyFrom(CaptureHost *host)
{
    const QPixmap image = host ? host->renderOutput() : QPixmap();
    if (image.isNull())
        return;
    m_exporter.keepSaveFolderCopy(image);
    m_exporter.copyToClipboard(image);
    host->close();
}

// --- Displays of their own ----------------------------------------------------------------------

void CaptureSession::openSelectors()
{
    QList<SelectorWidgetMac *> selectors;
    for (int i = 0; i < QGuiApplication::screens().size(); ++i) {
        auto *selector = new SelectorWidgetMac(m_controller);
        selectors << selector;
        selector->showOnScreen(i);
        connect(selector, QOverload<QPixmap>::of(&SelectorWidgetMac::selectCompleted), this,
                &CaptureSession::ponoramEdit);
        connect(selector, QOverload<int, QRect, QPixmap>::of(&SelectorWidgetMac::selectCompleted),
                this, &CaptureSession::openSurfaceRect);
        // Closed together, then let go.
        connect(selector, &QWindow::visibleChanged, selector, [selector](bool visible) {
            if (!visible)
                selector->deleteLater();
        });
    }
    for (SelectorWidgetMac *selector : qAsConst(selectors))
        selector->setListSelector(selectors);
}

void CaptureSession::openSurfaceRect(int index, const QRect &rect, const QPixmap &pxm)
{
    surfaceWidget()->showOnWindow(index, rect, pxm);
    appFocus();
}

// --- Panorama ----------------------------------------------------------------------------------

QPixmap CaptureSession::composeDisplays()
{
    // Where the displays lie in one picture: as on the desktop, or side by side for separate
    // X screens (which all start at (0, 0)), as the selector windows measure them.
    const QList<QRect> places = SelectorWidgetMac::displayPlaces();
    QRect desktop;
    for (const QRect &place : places)
        desktop |= place;
    desktop = desktop.normalized();
    QPixmap composed(desktop.size());
    composed.fill(Qt::black);
    QPainter painter(&composed);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    for (int i = 0; i < places.size(); ++i)
        painter.drawPixmap(places.at(i).translated(-desktop.topLeft()), macCreateScreenShot(i));
    return composed;
}

void CaptureSession::ponoramEdit(const QPixmap &pxm)
{
    if (m_surface)
        m_surface->close();
    if (m_ponoram || pxm.isNull())
        return;
    m_ponoram = new EditPonoramWidget(pxm, m_controller);
    connectHost(m_ponoram);
    connect(m_ponoram, &CaptureHost::closed, m_ponoram, &QObject::deleteLater);
    m_ponoram->show();
    m_ponoram->setBackground(pxm);
    appFocus();
}

void CaptureSession::editImage(const QString &path)
{
    qCDebug(lcApp) << "void Core::editImage(QString)" << path;
    const QPixmap picture(path);
    if (picture.isNull())
        emit errorMessage(QCoreApplication::translate("Core", "The image could not be opened:") +
                          QStringLiteral("\n\n") + path);
    else
        ponoramEdit(picture);
}

void CaptureSession::openImage()
{
    const QString path =
        m_fileChooser->openFileName(QCoreApplication::translate("Core", "Open image"), QString(),
                                    QStringLiteral("%1 (*.png *.jpg *.jpeg)")
                                        .arg(QCoreApplication::translate("Core", "Images")));
    if (!path.isEmpty())
        editImage(path);
}

// --- Save folder -------------------------------------------------------------------------------

void CaptureSession::selectSaveFolder()
{
    Setting *settings = Setting::instance();
    const QString stored = settings->getValue(QStringLiteral("saveScreenFolder")).toString();
    const QString folder = m_fileChooser->existingDirectory(
        QStringLiteral("Zelto - ") + QCoreApplication::translate("Core", "Select folder"), stored);
    if (!folder.isEmpty()) {
        settings->setValue(QStringLiteral("useSaveScreen"), true);
        settings->setValue(QStringLiteral("saveScreenFolder"), folder);
    } else if (stored.isEmpty() || stored == QLatin1String("0")) {
        settings->setValue(QStringLiteral("useSaveScreen"), false);
        settings->setValue(QStringLiteral("saveScreenFolder"), QString());
    } else {
        settings->setValue(QStringLiteral("useSaveScreen"), true);
    }
}
