#pragma once

#include "windows/basicwindow.h"

class AudioImageFile;
class QLabel;
class QProgressBar;
class QPushButton;

// The window of a screenshot-with-voice file: the capture, a play/stop button and how far the
// voice has played. A file that cannot be read says so instead of showing an empty window.
class AudioImagePlayer : public BasicWindow
{
    Q_OBJECT
    Q_PROPERTY(bool isPlay READ isPlay NOTIFY isPlayChanged)

public:
    explicit AudioImagePlayer(QWidget *parent = nullptr);

    bool isPlay() const;
    // Reads the file; false when it is missing or damaged (the window then says so).
    bool openFile(const QString &path);
    // What the window tells the user about the file ("" when it opened and can play).
    QString status() const;

public slots:
    void playAudio();
    void stopAudio();

signals:
    void isPlayChanged();

protected:
    void init() override;
    void closeEvent(QCloseEvent *event) override;

private:
    void showPosition(qint64 ms);
    void showState();

    AudioImageFile *m_file = nullptr;
    qint64 m_duration = 0;
    QLabel *m_image = nullptr;
    QLabel *m_status = nullptr;
    QPushButton *m_play = nullptr;
    QProgressBar *m_progress = nullptr;
    QLabel *m_time = nullptr;
};
