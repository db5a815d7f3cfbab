#pragma once

#include "editor/items/rectitem.h"

#include <QFutureWatcher>
#include <QImage>
#include <QRect>

// A rectangle whose inside shows the captured background blurred. It sits just above the
// background and below every other annotation, so what it samples is the capture itself.
class BlurItem : public RectItem
{
    Q_OBJECT

public:
    explicit BlurItem(QQuickItem *paintScene = nullptr);

    void paint(QPainter *painter) override;
    void setGeometry(const QRectF &r) override;

    int radius() const { return m_radius; }

    // The smoothing step for a blur strength: 16 leaves the image as it is, 1 blurs most.
    static int alphaForRadius(int radius);
    // Four-pass integer exponential blur over every byte of every pixel, in place (the image
    // is converted to ARGB32 first).
    static void blurImage(QImage &image, int radius);

public slots:
    void radiusChange(int radius);

private:
    // What a blurred picture depends on: the cut, the strength, the background and the blurs
    // below this one.
    struct Source
    {
        QRect rect;
        int radius = 0;
        QByteArray below;
        bool operator==(const Source &other) const
        {
            return rect == other.rect && radius == other.radius && below == other.below;
        }
    };

    Source currentSource() const;
    QImage blurredNow(const QRect &rect) const;
    void paintStale(QPainter *painter, const Source &wanted);
    void startBlurring(const Source &wanted);
    void blurringFinished();

    int m_radius = 15;
    // The last finished blur and what it was made from.
    QImage m_blurred;
    Source m_blurredSource;
    bool m_hasBlurred = false;
    // On screen the blur is made on a worker; meanwhile the last one stands in.
    QFutureWatcher<QImage> m_worker;
    Source m_workerSource;
};
