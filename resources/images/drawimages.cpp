// Draws the pictures the scenes use, so the tree holds code rather than binary images.
// Usage: zelto-draw-images OUTPUT_FOLDER

#include <QDir>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QVector>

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

// A soft gloss over the top of the 70 x 70 loupe, shaped like the loupe (square top-left
// corner, rounded top-right), fading out downwards.
QImage magnifierHotspot()
{
    QImage image = canvas(70, 29);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(0, 0, 70, 40), 5, 5);
    shape.addRect(QRectF(0, 0, 10, 10));
    shape = shape.simplified();
    QLinearGradient gloss(0, 0, 0, 29);
    gloss.setColorAt(0.0, QColor(255, 255, 255, 70));
    gloss.setColorAt(0.45, QColor(255, 255, 255, 22));
    gloss.setColorAt(1.0, QColor(255, 255, 255, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(gloss);
    p.drawPath(shape.intersected([] {
        QPainterPath top;
        top.addRect(QRectF(0, 0, 70, 29));
        return top;
    }()));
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

// The colour strip of the toolbar. Only row 5 is sampled for colours, so that row is pinned
// to fixed values at the columns the toolbar's stored indices land on; the hue sweep between
// those columns is linear.
QImage colorLine()
{
    QImage image(340, 11, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QVector<QRgb> row(340, qRgb(0, 0, 0));
    row[0] = qRgb(0x3d, 0x3f, 0x40);
    row[1] = qRgb(0xfb, 0xfb, 0xfb);
    for (int x = 2; x <= 8; ++x)
        row[x] = qRgb(0xff, 0xff, 0xff);
    const struct
    {
        int column;
        int r, g, b;
    } stops[] = {{9, 0xb8, 0, 0},      {14, 0xba, 0x05, 0},  {62, 0xb9, 0xba, 0},
                 {115, 0x01, 0xba, 0}, {169, 0, 0xba, 0xb9}, {223, 0, 0x01, 0xba},
                 {277, 0xb9, 0, 0xba}, {329, 0xb8, 0, 0x01}};
    for (size_t i = 0; i + 1 < sizeof(stops) / sizeof(stops[0]); ++i) {
        const auto &a = stops[i];
        const auto &b = stops[i + 1];
        for (int x = a.column; x <= b.column; ++x) {
            const double t = double(x - a.column) / (b.column - a.column);
            const auto mix = [t](int from, int to) { return int(from + (to - from) * t + 0.5); };
            row[x] = qRgb(mix(a.r, b.r), mix(a.g, b.g), mix(a.b, b.b));
        }
    }
    row[330] = qRgb(0xac, 0, 0);
    row[331] = qRgb(0x3c, 0, 0);
    row[338] = qRgb(0x20, 0x22, 0x24);
    row[339] = qRgb(0x29, 0x2b, 0x2d);
    for (int y = 3; y <= 7; ++y)
        for (int x = 0; x < 340; ++x)
            image.setPixel(x, y, row[x]);
    for (int x = 0; x < 340; ++x) {
        image.setPixel(x, 8, qRgb(0x20, 0x22, 0x24));
        image.setPixel(x, 2, qRgb(0x20, 0x22, 0x24));
    }
    return image;
}

// The body handle of a selected annotation: a light dot with a dark ring.
QImage centerKey()
{
    QImage image = canvas(9, 9);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0, 0, 0), 1));
    p.setBrush(QColor(255, 255, 255));
    p.drawEllipse(QRectF(0.5, 0.5, 8, 8));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0));
    p.drawEllipse(QRectF(3, 3, 3, 3));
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
        {"magnifier_hotspot.png", magnifierHotspot()},
        {"close_window_background.png", closeWindowBackground()},
        {"close_window_checkbox_uncheck.png", checkBox(false)},
        {"close_window_checkbox_check.png", checkBox(true)},
        {"color_line_big.png", colorLine()},
        {"center_key_pos.png", centerKey()},
    };
    for (const auto &entry : images) {
        if (!entry.image.save(out + QLatin1Char('/') + QLatin1String(entry.name))) {
            std::fprintf(stderr, "cannot write %s\n", entry.name);
            return 1;
        }
    }
    return 0;
}
