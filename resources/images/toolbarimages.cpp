/*
 * Builds the toolbar's and settings window's pictures as named draw functions that take a scale, 1
 * or 2, and return the image at that scale. Glyphs come either from Breeze SVG files under the
 * folder passed in or from art drawn here. Both kinds are wrapped as Glyph callables and
 * recoloured into one palette colour per state. The other pieces are painted with QPainter in 1x
 * coordinates that begin() scales up. Nothing is read or drawn until a draw function is called, so
 * a missing or unreadable icon throws only then; every picture added here is marked for both
 * scales.
 */
#include "toolbarimages.h"

#include <QFile>
#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QSvgRenderer>

#include <algorithm>
#include <stdexcept>

namespace {

// The toolbar's palette.
const QColor glyphNormal(0xc8, 0xcc, 0xd0);
const QColor glyphHover(0xff, 0xff, 0xff);
const QColor glyphChecked(0xff, 0xff, 0xff);
const QColor glyphDisabled(0x6b, 0x70, 0x75);
const QColor accent(0x3d, 0xae, 0xe9);
const QColor panel(0x2a, 0x2e, 0x32);
const QColor panelBorder(0x1b, 0x1e, 0x20);
const QColor trackIdle(0x4a, 0x50, 0x56);
const QColor trackDisabled(0x3a, 0x3f, 0x44);

// Width and height are in 1x units and the pixel size is multiplied by scale, so a 57 x 44 piece
// is 114 x 88 at 2x.
QImage blank(int width, int height, int scale)
{
    QImage image(width * scale, height * scale, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// A painter that draws in 1x coordinates, so one drawing serves both scales.
void begin(QPainter &p, QImage &image, int scale)
{
    // p must not be active yet, since this attaches it to image; the scale transform is what lets
    // every caller draw in 1x coordinates.
    p.begin(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.scale(scale, scale);
}

// Paints every opaque part of the image in one colour, keeping its alpha.
void recolour(QImage &image, const QColor &color)
{
    QPainter p(&image);
    // SourceIn keeps each pixel's alpha and replaces its colour, so an SVG's own colours are
    // discarded and only its coverage survives.
    p.setCompositionMode(QPainter::CompositionMode_SourceIn);
    p.fillRect(image.rect(), color);
}

// Blurs an image with three box passes, which is close enough to a Gaussian for shadows.
QImage blurred(const QImage &source, int radius)
{
    // Each pass is a box of width 2 x radius + 1 along one axis, read from a copy of the row or
    // column so that writes never feed later sums. Samples past the edge are skipped but the
    // divisor stays n, so edges fade as if the image continued transparent: with radius 1, the
    // first pixel becomes itself plus its neighbour, over 3. Averaging premultiplied channels
    // directly keeps colour and alpha in step, and radius 0 leaves the image unchanged.
    QImage image = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int w = image.width();
    const int h = image.height();
    QVector<QRgb> line;
    const auto pass = [&](bool horizontal) {
        const int length = horizontal ? w : h;
        const int count = horizontal ? h : w;
        line.resize(length);
        for (int i = 0; i < count; ++i) {
            const auto at = [&](int k) -> QRgb & {
                return horizontal ? reinterpret_cast<QRgb *>(image.scanLine(i))[k]
                                  : reinterpret_cast<QRgb *>(image.scanLine(k))[i];
            };
            for (int k = 0; k < length; ++k)
                line[k] = at(k);
            for (int k = 0; k < length; ++k) {
                int sum[4] = {0, 0, 0, 0};
                for (int d = -radius; d <= radius; ++d) {
                    const int j = k + d;
                    if (j < 0 || j >= length)
                        continue;
                    const QRgb c = line[j];
                    sum[0] += qAlpha(c);
                    sum[1] += qRed(c);
                    sum[2] += qGreen(c);
                    sum[3] += qBlue(c);
                }
                const int n = 2 * radius + 1;
                // qRgba takes red, green, blue and then alpha, which is why sum[0] comes last.
                at(k) = qRgba(sum[1] / n, sum[2] / n, sum[3] / n, sum[0] / n);
            }
        }
    };
    for (int round = 0; round < 3; ++round) {
        pass(true);
        pass(false);
    }
    return image;
}

// A soft shadow of a shape, offset downwards, drawn under it.
void dropShadow(QPainter &p, QImage &target, int scale, const QPainterPath &shape, int alpha,
                qreal dy, int radius)
{
    // The shadow canvas has the target's pixel size and is drawn through begin(), so shape uses
    // the same 1x coordinates as the caller.
    QImage shadow(target.size(), QImage::Format_ARGB32_Premultiplied);
    shadow.fill(Qt::transparent);
    {
        // Scoped so that this painter ends before blurred() reads the canvas.
        QPainter s;
        begin(s, shadow, scale);
        s.setPen(Qt::NoPen);
        s.setBrush(QColor(0, 0, 0, alpha));
        s.drawPath(shape.translated(0, dy));
    }
    p.save();
    // The blurred image is already in device pixels, so the 1x scale is dropped while drawing it
    // at the origin and restored afterwards; the radius is multiplied by scale so the blur spans
    // the same 1x distance at both scales.
    p.resetTransform();
    p.drawImage(0, 0, blurred(shadow, radius * scale));
    p.restore();
}

// Finds a Breeze icon in the folder drawn for the wanted size. The 2x pictures scale that same
// design up rather than taking a larger one, so that strokes keep their weight relative to the
// glyph, as in the rest of the set.
QString iconFile(const QString &folder, const QString &name, int size)
{
    // Tries the wanted size first, then 22, 16, 32 and 48, and within each size the contexts in
    // order; the first file that exists wins. For a 16 icon that is FOLDER/actions/16/NAME.svg
    // first, then the other contexts at 16, then at 22. Throws when no combination exists.
    const int sizes[] = {size, 22, 16, 32, 48};
    for (const int folderSize : sizes) {
        for (const char *context : {"actions", "places", "preferences", "status"}) {
            const QString file =
                QStringLiteral("%1/%2/%3/%4.svg").arg(folder, context).arg(folderSize).arg(name);
            if (QFile::exists(file))
                return file;
        }
    }
    throw std::runtime_error("the Breeze icon theme lacks " + name.toStdString());
}

// Monochrome art on a size x size grid, drawn at scale in one colour.
using Glyph = std::function<QImage(int scale, const QColor &color)>;

// A Breeze icon; with outlineOnly its half-tone fills are left out, so the outline shapes
// stand apart from the filled ones the toolbar shows while Ctrl is held.
Glyph breeze(const QString &folder, const QString &name, int size, bool outlineOnly = false)
{
    // The callable captures by value and rereads and reparses the file on every call, so each
    // scale and colour opens it again.
    return [=](int scale, const QColor &color) {
        QFile file(iconFile(folder, name, size));
        if (!file.open(QIODevice::ReadOnly))
            throw std::runtime_error("cannot open the icon " + name.toStdString());
        QString text = QString::fromUtf8(file.readAll());
        if (outlineOnly)
            text.remove(QRegularExpression(QStringLiteral("<path[^>]*fill-opacity[^>]*/>")));
        QSvgRenderer svg(text.toUtf8());
        if (!svg.isValid())
            throw std::runtime_error("cannot read the icon " + name.toStdString());
        QImage image = blank(size, size, scale);
        {
            QPainter p(&image);
            // The SVG is stretched over the whole size x scale square, so at 2x the same design is
            // drawn twice as large.
            svg.render(&p, QRectF(0, 0, size * scale, size * scale));
        }
        recolour(image, color);
        return image;
    };
}

Glyph drawn(int size, std::function<void(QPainter &, const QColor &)> art)
{
    // Wraps art drawn on a size x size grid; begin() applies the scale, so art never sees it.
    return [=](int scale, const QColor &color) {
        QImage image = blank(size, size, scale);
        QPainter p;
        begin(p, image, scale);
        art(p, color);
        return image;
    };
}

QPen stroke(const QColor &color, qreal width = 1)
{
    return QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// The shapes the theme lacks, on Breeze's 22 grid with its 1-pixel outlines and half tones,
// kept on whole pixels so they stay sharp at 1x.
const auto counterArt = [](QPainter &p, const QColor &color) {
    // A numbered badge: a ring around the digit one.
    QPainterPath ring;
    // Both circles are in one path, and the default odd-even fill leaves only the band between
    // radius 7 and 8: a 1-pixel ring.
    ring.addEllipse(QPointF(11, 11), 8, 8);
    ring.addEllipse(QPointF(11, 11), 7, 7);
    QPainterPath one;
    // The digit is one closed polygon: a 2-wide stem from y 7 to 15 with a flag sloping down to
    // its left near the top.
    one.moveTo(10, 7);
    one.lineTo(12, 7);
    one.lineTo(12, 15);
    one.lineTo(10, 15);
    one.lineTo(10, 9.4);
    one.lineTo(8.4, 10.4);
    one.lineTo(8.4, 8.4);
    one.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawPath(ring);
    p.drawPath(one);
};

const auto blackoutArt = [](QPainter &p, const QColor &color) {
    QColor half = color;
    half.setAlphaF(0.5);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    // A page of text with one line blacked out.
    QPainterPath frame;
    // The frame minus its inner rectangle is a 1-pixel border; the half-tone lines above and below
    // stand for text, and the full 4-pixel bar is the blacked-out line.
    frame.addRect(QRectF(3, 4, 16, 14));
    QPainterPath inner;
    inner.addRect(QRectF(4, 5, 14, 12));
    p.drawPath(frame.subtracted(inner));
    p.fillRect(QRectF(6, 7, 7, 1), half);
    p.fillRect(QRectF(5, 9, 12, 4), color);
    p.fillRect(QRectF(6, 14, 9, 1), half);
};

// Filled counterparts of the outline rectangle and ellipse, used for the _command pictures.
const auto filledRectArt = [](QPainter &p, const QColor &color) {
    p.fillRect(QRectF(3, 3, 16, 16), color);
};

const auto filledEllipseArt = [](QPainter &p, const QColor &color) {
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawEllipse(QPointF(11, 11), 8, 6);
};

// A glyph centred on a canvas, at a whole-pixel offset so that its edges stay sharp.
QImage centred(const Glyph &glyph, int glyphSize, int width, int height, int scale,
               const QColor &color)
{
    // The offset is divided before it is multiplied, so it is a whole number of 1x pixels: a 22
    // glyph on 24 moves 1, and a 16 glyph on 25 x 20 moves 4 and 2, dropping the odd half pixel.
    QImage image = blank(width, height, scale);
    QPainter p(&image);
    p.drawImage(QPoint((width - glyphSize) / 2 * scale, (height - glyphSize) / 2 * scale),
                glyph(scale, color));
    return image;
}

// Shapes -----------------------------------------------------------------------------------

QPainterPath roundedRect(const QRectF &rect, qreal radius)
{
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

// A rounded panel with a triangular tail whose tip is at tip; the tail grows out of the
// panel's top or bottom edge.
QPainterPath bubble(const QRectF &body, qreal radius, const QPointF &tip, qreal halfWidth)
{
    // The tail's base reaches radius into the body, past the band of the rounded corners, so the
    // union has no notch. The tail grows from the top edge when the tip is above the body and from
    // the bottom otherwise. simplified() makes the union one outline, so the pen draws no seam
    // between panel and tail.
    const qreal base = tip.y() < body.top() ? body.top() + radius : body.bottom() - radius;
    QPainterPath tail;
    tail.moveTo(tip);
    tail.lineTo(tip.x() - halfWidth, tip.y() < body.top() ? body.top() : body.bottom());
    tail.lineTo(tip.x() - halfWidth, base);
    tail.lineTo(tip.x() + halfWidth, base);
    tail.lineTo(tip.x() + halfWidth, tip.y() < body.top() ? body.top() : body.bottom());
    tail.closeSubpath();
    return roundedRect(body, radius).united(tail).simplified();
}

QImage chevron(int width, int height, int scale, const QRectF &box, bool up, const QColor &color,
               qreal weight)
{
    QImage image = blank(width, height, scale);
    QPainter p;
    begin(p, image, scale);
    QPainterPath path;
    // Swapping top and bottom flips the V: down runs from the box's top corners to its bottom
    // centre, and up the other way round.
    const qreal top = up ? box.bottom() : box.top();
    const qreal bottom = up ? box.top() : box.bottom();
    path.moveTo(box.left(), top);
    path.lineTo(box.center().x(), bottom);
    path.lineTo(box.right(), top);
    p.setPen(stroke(color, weight));
    p.drawPath(path);
    return image;
}

// Toolbar pieces ---------------------------------------------------------------------------

QImage toolHoverBackground(int scale)
{
    // The hover and checked shapes are inset by 2 on every side of the 57 x 44 slot.
    QImage image = blank(57, 44, scale);
    QPainter p;
    begin(p, image, scale);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 26));
    p.drawRoundedRect(QRectF(2, 2, 53, 40), 4, 4);
    return image;
}

QImage toolCheckedBackground(int scale)
{
    QImage image = blank(57, 44, scale);
    QPainter p;
    begin(p, image, scale);
    const QPainterPath shape = roundedRect(QRectF(2, 2, 53, 40), 4);
    QLinearGradient fill(0, 2, 0, 42);
    QColor top = accent.lighter(108);
    top.setAlphaF(0.85);
    QColor bottom = accent.darker(106);
    bottom.setAlphaF(0.85);
    fill.setColorAt(0, top);
    fill.setColorAt(1, bottom);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawPath(shape);
    // A one-pixel highlight along the top edge, inside the shape.
    p.setClipPath(shape);
    p.fillRect(QRectF(2, 2, 53, 1), QColor(255, 255, 255, 70));
    return image;
}

QImage grip(int scale)
{
    // Ten dots, 2 across and 5 down, spanning y 6 to 24 of the 42-pixel height.
    QImage image = blank(14, 42, scale);
    QPainter p;
    begin(p, image, scale);
    p.setPen(Qt::NoPen);
    p.setBrush(glyphDisabled);
    // Dots in the upper part: the fold-out switch sits at the grip's bottom.
    for (int row = 0; row < 5; ++row)
        for (int column = 0; column < 2; ++column)
            p.drawEllipse(QRectF(4 + column * 4, 6 + row * 4, 2, 2));
    return image;
}

QImage separator(int scale)
{
    // Whole-pixel fills with no antialiasing keep the dark and light columns at exactly one pixel
    // each at 1x and two at 2x.
    QImage image = blank(2, 30, scale);
    QPainter p(&image);
    p.scale(scale, scale);
    p.fillRect(QRectF(0, 0, 1, 30), panelBorder);
    p.fillRect(QRectF(1, 0, 1, 30), trackDisabled);
    return image;
}

QImage colorLineDisabled(const QImage &strip, int scale)
{
    // Works in non-premultiplied ARGB32 so the original alpha can be written back unchanged
    // through qRgba.
    QImage image = strip.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = line[x];
            const int grey = qGray(c);
            // Greys squeezed into the toolbar's dark range, so the strip reads as off.
            const int value = 0x30 + grey * 0x30 / 255;
            line[x] = qRgba(value, value + 2, value + 4, qAlpha(c));
        }
    }
    // The strip is pixel data (its colours are sampled by column), so the large copy repeats
    // each pixel rather than smoothing between them.
    return image.scaled(image.size() * scale, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

// The colour marker: a white frame with a dark rim inside and out, so it shows on any colour.
QImage colorMarker(int scale)
{
    // The dark shape is 11 x 17 minus the slot from (4, 4) to (7, 13), and the white frame spans 1
    // to 10 across minus 3 to 8. That leaves one dark pixel outside the white and one inside it.
    QImage image = blank(11, 17, scale);
    QPainter p;
    begin(p, image, scale);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 160));
    p.drawPath(
        roundedRect(QRectF(0, 0, 11, 17), 3).subtracted(roundedRect(QRectF(4, 4, 3, 9), 0.5)));
    p.setBrush(Qt::white);
    p.drawPath(roundedRect(QRectF(1, 1, 9, 15), 2).subtracted(roundedRect(QRectF(3, 3, 5, 11), 1)));
    return image;
}

QImage checkBox(bool checked, int scale)
{
    QImage image = blank(14, 14, scale);
    QPainter p;
    begin(p, image, scale);
    if (checked) {
        p.setPen(QPen(accent.darker(125), 1));
        p.setBrush(accent);
    } else {
        p.setPen(QPen(QColor(0x8a, 0x90, 0x96), 1));
        p.setBrush(QColor(0x1f, 0x23, 0x26));
    }
    p.drawRoundedRect(QRectF(0.5, 0.5, 13, 13), 3, 3);
    if (checked) {
        QPainterPath tick;
        tick.moveTo(3.5, 7.5);
        tick.lineTo(6, 10);
        tick.lineTo(10.5, 4.5);
        p.setPen(stroke(Qt::white, 1.8));
        p.setBrush(Qt::NoBrush);
        p.drawPath(tick);
    }
    return image;
}

// The width slider's track: a wedge that widens to the right, like the line it sets.
QPainterPath wedge()
{
    // The half thickness grows from 1 at x 4 to 4 at x 101, and both ends are capped with half
    // circles, the right one reaching x 105, the canvas width. A sweep of -180 turns clockwise
    // from one side of each cap to the other.
    const qreal left = 4;
    const qreal right = 101;
    const qreal y = 10;
    const qreal thin = 1;
    const qreal thick = 4;
    QPainterPath path;
    path.moveTo(left, y - thin);
    path.lineTo(right, y - thick);
    path.arcTo(QRectF(right - thick, y - thick, 2 * thick, 2 * thick), 90, -180);
    path.lineTo(left, y + thin);
    path.arcTo(QRectF(left - thin, y - thin, 2 * thin, 2 * thin), 270, -180);
    path.closeSubpath();
    return path;
}

QImage sliderTrack(int value, int scale)
{
    QImage image = blank(105, 20, scale);
    QPainter p;
    begin(p, image, scale);
    p.setPen(Qt::NoPen);
    const QPainterPath track = wedge();
    // Zero or below is the disabled track: the whole wedge in the muted colour, with no accent
    // part.
    if (value <= 0) {
        p.setBrush(trackDisabled);
        p.drawPath(track);
        return image;
    }
    // The coloured part ends at (value - 2) x 4 + 9: value 1 gives 5, value 8 gives 33, and value
    // 25 gives 101, the centre of the right cap. The clamp keeps the result within the 105-wide
    // canvas.
    const qreal knob = std::clamp((value - 2) * 4 + 9, 0, 105);
    p.setBrush(trackIdle);
    p.drawPath(track);
    p.setClipRect(QRectF(0, 0, knob, 20));
    p.setBrush(accent);
    p.drawPath(track);
    return image;
}

QImage sliderKnob(const QColor &face, int scale)
{
    QImage image = blank(18, 18, scale);
    QPainter p;
    begin(p, image, scale);
    QPainterPath circle;
    circle.addEllipse(QPointF(9, 9), 7, 7);
    // The shadow is the 7-radius circle, 1 lower and blurred by 1, drawn under a face of radius
    // 6.5 whose 1-pixel rim ends at 7.
    dropShadow(p, image, scale, circle, 140, 1, 1);
    p.setPen(QPen(QColor(0, 0, 0, 110), 1));
    p.setBrush(face);
    p.drawEllipse(QPointF(9, 9), 6.5, 6.5);
    return image;
}

// The accept button's glyph: an arrow rising out of a tray, "send it on".
QImage acceptIcon(int scale, qreal weight)
{
    // The stroke weight is a parameter: 2 for the plain icon and 2.3 for the _enter one.
    QImage image = blank(34, 28, scale);
    QPainter p;
    begin(p, image, scale);
    QPainterPath tray;
    tray.moveTo(9, 15);
    tray.lineTo(9, 21);
    tray.lineTo(25, 21);
    tray.lineTo(25, 15);
    QPainterPath arrow;
    arrow.moveTo(17, 17);
    arrow.lineTo(17, 5);
    arrow.moveTo(12, 10);
    arrow.lineTo(17, 5);
    arrow.lineTo(22, 10);
    // A faint shadow keeps the white glyph legible on the light orange of the hover state.
    p.setPen(stroke(QColor(0, 0, 0, 60), weight));
    // The shadow copies sit one pixel lower and are drawn first, so the white strokes cover all
    // but their lower edge.
    p.drawPath(tray.translated(0, 1));
    p.drawPath(arrow.translated(0, 1));
    p.setPen(stroke(Qt::white, weight));
    p.drawPath(tray);
    p.drawPath(arrow);
    return image;
}

QImage acceptMenuArrow(bool up, int scale)
{
    return chevron(9, 6, scale, QRectF(1.5, 1.5, 6, 3), up, Qt::white, 1.5);
}

// The accept menu's background: a dark rounded panel with a tail pointing at the menu button.
QImage acceptMenu(bool opensUp, int scale)
{
    QImage image = blank(280, 280, scale);
    QPainter p;
    begin(p, image, scale);
    // When the menu opens upward, the tail hangs from the bottom, with its tip at y 279.5 below a
    // body ending at 269.5. Otherwise it rises from the top, with its tip at 0.5 above a body
    // starting at 10.5. Both tips sit at x 270, near the right edge.
    const QRectF body = opensUp ? QRectF(4.5, 2.5, 271, 267) : QRectF(4.5, 10.5, 271, 264);
    const QPointF tip = opensUp ? QPointF(270, 279.5) : QPointF(270, 0.5);
    const QPainterPath shape = bubble(body, 6, tip, 6);
    dropShadow(p, image, scale, shape, 120, 1.5, 2);
    p.setPen(QPen(panelBorder, 1));
    p.setBrush(panel);
    p.drawPath(shape);
    return image;
}

QImage tooltipBackground(qreal tipX, int scale)
{
    QImage image = blank(100, 60, scale);
    QPainter p;
    begin(p, image, scale);
    QColor fill(0x1f, 0x23, 0x26);
    fill.setAlphaF(0.96);
    p.setPen(QPen(QColor(0x11, 0x14, 0x16), 1));
    p.setBrush(fill);
    // The body fills the top 52 pixels and the tail drops to y 59.5; tipX puts the tail at 32 or
    // 65 across the 100-wide tooltip.
    p.drawPath(bubble(QRectF(0.5, 0.5, 99, 51), 5, QPointF(tipX, 59.5), 4.5));
    return image;
}

QImage zoomTrack(int scale)
{
    QImage image = blank(155, 15, scale);
    QPainter p;
    begin(p, image, scale);
    p.setPen(QPen(panelBorder, 1));
    p.setBrush(trackIdle);
    p.drawRoundedRect(QRectF(1.5, 5.5, 152, 4), 2, 2);
    return image;
}

QImage badge(const QColor &color, const QString &text, qreal pixelSize, int scale)
{
    QImage image = blank(19, 19, scale);
    QPainter p;
    begin(p, image, scale);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawEllipse(QRectF(0.5, 0.5, 18, 18));
    QFont font(QStringLiteral("Liberation Sans"));
    // The font size is set in device pixels and the transform is reset before drawing, so the text
    // is laid out at full resolution instead of being drawn small and scaled up. The letter
    // spacing is scaled the same way.
    font.setPixelSize(qRound(pixelSize * scale));
    font.setBold(true);
    font.setLetterSpacing(QFont::AbsoluteSpacing, -0.3 * scale);
    p.resetTransform();
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRectF(0, 0, 19 * scale, 19 * scale), Qt::AlignCenter, text);
    return image;
}

} // namespace

