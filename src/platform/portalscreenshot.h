#pragma once

#include <QImage>
#include <QObject>
#include <QString>
#include <QVariantMap>

class QEventLoop;

// One picture of every output through the desktop portal's Screenshot interface (the way a
// Wayland session lets a client read the screen): a non-interactive request, then a wait for
// the portal's Response signal, bounded by a time-out.
class PortalScreenshot : public QObject
{
    Q_OBJECT

public:
    explicit PortalScreenshot(int timeoutMs = 5000, QObject *parent = nullptr);

    // The whole layout at device resolution, or a null image with error() saying what is
    // missing or who refused.
    QImage take();
    QString error() const { return m_error; }

private slots:
    void onResponse(uint response, const QVariantMap &results);

private:
    bool listen(const QString &requestPath);

    int m_timeoutMs;
    QString m_listening;
    QString m_error;
    QImage m_image;
    bool m_answered = false;
    QEventLoop *m_loop = nullptr;
};
