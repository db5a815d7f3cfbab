// Draws the pictures the scenes use, so the tree holds code rather than binary images.
// Usage: zelto-draw-images OUTPUT_FOLDER
//        zelto-draw-images --sheet FILE.png   (every picture at both scales, on dark and light)

#include "toolbarimages.h"

#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QVector>

#include <algorithm>
#include <cstdio>
#include <stdexcept>

namespace {

// Every picture starts from this transparent premultiplied canvas. The fill is needed because a
// new QImage holds uninitialised pixels that would otherwise end up in the PNG.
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
    // Draws the four arms, leaving the gap from 12 to 19 around the centre line at 15.5; the
    // half-pixel coordinate centres a 1-pixel pen on column and row 15. It is called twice: wide
    // and light first, then narrow and dark on top, so the 3-pixel light stroke leaves one light
    // pixel on each side of the dark line.
    const auto arms = [&p](const QColor &color, qreal width) {
        p.setPen(QPen(color, width, Qt::SolidLine, Qt::FlatCap));
        p.drawLine(QPointF(15.5, 1), QPointF(15.5, 12));
        p.drawLine(QPointF(15.5, 19), QPointF(15.5, 30));
        p.drawLine(QPointF(1, 15.5), QPointF(12, 15.5));
        p.drawLine(QPointF(19, 15.5), QPointF(30, 15.5));
    };
    arms(QColor(255, 255, 255, 220), 3);
    arms(QColor(20, 20, 20), 1);
    // The single dark pixel at (15, 15) marks the hotspot inside the gap.
    p.fillRect(QRectF(15, 15, 1, 1), QColor(20, 20, 20));
    return image;
}

