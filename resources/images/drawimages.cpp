// Draws the pictures the scenes use, so the tree holds code rather than binary images.
// Usage: zelto-draw-images OUTPUT_FOLDER

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cstdio>

namespace {

QImage canvas(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// A thin cross with a gap in the middle, dark with a light outline so it shows on any screen.
QImage crossCursor()
{
    QImage image = canvas(31, 31);
    QPainter p(&image);
    const auto arms = [&p](const QColor &color, qreal width) {
        p.setPen(QPen(color, width, Qt::SolidLine, Qt::FlatCap));
        p.drawLine(QPointF(15.5, 1), QPointF(15.5, 12));
        p.drawLine(QPointF(15.5, 19), QPointF(15.5, 30));
        p.drawLine(QPointF(1, 15.5), QPointF(12, 15.5));
        p.drawLine(QPointF(19, 15.5), QPointF(30, 15.5));
    };
    arms(QColor(255, 255, 255, 220), 3);
    arms(QColor(20, 20, 20), 1);
    p.fillRect(QRectF(15, 15, 1, 1), QColor(20, 20, 20));
    return image;
}

// The frame around the 70 x 70 loupe, which sits 5 from the left and 6 from the top.
QImage magnifierFrame()
{
    QImage image = canvas(80, 82);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 60));
    p.drawRoundedRect(QRectF(1, 2, 79, 80), 6, 6);
    p.setBrush(QColor(38, 40, 44));
    p.drawRoundedRect(QRectF(0.5, 0.5, 79, 81), 6, 6);
    p.setPen(QPen(QColor(255, 255, 255, 90), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(4.5, 5.5, 71, 71));
    return image;
}

// A dark rounded panel; the scene stretches it with 30-pixel borders.
QImage closeWindowBackground()
{
    QImage image = canvas(100, 100);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(255, 255, 255, 40), 1));
    p.setBrush(QColor(30, 32, 36));
    p.drawRoundedRect(QRectF(0.5, 0.5, 99, 99), 12, 12);
    return image;
}

QImage checkBox(bool checked)
{
    QImage image = canvas(16, 16);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(160, 160, 160), 1));
    p.setBrush(QColor(255, 255, 255, 20));
    p.drawRoundedRect(QRectF(0.5, 0.5, 15, 15), 3, 3);
    if (checked) {
        QPainterPath tick;
        tick.moveTo(3.5, 8.5);
        tick.lineTo(6.5, 11.5);
        tick.lineTo(12.5, 4.5);
        p.setPen(QPen(QColor(230, 230, 230), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPath(tick);
    }
    return image;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc != 2) {
        std::fputs("usage: zelto-draw-images OUTPUT_FOLDER\n", stderr);
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(out);
    const struct
    {
        const char *name;
        QImage image;
    } images[] = {
        {"cross_cursor.png", crossCursor()},
        {"magnifier_background.png", magnifierFrame()},
        {"close_window_background.png", closeWindowBackground()},
        {"close_window_checkbox_uncheck.png", checkBox(false)},
        {"close_window_checkbox_check.png", checkBox(true)},
    };
    for (const auto &entry : images) {
        if (!entry.image.save(out + QLatin1Char('/') + QLatin1String(entry.name))) {
            std::fprintf(stderr, "cannot write %s\n", entry.name);
            return 1;
        }
    }
    return 0;
}