QVector<Picture> toolbarPictures(const QString &icons, const QImage &colorLine)
{
    QVector<Picture> pictures;
    // Every picture added through this is marked hiDpi, so it is written at both scales.
    const auto add = [&pictures](const QString &name, std::function<QImage(int)> draw) {
        pictures.append({name, std::move(draw), true});
    };

    const struct
    {
        const char *name;
        Glyph glyph;
    } tools[] = {
        {"move", breeze(icons, QStringLiteral("transform-move"), 22)},
        {"pen", breeze(icons, QStringLiteral("draw-freehand"), 22)},
        {"marker", breeze(icons, QStringLiteral("draw-highlight"), 22)},
        {"line", breeze(icons, QStringLiteral("draw-line"), 22)},
        {"arrow", breeze(icons, QStringLiteral("draw-arrow"), 22)},
        {"text", breeze(icons, QStringLiteral("draw-text"), 22)},
        {"circle", breeze(icons, QStringLiteral("draw-ellipse"), 22, true)},
        {"circle_command", drawn(22, filledEllipseArt)},
        {"rect", breeze(icons, QStringLiteral("draw-rectangle"), 22, true)},
        {"rect_command", drawn(22, filledRectArt)},
        {"counter", drawn(22, counterArt)},
        {"blur", breeze(icons, QStringLiteral("blurimage"), 22)},
        {"blackout", drawn(22, blackoutArt)},
    };
    const struct
    {
        const char *suffix;
        QColor color;
    } toolStates[] = {{"", glyphNormal}, {"_hover", glyphHover}, {"_checked", glyphChecked}};
    // 13 tools in 3 states give 39 pictures, named like tool_pen_hover.png; each lambda copies its
    // glyph and colour because the loop locals end with each iteration.
    for (const auto &tool : tools) {
        for (const auto &state : toolStates) {
            const Glyph glyph = tool.glyph;
            const QColor color = state.color;
            add(QStringLiteral("tool_%1%2.png").arg(tool.name, state.suffix),
                [glyph, color](int scale) { return centred(glyph, 22, 24, 24, scale, color); });
        }
    }

    add(QStringLiteral("tool_item_background.png"), toolHoverBackground);
    add(QStringLiteral("tool_background.png"), toolCheckedBackground);
    add(QStringLiteral("tool_grip.png"), grip);
    add(QStringLiteral("split.png"), separator);
    add(QStringLiteral("button_drop_panel.png"), [](int scale) {
        return chevron(17, 17, scale, QRectF(5, 7, 7, 3.5), false, glyphNormal, 1.5);
    });
    add(QStringLiteral("button_drop_panel_top.png"), [](int scale) {
        return chevron(17, 17, scale, QRectF(5, 6.5, 7, 3.5), true, glyphNormal, 1.5);
    });

    const struct
    {
        const char *name;
        const char *icon;
    } history[] = {{"undo_arrow", "edit-undo"}, {"redo_arrow", "edit-redo"}};
    const struct
    {
        const char *suffix;
        QColor color;
    } historyStates[] = {{"", glyphNormal}, {"_hover", glyphHover}, {"_disable", glyphDisabled}};
    // One glyph per button serves its three states, each centred as a 16 glyph on 25 x 20, giving
    // undo_arrow.png, undo_arrow_hover.png and undo_arrow_disable.png, and the same three for
    // redo.
    for (const auto &button : history) {
        const Glyph glyph = breeze(icons, QLatin1String(button.icon), 16);
        for (const auto &state : historyStates) {
            const QColor color = state.color;
            add(QStringLiteral("%1%2.png").arg(button.name, state.suffix),
                [glyph, color](int scale) { return centred(glyph, 16, 25, 20, scale, color); });
        }
    }

    // The strip is captured by value, so this draw function still works after toolbarPictures
    // returns.
    add(QStringLiteral("color_line_disable.png"),
        [colorLine](int scale) { return colorLineDisabled(colorLine, scale); });
    add(QStringLiteral("selected_color.png"), colorMarker);
    add(QStringLiteral("drop_checkbox.png"), [](int scale) { return checkBox(false, scale); });
    add(QStringLiteral("drop_checkbox_check.png"), [](int scale) { return checkBox(true, scale); });

    add(QStringLiteral("slider_background.png"), [](int scale) { return sliderTrack(0, scale); });
    // Widths 1 to 25 each get their own track image, besides the plain slider_background.png drawn
    // for 0.
    for (int value = 1; value <= 25; ++value)
        add(QStringLiteral("slider_background_%1.png").arg(value),
            [value](int scale) { return sliderTrack(value, scale); });
    add(QStringLiteral("slider_control.png"),
        [](int scale) { return sliderKnob(Qt::white, scale); });
    add(QStringLiteral("selected_color_disable.png"),
        [](int scale) { return sliderKnob(glyphDisabled, scale); });

    add(QStringLiteral("tool_accept_icon.png"), [](int scale) { return acceptIcon(scale, 2); });
    add(QStringLiteral("tool_accept_icon_enter.png"),
        [](int scale) { return acceptIcon(scale, 2.3); });
    add(QStringLiteral("tool_accept_menu_arrow_bottom.png"),
        [](int scale) { return acceptMenuArrow(false, scale); });
    add(QStringLiteral("tool_accept_menu_arrow_bottom_enter.png"),
        [](int scale) { return acceptMenuArrow(false, scale); });
    add(QStringLiteral("tool_accept_menu_arrow_top.png"),
        [](int scale) { return acceptMenuArrow(true, scale); });
    add(QStringLiteral("tool_accept_menu_arrow_top_enter.png"),
        [](int scale) { return acceptMenuArrow(true, scale); });
    add(QStringLiteral("accept_menu.png"), [](int scale) { return acceptMenu(false, scale); });
    add(QStringLiteral("accept_menu_top.png"), [](int scale) { return acceptMenu(true, scale); });

    add(QStringLiteral("menu_icon_vk.png"),
        [](int scale) { return badge(QColor(0x4a, 0x76, 0xa8), QStringLiteral("vk"), 9, scale); });
    add(QStringLiteral("menu_icon_od.png"),
        [](int scale) { return badge(QColor(0xee, 0x82, 0x08), QStringLiteral("ok"), 9, scale); });
    add(QStringLiteral("menu_icon_fb.png"),
        [](int scale) { return badge(QColor(0x18, 0x77, 0xf2), QStringLiteral("f"), 13, scale); });
    add(QStringLiteral("menu_icon_tw.png"),
        [](int scale) { return badge(QColor(0x1d, 0xa1, 0xf2), QStringLiteral("t"), 13, scale); });
    // The mail badge uses the Breeze glyph in the normal colour only, centred on the same 19 x 19
    // size as the lettered badges.
    const Glyph mail = breeze(icons, QStringLiteral("mail-message"), 16);
    add(QStringLiteral("menu_icon_mail.png"),
        [mail](int scale) { return centred(mail, 16, 19, 19, scale, glyphNormal); });

    add(QStringLiteral("toolTip_background_left_bottom.png"),
        [](int scale) { return tooltipBackground(32, scale); });
    add(QStringLiteral("toolTip_background_right_bottom.png"),
        [](int scale) { return tooltipBackground(65, scale); });
    add(QStringLiteral("zoom_slider.png"), zoomTrack);
    return pictures;
}

// Each page icon is the 32 Breeze design recoloured to ink, drawn at 32 x 32 times the scale with
// no centring.
QVector<Picture> settingsPictures(const QString &icons)
{
    // The settings window's page icons, in the theme's dark text colour for a light toolbar.
    const QColor ink(0x31, 0x36, 0x3b);
    const struct
    {
        const char *name;
        const char *icon;
    } pages[] = {{"mac_account.png", "user-identity"},
                 {"mac_settings.png", "configure"},
                 {"mac_hotkey.png", "configure-shortcuts"},
                 {"mac_permissions.png", "security-high"},
                 {"mac_feedback.png", "mail-message-new"}};
    QVector<Picture> pictures;
    for (const auto &page : pages) {
        const Glyph glyph = breeze(icons, QLatin1String(page.icon), 32);
        pictures.append({QLatin1String(page.name),
                         [glyph, ink](int scale) { return glyph(scale, ink); }, true});
    }
    return pictures;
}