// The frame around the 70 x 70 loupe, which sits 5 from the left and 6 from the top.
QImage magnifierFrame()
{
    // The canvas is 80 x 82 so that the shadow, offset 1 right and 2 down from the body, ends
    // exactly at its edges.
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
    // With a 1-pixel pen on half coordinates, this outline lands on columns 4 and 75 and rows 5
    // and 76, the pixels just outside the loupe.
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
    // The rounded rectangle is 40 tall, taller than the 29-pixel canvas, so its lower corners are
    // cut off later. Uniting it with the 10 x 10 square, which simplified() merges, squares off
    // the top-left corner.
    shape.addRoundedRect(QRectF(0, 0, 70, 40), 5, 5);
    shape.addRect(QRectF(0, 0, 10, 10));
    shape = shape.simplified();
    QLinearGradient gloss(0, 0, 0, 29);
    gloss.setColorAt(0.0, QColor(255, 255, 255, 70));
    gloss.setColorAt(0.45, QColor(255, 255, 255, 22));
    gloss.setColorAt(1.0, QColor(255, 255, 255, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(gloss);
    // Intersecting with the canvas-sized rectangle keeps only the top 29 pixels of the shape,
    // which the gradient covers from strong to clear.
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
    // The 12-pixel corner radius fits inside the 30-pixel borders.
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
    // Each pair of neighbouring stops is interpolated over both end columns inclusive. A shared
    // column gets the same value from both segments, since t is 1 at the end of one and 0 at the
    // start of the next. For example, between columns 9 and 14, column 11 has t = 0.4, so red
    // becomes 0xb8 + 2 x 0.4 rounded, which is 0xb9, and green becomes 5 x 0.4 = 2.
    for (size_t i = 0; i + 1 < sizeof(stops) / sizeof(stops[0]); ++i) {
        const auto &a = stops[i];
        const auto &b = stops[i + 1];
        for (int x = a.column; x <= b.column; ++x) {
            const double t = double(x - a.column) / (b.column - a.column);
            const auto mix = [t](int from, int to) { return int(from + (to - from) * t + 0.5); };
            row[x] = qRgb(mix(a.r, b.r), mix(a.g, b.g), mix(a.b, b.b));
        }
    }
    // After the last stop at 329 the strip ends with two dark reds. Columns 332 to 337 keep the
    // black the row started with, and column 338 takes the frame colour of rows 2 and 8.
    row[330] = qRgb(0xac, 0, 0);
    row[331] = qRgb(0x3c, 0, 0);
    row[338] = qRgb(0x20, 0x22, 0x24);
    row[339] = qRgb(0x29, 0x2b, 0x2d);
    // Rows 3 to 7 all repeat the pinned row, rows 2 and 8 frame it in dark grey, and rows 0, 1, 9
    // and 10 stay transparent.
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

QVector<Picture> allPictures()
{
    // The strip is drawn once and passed on, so the disabled strip in the toolbar set is derived
    // from exactly these pixels.
    const QImage strip = colorLine();
    // The older pictures exist at one scale only.
    const auto single = [](QImage image) { return [image](int) { return image; }; };
    QVector<Picture> pictures = {
        {QStringLiteral("cross_cursor.png"), single(crossCursor()), false},
        {QStringLiteral("magnifier_background.png"), single(magnifierFrame()), false},
        {QStringLiteral("magnifier_hotspot.png"), single(magnifierHotspot()), false},
        {QStringLiteral("close_window_background.png"), single(closeWindowBackground()), false},
        {QStringLiteral("close_window_checkbox_uncheck.png"), single(checkBox(false)), false},
        {QStringLiteral("close_window_checkbox_check.png"), single(checkBox(true)), false},
        {QStringLiteral("color_line_big.png"), single(strip), false},
        {QStringLiteral("center_key_pos.png"), single(centerKey()), false},
    };
    pictures += toolbarPictures(QStringLiteral(ZELTO_BREEZE_ICONS), strip);
    pictures += settingsPictures(QStringLiteral(ZELTO_BREEZE_ICONS));
    return pictures;
}

QString hiDpiName(const QString &name)
{
    return name.left(name.size() - 4) + QStringLiteral("@2x.png");
}

// Writes each picture at scale 1, and also at scale 2 under its @2x name when hiDpi is set. It
// returns 1 at the first save that fails, leaving the pictures before it written. Draw functions
// may throw, which main turns into exit code 1.
int writeAll(const QString &out)
{
    QDir().mkpath(out);
    for (const Picture &picture : allPictures()) {
        for (int scale = 1; scale <= (picture.hiDpi ? 2 : 1); ++scale) {
            const QString name = scale == 1 ? picture.name : hiDpiName(picture.name);
            const QImage image = picture.draw(scale);
            if (!image.save(out + QLatin1Char('/') + name)) {
                std::fprintf(stderr, "cannot write %s\n", qPrintable(name));
                return 1;
            }
        }
    }
    return 0;
}

// The toolbar put together roughly as the scene does, to judge the pictures side by side.
QImage mockToolbar(const QVector<Picture> &pictures, int scale)
{
    // Looks a picture up by name with a linear search and draws it at the mock's scale; an unknown
    // name gives a null QImage rather than an error.
    const auto picture = [&](const QString &name) {
        for (const Picture &each : pictures)
            if (each.name == name)
                return each.draw(scale);
        return QImage();
    };
    QImage image(900 * scale, 160 * scale, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(0x80, 0x80, 0x80));
    QPainter p(&image);
    const auto put = [&](qreal x, qreal y, const QString &name) {
        p.drawImage(QPointF(x * scale, y * scale), picture(name));
    };
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(QRect(0, 0, 840 * scale, 100 * scale), QColor(0x1b, 0x1e, 0x20));
    p.fillRect(QRect(scale, scale, 838 * scale, 98 * scale), QColor(0x2a, 0x2e, 0x32));
    put(2, 1, QStringLiteral("tool_grip.png"));
    put(0, 26, QStringLiteral("button_drop_panel.png"));
    const char *tools[] = {"move",   "pen",  "marker",  "line", "arrow",   "text",
                           "circle", "rect", "counter", "blur", "blackout"};
    // Each tool slot is 57 wide and is followed by a 2-wide separator, so x advances 59 per tool,
    // and the glyph sits 16 in from the slot's left. The second tool is shown checked and the
    // fourth hovered.
    qreal x = 16;
    int index = 0;
    for (const char *tool : tools) {
        const QString name = QLatin1String(tool);
        QString suffix;
        if (index == 1) {
            put(x, 0, QStringLiteral("tool_background.png"));
            suffix = QStringLiteral("_checked");
        } else if (index == 3) {
            put(x, 0, QStringLiteral("tool_item_background.png"));
            suffix = QStringLiteral("_hover");
        }
        put(x + 16, 10, QStringLiteral("tool_%1%2.png").arg(name, suffix));
        x += 57;
        put(x, 7, QStringLiteral("split.png"));
        x += 2;
        ++index;
    }
    // Accept button with its gradient.
    QLinearGradient blue(0, 0, 0, 57 * scale);
    blue.setColorAt(0, QColor(0x60, 0xcd, 0xf9));
    blue.setColorAt(0.5, QColor(0x39, 0xa5, 0xd0));
    blue.setColorAt(1, QColor(0x18, 0x84, 0xae));
    p.fillRect(QRectF(x * scale, 0, 61 * scale, 44 * scale), blue);
    put(x + 13, 8, QStringLiteral("tool_accept_icon.png"));
    QLinearGradient orange(0, 0, 0, 57 * scale);
    orange.setColorAt(0, QColor(0xfe, 0xcd, 0x37));
    orange.setColorAt(0.5, QColor(0xec, 0xab, 0x1b));
    orange.setColorAt(1, QColor(0xdc, 0x8d, 0x02));
    p.fillRect(QRectF((x + 62) * scale, 0, 19 * scale, 44 * scale), orange);
    put(x + 67, 19, QStringLiteral("tool_accept_menu_arrow_bottom_enter.png"));
    // The fold-out panel row.
    put(16, 55, QStringLiteral("undo_arrow.png"));
    put(46, 55, QStringLiteral("redo_arrow_disable.png"));
    put(90, 60, QStringLiteral("color_line_big.png"));
    put(90 + 120, 57, QStringLiteral("selected_color.png"));
    put(450, 55, QStringLiteral("slider_background_8.png"));
    // For width 8 the knob goes at 450 + (8 - 2) x 4 = 474. With the knob image's centre 9 further
    // on, that is 483, the same 33 past 450 at which sliderTrack ends the coloured part of
    // slider_background_8.
    put(450 + (8 - 2) * 4, 56, QStringLiteral("slider_control.png"));
    put(580, 58, QStringLiteral("drop_checkbox_check.png"));
    put(600, 58, QStringLiteral("drop_checkbox.png"));
    put(90, 80, QStringLiteral("color_line_disable.png"));
    put(450, 75, QStringLiteral("slider_background.png"));
    put(450, 76, QStringLiteral("selected_color_disable.png"));
    put(640, 55, QStringLiteral("undo_arrow_hover.png"));
    put(680, 55, QStringLiteral("tool_rect_command.png"));
    put(710, 55, QStringLiteral("tool_circle_command_checked.png"));
    put(740, 55, QStringLiteral("button_drop_panel_top.png"));
    const char *badges[] = {"vk", "od", "fb", "tw", "mail"};
    for (int i = 0; i < 5; ++i)
        put(640 + i * 24, 78, QStringLiteral("menu_icon_%1.png").arg(QLatin1String(badges[i])));
    put(10, 104, QStringLiteral("toolTip_background_left_bottom.png"));
    put(120, 104, QStringLiteral("toolTip_background_right_bottom.png"));
    put(240, 110, QStringLiteral("zoom_slider.png"));
    return image;
}

// Lays every picture out on one sheet to check them by eye: for each, its name, then the
// picture at 1x and 2x on the toolbar's colour and again on white.
int writeSheet(const QString &file)
{
    const QVector<Picture> pictures = allPictures();
    const int sheetWidth = 1600;
    const int pad = 6;
    const int label = 14;
    struct Cell
    {
        QRect rect;
        const Picture *picture;
        QImage one, two;
    };
    QVector<Cell> cells;
    int x = pad, y = pad, rowHeight = 0;
    for (const Picture &picture : pictures) {
        // cell.picture points into pictures, which lives unchanged until the function returns.
        // Pictures without hiDpi get a null 2x image and show only at 1x.
        Cell cell{{}, &picture, picture.draw(1), picture.hiDpi ? picture.draw(2) : QImage()};
        const QSize one = cell.one.size();
        // A cell is three 1x widths wide, with a minimum of 120, leaving room for the 1x and 2x
        // pictures side by side. Each of its two bands is twice the 1x height plus padding, so the
        // 2x picture fits. A 24 x 24 icon thus gets a 120 x 134 cell.
        const int width = std::max(one.width() * 3 + 3 * pad, 120);
        const int height = label + 2 * (one.height() * 2 + 2 * pad);
        // A cell that would pass the sheet's 1600-pixel width starts a new row, placed below the
        // tallest cell of the current one.
        if (x + width > sheetWidth) {
            x = pad;
            y += rowHeight + pad;
            rowHeight = 0;
        }
        cell.rect = QRect(x, y, width, height);
        cells.append(cell);
        x += width + pad;
        rowHeight = std::max(rowHeight, height);
    }
    QImage sheet(sheetWidth, y + rowHeight + pad, QImage::Format_ARGB32_Premultiplied);
    sheet.fill(QColor(0x80, 0x80, 0x80));
    QPainter p(&sheet);
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(10);
    p.setFont(font);
    for (const Cell &cell : cells) {
        const QRect r = cell.rect;
        p.setPen(Qt::black);
        p.drawText(QRect(r.x(), r.y(), r.width(), label), Qt::AlignLeft | Qt::AlignVCenter,
                   cell.picture->name);
        const int band = cell.one.height() * 2 + 2 * pad;
        const QColor backs[] = {QColor(0x2a, 0x2e, 0x32), Qt::white};
        for (int i = 0; i < 2; ++i) {
            const QRect back(r.x(), r.y() + label + i * band, r.width(), band);
            p.fillRect(back, backs[i]);
            p.drawImage(back.x() + pad, back.y() + pad, cell.one);
            if (!cell.two.isNull())
                p.drawImage(back.x() + 2 * pad + cell.one.width(), back.y() + pad, cell.two);
        }
    }
    p.end();
    const QString stem = file.left(file.size() - 4);
    return sheet.save(file) && mockToolbar(pictures, 1).save(stem + QStringLiteral("-bar.png")) &&
                   mockToolbar(pictures, 2).save(stem + QStringLiteral("-bar@2x.png"))
               ? 0
               : 1;
}

} // namespace

// Takes either --sheet FILE or a single output folder; any other arguments print the usage and
// return 2. Exceptions from drawing, such as a missing Breeze icon, end with exit code 1.
int main(int argc, char *argv[])
{
    // Text is drawn with the system's fonts, which needs a GUI application but no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments().mid(1);
    try {
        if (args.size() == 2 && args[0] == QLatin1String("--sheet"))
            return writeSheet(args[1]);
        if (args.size() == 1)
            return writeAll(args[0]);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "zelto-draw-images: %s\n", e.what());
        return 1;
    }
    std::fputs("usage: zelto-draw-images OUTPUT_FOLDER | --sheet FILE.png\n", stderr);
    return 2;
}
