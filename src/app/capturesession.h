#pragma once

#include "capture/captureexporter.h"

#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QString>

class CaptureHost;
class EditPonoramWidget;
class FileChooser;
class NetworkExchange;
class SurfaceWidget;
class VoiceSession;

// One capture from start to finish: the capture window (and the spare one prepared while
// Zelto waits in the tray), and what a finished picture becomes: an upload, a saved file or
// the clipboard. Every editor window is connected the same way (connectHost()), so a window
// only asks and the session answers with the window's own picture.
class CaptureSession : public QObject
{
    Q_OBJECT

public:
    // `controller` is the scenes' "core" (see CaptureHost's scene contract).
    CaptureSession(QObject *controller, NetworkExchange *exchange, QObject *parent = nullptr);

    void setFileChooser(FileChooser *chooser) { m_fileChooser = chooser; }

    // The capture window of the capture in progress, created on first use.
    SurfaceWidget *surfaceWidget();
    // Routes a window's outputs, usage events and closing through this session.
    void connectHost(CaptureHost *host);

    // The file written by the last upload().
    QString lastCaptureFile() const { return m_lastCaptureFile; }
    QString voiceCaptureFile() const { return m_voiceCaptureFile; }
    // The spoken comment recorded with the capture.
    VoiceSession *voice() const { return m_voice; }

public slots:
    // Opens the capture window (fullscreen: the whole desktop is selected at once).
    void start(bool fullscreen, bool quick);
    // Uploads pxm; without one, the whole desktop (quick) or the capture window's picture.
    void upload(int type, bool quick, const QPixmap &pxm);
    // Asks for a file name and saves pxm, or the capture window's picture.
    void saveToDisk(const QPixmap &pxm);
    void copyToClipboard();
    // Lets the capture window go; the next capture gets a fresh one.
    void dispose();
    // Builds the next capture window ahead of time.
    void prepareSpare();
    // Asks for the folder where copies of captures are kept.
    void selectSaveFolder();
    // Opens the panorama editing window on a picture, unless one is open already; the
    // capture window, if any, goes.
    void ponoramEdit(const QPixmap &pxm);
    // A selection finished on one display of several: the capture window opens there with it.
    void openSurfaceRect(int index, const QRect &rect, const QPixmap &pxm);
    // Opens an image file in the panorama window; openImage() asks for one first.
    void editImage(const QString &path);
    void openImage();

signals:
    // An upload or a save of a capture has been handed on.
    void finished();
    void errorMessage(const QString &text);
    // An AnalyticsEvent category and action with its label.
    void usageEvent(int category, int action, const QString &value);

private:
    SurfaceWidget *createSurface(int grab);
    // One picture of every display at its place in the desktop, black between them.
    static QPixmap composeDisplays();
    // One selector window per display, for displays no single window serves.
    void openSelectors();
    void uploadFrom(CaptureHost *host, int type);
    void uploadImage(const QPixmap &image, int type);
    void saveFrom(CaptureHost *host);
    void saveImage(const QPixmap &image, CaptureHost *host);
    void copyFrom(CaptureHost *host);
    // The capture file packed with the recording, or `imagePath` itself when there is none or
    // packing failed (the user is told, and the capture still goes out as an image).
    QString withRecording(const QString &imagePath);
    // Saves the capture with its recording as a ".zia" file; false when it must be saved as
    // a plain image instead.
    bool saveWithRecording(const QPixmap &image, const QString &chosen);

    QObject *m_controller;
    NetworkExchange *m_exchange;
    FileChooser *m_fileChooser = nullptr;
    CaptureExporter m_exporter;
    QPointer<SurfaceWidget> m_surface;
    // Built while Zelto waits in the tray, so a capture costs only the grab and a paint.
    QPointer<SurfaceWidget> m_spareSurface;
    QPointer<EditPonoramWidget> m_ponoram;
    QString m_lastCaptureFile;
    QString m_voiceCaptureFile;
    VoiceSession *m_voice;
};
