/*
 * Drives one voice comment at a time for the capture UI. It creates the recorder on first use and
 * forwards its state and elapsed-time changes as property notifications. Each recording is named
 * by the current epoch milliseconds in the audio folder, and the newest one by file time is the
 * one packed with an image into a ".zia" file. Stopping comes before clearing or packing, so the
 * recorder has written the final length into the WAV header and closed its file.
 */
#include "app/voicesession.h"

#include "audio/audioimagefile.h"
#include "audio/voicerecorder.h"
#include "common/apppaths.h"
#include "common/tracecategories.h"
#include "windows/audioimageplayer.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

VoiceSession::VoiceSession(QObject *parent) : QObject(parent) {}

bool VoiceSession::isCanRecordAudio()
{
    return VoiceRecorder::isAvailable();
}

VoiceRecorder *VoiceSession::recorder()
{
    // Created on first use and owned by this session. recordState() and elapsed() read it only
    // when it exists, so before any recording they report Idle and "0:00".
    if (!m_recorder) {
        m_recorder = new VoiceRecorder(this);
        // A state change also refreshes the elapsed text, since starting a recording resets the
        // recorded byte count to zero.
        connect(m_recorder, &VoiceRecorder::stateChanged, this, [this]() {
            emit recordStateChanged();
            emit elapsedChanged();
        });
        connect(m_recorder, &VoiceRecorder::elapsedChanged, this, &VoiceSession::elapsedChanged);
    }
    return m_recorder;
}

int VoiceSession::recordState() const
{
    return m_recorder ? int(m_recorder->state()) : int(VoiceRecorder::Idle);
}

QString VoiceSession::elapsed() const
{
    // Whole seconds, truncated: 75,400 ms gives 75 s, shown as "1:15". Minutes are not capped, so
    // an hour reads "60:00".
    const qint64 seconds = m_recorder ? m_recorder->elapsedMs() / 1000 : 0;
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

void VoiceSession::recordAudio()
{
    // The recorder opens its file inside this folder; mkpath also succeeds when the folder already
    // exists.
    QDir().mkpath(appAudioPath);
    const QString path = appAudioPath + QString::number(QDateTime::currentMSecsSinceEpoch()) +
                         QStringLiteral(".wav");
    qCDebug(lcApp) << "void Core::recordAudio()" << path;
    recorder()->start(path);
}

void VoiceSession::pauseRecordAudio()
{
    recorder()->pause();
}

void VoiceSession::uppauseRecordAudio()
{
    recorder()->resume();
}

void VoiceSession::stopRecordAudio()
{
    // Unlike pause and resume, stopping does not create a recorder when none exists yet.
    if (m_recorder)
        m_recorder->stop();
}

bool VoiceSession::isHaveAudioFile() const
{
    return !getAudioFile().isEmpty();
}

QString VoiceSession::getAudioFile() const
{
    // QDir::Time sorts newest first by modification time, so the first entry is the latest
    // recording; an empty or missing folder gives "".
    const QFileInfoList recordings =
        QDir(appAudioPath).entryInfoList({QStringLiteral("*.wav")}, QDir::Files, QDir::Time);
    return recordings.isEmpty() ? QString() : recordings.first().absoluteFilePath();
}

void VoiceSession::clearAudioFile()
{
    // Stopped first so the recorder has closed its file before the folder is emptied.
    stopRecordAudio();
    QDir folder(appAudioPath);
    for (const QString &name : folder.entryList(QDir::Files | QDir::Hidden))
        folder.remove(name);
}

QString VoiceSession::packRecording(const QString &imagePath)
{
    // Stopping rewrites the WAV header with the real data length before the file is read.
    stopRecordAudio();
    qCDebug(lcApp) << "QString Core::stopRecordAudio()" << imagePath;
    QFile image(imagePath);
    QFile audio(getAudioFile());
    // Both files must open; with no recording the audio name is empty, its open fails, and nothing
    // is packed.
    if (!image.open(QIODevice::ReadOnly) || !audio.open(QIODevice::ReadOnly)) {
        qCWarning(lcApp) << "nothing to pack:" << imagePath << image.errorString()
                         << audio.fileName() << audio.errorString();
        return QString();
    }
    const QString packed =
        appTmpPath + QString::number(QDateTime::currentMSecsSinceEpoch()) + QStringLiteral(".zia");
    if (!AudioImageFile(packed).write(image.readAll(), audio.readAll()))
        return QString();
    return packed;
}

void VoiceSession::openAudioImage(const QString &path)
{
    qCDebug(lcApp) << "void Core::openAudioImage(QString)" << path;
    // No parent: the player is a top-level window that deletes itself on close.
    auto *player = new AudioImagePlayer;
    player->setAttribute(Qt::WA_DeleteOnClose);
    player->openFile(path);
    player->show();
    player->raise();
    player->activateWindow();
}
