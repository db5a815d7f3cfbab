/*
 * Shows a screenshot-with-voice file. openFile() reads it through the AudioImageFile child, fits
 * the capture to the screen, picks a status line and sets the play button and progress range from
 * the voice's duration. The button toggles playback, and the file's signals keep the button text
 * and the position bar in step.
 */
#include "windows/audioimageplayer.h"

#include "audio/audioimagefile.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace {

QString minutes(qint64 ms)
{
    // Formats as m:ss with no hour field: 75500 ms gives 1:15, and 3725000 ms gives 62:05.
    const qint64 seconds = ms / 1000;
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

} // namespace

AudioImagePlayer::AudioImagePlayer(QWidget *parent)
    : BasicWindow(parent), m_file(new AudioImageFile(this))
{
    setupUi();
    // Each playback state change relabels the button and notifies the isPlay property.
    connect(m_file, &AudioImageFile::stateChange, this, [this]() {
        showState();
        emit isPlayChanged();
    });
    connect(m_file, &AudioImageFile::positionChanged, this, &AudioImagePlayer::showPosition);
}

void AudioImagePlayer::init()
{
    setObjectName(QStringLiteral("AudioImagePlayer"));
    setWindowTitle(tr("Screenshot with voice"));

    m_image = new QLabel(this);
    m_image->setObjectName(QStringLiteral("lbImage"));
    m_image->setAlignment(Qt::AlignCenter);
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("lbStatus"));
    m_status->setWordWrap(true);
    m_status->hide();
    m_play = new QPushButton(tr("Play"), this);
    m_play->setObjectName(QStringLiteral("pbPlay"));
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("pbPosition"));
    m_progress->setTextVisible(false);
    m_time = new QLabel(this);
    m_time->setObjectName(QStringLiteral("lbTime"));

    auto *controls = new QHBoxLayout;
    controls->addWidget(m_play);
    controls->addWidget(m_progress, 1);
    controls->addWidget(m_time);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_image, 1);
    layout->addWidget(m_status);
    layout->addLayout(controls);

    connect(m_play, &QPushButton::clicked, this, [this]() {
        if (isPlay())
            stopAudio();
        else
            playAudio();
    });
}

bool AudioImagePlayer::isPlay() const
{
    return m_file->isPlaying();
}

bool AudioImagePlayer::openFile(const QString &path)
{
    // Stops any voice still playing from the file shown before.
    stopAudio();
    m_file->setFileName(path);
    setWindowTitle(QFileInfo(path).fileName());
    const bool read = m_file->readAll();
    QPixmap image;
    // The picture is tried even after a failed read; a null result clears the label below.
    image.loadFromData(m_file->readImageData());
    m_duration = m_file->durationMs();
    if (!image.isNull()) {
        // At most most of the screen: a full-screen capture must leave room for the controls.
        const QScreen *screen = QGuiApplication::primaryScreen();
        // Scaled only when larger than 80% of the available area: a 1920x1040 area gives room
        // 1536x832 and turns a 2560x1440 capture into 1479x832.
        const QSize room = screen ? screen->availableSize() * 0.8 : QSize(1024, 768);
        m_image->setPixmap(image.width() > room.width() || image.height() > room.height()
                               ? image.scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                               : image);
    } else {
        m_image->clear();
    }
    // A failed read outranks an unplayable voice, and an empty text hides the status label.
    if (!read)
        m_status->setText(tr("This file is damaged or is not a screenshot with voice: %1")
                              .arg(QFileInfo(path).fileName()));
    else if (m_duration <= 0)
        m_status->setText(tr("The voice comment of this file cannot be played."));
    else
        m_status->clear();
    m_status->setVisible(!m_status->text().isEmpty());
    m_play->setEnabled(m_duration > 0);
    // A maximum of at least 1 keeps the bar off an empty range when there is no voice.
    m_progress->setRange(0, int(qMax<qint64>(m_duration, 1)));
    showPosition(0);
    adjustSize();
    return read;
}

QString AudioImagePlayer::status() const
{
    return m_status->text();
}

void AudioImagePlayer::playAudio()
{
    // Does nothing for a file without playable voice, matching the disabled button.
    if (m_duration > 0)
        m_file->playAudio();
}

void AudioImagePlayer::stopAudio()
{
    m_file->stopAudio();
}

void AudioImagePlayer::closeEvent(QCloseEvent *event)
{
    // Sound stops before closed is emitted, and the close is always accepted.
    stopAudio();
    emit closed();
    event->accept();
}

void AudioImagePlayer::showPosition(qint64 ms)
{
    // The bar is capped at the duration while the time label shows the raw position.
    m_progress->setValue(int(qMin(ms, m_duration)));
    m_time->setText(minutes(ms) + QStringLiteral(" / ") + minutes(m_duration));
}

void AudioImagePlayer::showState()
{
    m_play->setText(isPlay() ? tr("Stop") : tr("Play"));
}
