/*
 * Tests editor pieces without a window: undo commands on a bare RectItem, item geometry and
 * painted pixels, rendering from a high-density grab, the colour strip, tool properties, the blur,
 * region subtraction and the blackout veil. Most tests are table driven, with a *_data slot
 * filling rows that the matching slot reads through QFETCH. The Make and Probe aliases are
 * registered as metatypes so lambdas can sit in table columns. commandsUndoAndRedo builds a
 * command with Make, runs it through a QUndoStack, and reads the item back through Probe as text.
 * blurMatchesAPlainReference checks BlurItem::blurImage against a direct byte-by-byte blur written
 * inside the test.
 */
#include "common/zeltoresources.h"
#include "editor/blackoutarea.h"
#include "editor/colorpalette.h"
#include "editor/commands/addcommand.h"
#include "editor/commands/colorchange.h"
#include "editor/commands/deletecommand.h"
#include "editor/commands/linewidthchange.h"
#include "editor/commands/movecommand.h"
#include "editor/commands/rectchange.h"
#include "editor/items/bluritem.h"
#include "editor/items/counteritem.h"
#include "editor/items/ellipseitem.h"
#include "editor/items/rectitem.h"
#include "editor/modules/blackoutmodule.h"
#include "editor/modules/blurmodule.h"
#include "editor/modules/rectmodule.h"
#include "editor/modules/textmodule.h"
#include "editor/zpainterarea.h"
#include "editor/zregion.h"

#include <QImage>
#include <QPainter>
#include <QUndoStack>
#include <QtTest>

#include <functional>
#include <memory>

// The editor's pieces on their own, without a window: each undo command on a bare item
// (push, compare, undo, compare, redo, compare), the items' geometry and pixels, the palette
// and what each tool knows about itself.
class TestEditorCommands : public QObject
{
    Q_OBJECT

private slots:
    void regionSubtraction();
    void veilDarkness_data();
    void veilDarkness();
    void blurStrength_data();
    void blurStrength();
    void blurByHand();
    void blurMatchesAPlainReference();
    // Qt Test runs initTestCase before any other slot, whatever its place in this list.
    void initTestCase();
    void commandsUndoAndRedo_data();
    void commandsUndoAndRedo();
    void rectGeometryHoldsStrokeAndHandles_data();
    void rectGeometryHoldsStrokeAndHandles();
    void rectPaintsItsOutline();
    void renderRectAtPixelRatio_data();
    void renderRectAtPixelRatio();
    void palette_data();
    void palette();
    void toolKnowledge_data();
    void toolKnowledge();
};

namespace {

// What a command changes, read back from the item as text so that one table covers all.
using Probe = std::function<QString(RectItem *)>;
using Make = std::function<QUndoCommand *(RectItem *)>;

// Renders a rectangle as "x,y wxh"; for example, QRectF(10, 20, 40, 30) gives "10,20 40x30". The
// same text serves as probe output and as a failure message.
QString rectText(const QRectF &r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

} // namespace

// Registration lets addColumn and QFETCH carry the std::function types.
Q_DECLARE_METATYPE(Probe)
Q_DECLARE_METATYPE(Make)

void TestEditorCommands::initTestCase()
{
    initZeltoResources();
}

void TestEditorCommands::commandsUndoAndRedo_data()
{
    QTest::addColumn<Make>("make");
    QTest::addColumn<Probe>("probe");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    QTest::addColumn<QString>("undone");

    const Probe visible = [](RectItem *item) { return item->isVisible() ? "shown" : "hidden"; };
    const Probe position = [](RectItem *item) { return rectText(item->rect()); };
    const Probe colour = [](RectItem *item) {
        return item->color().name() + QLatin1Char('@') + QString::number(item->colorX());
    };
    const Probe width = [](RectItem *item) { return QString::number(item->lineWidth()); };

    QTest::newRow("add shows, undo hides")
        << Make([](RectItem *item) { return new AddCommand(item); }) << visible << "shown"
        << "shown"
        << "hidden";
    QTest::newRow("delete hides, undo shows")
        << Make([](RectItem *item) { return new DeleteCommand(item); }) << visible << "shown"
        << "hidden"
        << "shown";
    // The command takes the new position, then the old one. position() is the outer box corner,
    // not the shape's, yet the (30, -5) offset still shows in rect() as 10,20 becoming 40,15.
    QTest::newRow("move by the box's corner") << Make([](RectItem *item) {
        return new MoveCommand(item, item->position() + QPointF(30, -5), item->position());
    }) << position << "10,20 40x30"
                                              << "40,15 40x30"
                                              << "10,20 40x30";
    // New rectangle first, old one second, the same order as the other commands.
    QTest::newRow("rect change") << Make([](RectItem *item) {
        return new RectChange(item, QRectF(0, 0, 100, 50), item->rect());
    }) << position << "10,20 40x30"
                                 << "0,0 100x50"
                                 << "10,20 40x30";
    // 216 is the new strip position and the old one is passed second; the probe expects both
    // color() and colorX() to follow it.
    QTest::newRow("colour change by strip position")
        << Make([](RectItem *item) { return new ColorChange(item, 216, item->colorX()); }) << colour
        << ColorPalette::colorAt(7).name() + "@7" << ColorPalette::colorAt(216).name() + "@216"
        << ColorPalette::colorAt(7).name() + "@7";
    QTest::newRow("line width change")
        << Make([](RectItem *item) { return new LineWidthChange(item, 9, item->lineWidth()); })
        << width << "2"
        << "9"
        << "2";
}

void TestEditorCommands::commandsUndoAndRedo()
{
    QFETCH(Make, make);
    QFETCH(Probe, probe);
    QFETCH(QString, before);
    QFETCH(QString, after);
    QFETCH(QString, undone);

    RectItem item;
    // Position and colour are set together and agree, so the colour row's "before" text holds.
    item.setColorX(7);
    item.setColor(ColorPalette::colorAt(7));
    item.applyRect(QRectF(10, 20, 40, 30));
    QCOMPARE(probe(&item), before);

    QUndoStack stack;
    stack.push(make(&item)); // push runs redo
    QCOMPARE(probe(&item), after);
    stack.undo();
    QCOMPARE(probe(&item), undone);
    // Redoing after an undo must restore the same state the first push produced.
    stack.redo();
    QCOMPARE(probe(&item), after);
}

void TestEditorCommands::rectGeometryHoldsStrokeAndHandles_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<QRectF>("shape");
    QTest::addColumn<QRectF>("box");
    // The box is the shape grown by half the stroke and the 5-pixel handle margin.
    QTest::newRow("thin") << 2 << QRectF(100, 50, 40, 20) << QRectF(94, 44, 52, 32);
    QTest::newRow("thick") << 10 << QRectF(100, 50, 40, 20) << QRectF(90, 40, 60, 40);
    // A negative width and height describe the same 100,50 40x20 shape, so the box matches the
    // thin row.
    QTest::newRow("drawn up-left is normalised")
        << 2 << QRectF(140, 70, -40, -20) << QRectF(94, 44, 52, 32);
}

void TestEditorCommands::rectGeometryHoldsStrokeAndHandles()
{
    QFETCH(int, width);
    QFETCH(QRectF, shape);
    QFETCH(QRectF, box);
    RectItem item;
    item.setLineWidth(width);
    item.applyRect(shape);
    QCOMPARE(QRectF(item.position(), item.size()), box);
    // Nine handles: corners, edge middles and the centre, all inside the box.
    const QVector<QPointF> keys = item.keyPositions();
    QCOMPARE(keys.size(), 9);
    for (const QPointF &key : keys)
        QVERIFY2(QRectF(QPointF(), item.size()).contains(key), qPrintable(rectText(box)));
    // The centre handle is last, at integer half sizes; for the thin box, that is 52/2 = 26 and
    // 32/2 = 16.
    QCOMPARE(keys.at(8), QPointF(int(box.width() / 2), int(box.height() / 2)));
}

void TestEditorCommands::rectPaintsItsOutline()
{
    // Both kinds go through RectItem's interface; each unique_ptr frees its item at the end of its
    // own pass.
    for (auto *item : std::initializer_list<RectItem *>{new RectItem, new EllipseItem}) {
        std::unique_ptr<RectItem> owner(item);
        item->setColor(Qt::red);
        item->setLineWidth(2);
        item->applyRect(QRectF(0, 0, 60, 40));
        QImage image(item->size().toSize(), QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        item->paint(&painter);
        painter.end();
        // Half the 2-pixel stroke plus the 5-pixel margin is 6, so (inset, inset) is the shape's
        // top-left corner. inset + 30 and inset + 20 are the middles of the 60 x 40 shape.
        const int inset = 2 / 2 + 5;
        const QString kind = item->name();
        // The stroke runs through the middle of the top edge; inside stays clear.
        QCOMPARE(QColor(image.pixel(inset + 30, inset)).name(), QStringLiteral("#ff0000"));
        QCOMPARE(qAlpha(image.pixel(inset + 30, inset + 20)), 0);
        // A rectangle reaches its corner, an ellipse does not.
        QCOMPARE(qAlpha(image.pixel(inset, inset)) > 0, kind == QLatin1String("Rect"));
    }
}

void TestEditorCommands::renderRectAtPixelRatio_data()
{
    QTest::addColumn<qreal>("ratio");
    QTest::newRow("1") << 1.0;
    QTest::newRow("1.5") << 1.5;
    QTest::newRow("2") << 2.0;
}

void TestEditorCommands::renderRectAtPixelRatio()
{
    QFETCH(qreal, ratio);
    // A 400 x 300 area over a grab of the screen's real pixels, as the grab arrives: blocks
    // of one colour each, 100 x 100 logical pixels.
    const QSize logical(400, 300);
    // Sized in device pixels; at ratio 1.5, the 400 x 300 area becomes 600 x 450.
    QImage grab((QSizeF(logical) * ratio).toSize(), QImage::Format_RGB32);
    const QList<QColor> colours = {Qt::red, Qt::green, Qt::blue, Qt::yellow};
    {
        QPainter painter(&grab);
        // Painting in logical units keeps the blocks at 100 logical pixels whatever the ratio.
        painter.scale(ratio, ratio);
        // Twelve blocks in three rows of four. The colours cycle per column, so block 5, the
        // second of the second row, is green.
        for (int i = 0; i < 12; ++i)
            painter.fillRect(QRect((i % 4) * 100, (i / 4) * 100, 100, 100), colours.at(i % 4));
    }
    grab.setDevicePixelRatio(ratio);
    ZPainterArea area;
    area.setSize(logical);
    area.setBackground(grab);

    // The second block of the second row, inside its borders: one colour, logical size.
    const QRect selection(110, 110, 80, 80);
    const QImage cut = area.renderRect(selection, 50000.0, true, false);
    QCOMPARE(cut.size(), selection.size());
    // The cut is expected at logical size with ratio 1, even when the grab is denser; it is then
    // sampled every seventh pixel.
    QCOMPARE(cut.devicePixelRatio(), 1.0);
    for (int y = 0; y < cut.height(); y += 7)
        for (int x = 0; x < cut.width(); x += 7)
            QCOMPARE(QColor(cut.pixel(x, y)), QColor(Qt::green));
}

void TestEditorCommands::palette_data()
{
    QTest::addColumn<int>("x");
    QTest::addColumn<QString>("colour");
    QTest::newRow("white at -2") << -2 << "#ffffff";
    QTest::newRow("red at 7") << 7 << "#ba0500";
    // These rows expect positions below -7 to give the colour at -7, and positions above 332 the
    // colour at 332.
    QTest::newRow("left of the strip clamps") << -500 << ColorPalette::colorAt(-7).name();
    QTest::newRow("right of the strip clamps") << 5000 << ColorPalette::colorAt(332).name();
}

void TestEditorCommands::palette()
{
    QFETCH(int, x);
    QFETCH(QString, colour);
    // Checking validity first keeps two invalid colours from passing by having equal names.
    QVERIFY(ColorPalette::colorAt(x).isValid());
    QCOMPARE(ColorPalette::colorAt(x).name(), colour);
}

void TestEditorCommands::toolKnowledge_data()
{
    QTest::addColumn<QString>("tool");
    QTest::addColumn<QString>("widthKey");
    QTest::addColumn<bool>("ibeam");
    QTest::addColumn<bool>("veil");
    QTest::newRow("Rect") << "Rect"
                          << "widthColorLine" << false << false;
    QTest::newRow("Text") << "Text"
                          << "widthTextLine" << true << false;
    QTest::newRow("Blur") << "Blur"
                          << "widthBlureLine" << false << false;
    QTest::newRow("Blackout") << "Blackout"
                              << "widthBlackoutLine" << false << true;
}

void TestEditorCommands::toolKnowledge()
{
    QFETCH(QString, tool);
    QFETCH(QString, widthKey);
    QFETCH(bool, ibeam);
    QFETCH(bool, veil);
    std::unique_ptr<GraphModule> module;
    // Any tool name not matched here falls through to BlackoutModule.
    if (tool == QLatin1String("Rect"))
        module = std::make_unique<RectModule>();
    else if (tool == QLatin1String("Text"))
        module = std::make_unique<TextModule>();
    else if (tool == QLatin1String("Blur"))
        module = std::make_unique<BlurModule>();
    else
        module = std::make_unique<BlackoutModule>();
    QCOMPARE(module->name(), tool);
    QCOMPARE(module->widthSettingKey(), widthKey);
    // Only the Text tool is expected to show the I-beam cursor.
    QCOMPARE(module->cursor().shape() == Qt::IBeamCursor, ibeam);
    QCOMPARE(module->shapesVeil(), veil);
}

void TestEditorCommands::blurStrength_data()
{
    QTest::addColumn<int>("radius");
    QTest::addColumn<int>("alpha");
    // Alpha is in sixteenths: 16 for radius 0 or below, falling as the radius grows, and 1 from
    // radius 18 up.
    QTest::newRow("none") << 0 << 16;
    QTest::newRow("negative") << -3 << 16;
    QTest::newRow("1") << 1 << 14;
    QTest::newRow("3") << 3 << 8;
    QTest::newRow("7") << 7 << 4;
    QTest::newRow("12") << 12 << 2;
    QTest::newRow("17") << 17 << 2;
    QTest::newRow("18") << 18 << 1;
    QTest::newRow("100") << 100 << 1;
}

void TestEditorCommands::blurStrength()
{
    QFETCH(int, radius);
    QFETCH(int, alpha);
    QCOMPARE(BlurItem::alphaForRadius(radius), alpha);
    // Whatever the strength, an even image stays as it is, and radius 0 changes nothing.
    QImage even(9, 7, QImage::Format_ARGB32);
    even.fill(qRgba(10, 200, 77, 255));
    const QImage before = even;
    BlurItem::blurImage(even, radius);
    QCOMPARE(even, before);
    QImage pattern(5, 5, QImage::Format_ARGB32);
    for (int i = 0; i < 25; ++i)
        pattern.setPixel(i % 5, i / 5, qRgba(i * 10, 255 - i * 10, i * 3, 255));
    const QImage original = pattern;
    BlurItem::blurImage(pattern, radius);
    // The pattern changes exactly when alpha is below 16; at 16, each byte is replaced by itself.
    QCOMPARE(pattern == original, alpha == 16);
}

void TestEditorCommands::blurByHand()
{
    // One row, strength 3 (alpha 8), worked out on paper for every byte:
    // left to right 0, 160, 0 -> 0, 80, 40; right to left -> 30, 60, 40.
    QImage row(3, 1, QImage::Format_ARGB32);
    row.setPixel(0, 0, 0x00000000);
    row.setPixel(1, 0, 0xa0a0a0a0);
    row.setPixel(2, 0, 0x00000000);
    BlurItem::blurImage(row, 3);
    // On a one-row image, each vertical run has a single byte and changes nothing. Each horizontal
    // step at alpha 8 moves halfway; for example, 1280 + (0 - 1280) * 8 / 16 = 640, which is 40.
    // The results 30, 60 and 40 are 0x1e, 0x3c and 0x28 in all four bytes.
    QCOMPARE(row.pixel(0, 0), 0x1e1e1e1eu);
    QCOMPARE(row.pixel(1, 0), 0x3c3c3c3cu);
    QCOMPARE(row.pixel(2, 0), 0x28282828u);
}

void TestEditorCommands::blurMatchesAPlainReference()
{
    // The blur written the plain way, one byte run at a time, to hold the fast one to the
    // same bytes on a picture with detail in every channel.
    const auto reference = [](QImage image, int alpha) {
        // Walks count bytes of channel c from (x, y) in steps of (dx, dy). The running value is
        // kept in sixteenths and is seeded from the first byte, which stays unchanged.
        const auto run = [alpha](QImage &im, int x, int y, int dx, int dy, int count, int c) {
            // ARGB32 pixels take four bytes, and c picks one of them in memory order; every
            // channel is treated the same, so which byte is which colour never matters here.
            auto byteAt = [&im, c](int px, int py) { return im.scanLine(py) + px * 4 + c; };
            int value = *byteAt(x, y) * 16;
            for (int i = 1; i < count; ++i) {
                x += dx;
                y += dy;
                uchar *byte = byteAt(x, y);
                // C++ integer division truncates toward zero for negative differences, and the
                // fast blur must match that rounding byte for byte.
                value += ((*byte * 16 - value) * alpha) / 16;
                *byte = uchar(value >> 4);
            }
        };
        const int w = image.width();
        const int h = image.height();
        // For each channel: down every column, right along every row, up every column, then left
        // along every row.
        for (int c = 0; c < 4; ++c) {
            for (int x = 0; x < w; ++x)
                run(image, x, 0, 0, 1, h, c);
            for (int y = 0; y < h; ++y)
                run(image, 0, y, 1, 0, w, c);
            for (int x = 0; x < w; ++x)
                run(image, x, h - 1, 0, -1, h, c);
            for (int y = 0; y < h; ++y)
                run(image, w - 1, y, -1, 0, w, c);
        }
        // The image is taken by value, and the non-const scanLine detaches it, so picture itself
        // is left unchanged.
        return image;
    };

    QImage picture(13, 9, QImage::Format_ARGB32);
    quint32 seed = 12345;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            // A linear congruential step from a fixed seed gives the same detailed pixels, alpha
            // included, on every run.
            seed = seed * 1664525u + 1013904223u;
            picture.setPixel(x, y, seed);
        }
    }
    for (int radius : {1, 4, 9, 17, 30}) {
        QImage fast = picture;
        BlurItem::blurImage(fast, radius);
        const QImage expected = reference(picture, BlurItem::alphaForRadius(radius));
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                QVERIFY2(
                    fast.pixel(x, y) == expected.pixel(x, y),
                    qPrintable(QStringLiteral("radius %1 at %2,%3").arg(radius).arg(x).arg(y)));
    }
}

void TestEditorCommands::regionSubtraction()
{
    // A hole in the middle: four pieces around it, in pinwheel order.
    const ZRegion square(QRectF(0, 0, 10, 10));
    // Each piece takes one side of the hole plus one corner: top-left 7x3, left 3x7, bottom 7x3
    // and right 3x7.
    QCOMPARE(square.xored(QRectF(3, 3, 4, 4)).rects(),
             (QList<QRectF>{{0, 0, 7, 3}, {0, 3, 3, 7}, {3, 7, 7, 3}, {7, 0, 3, 7}}));
    // Touching is not cutting; covering everything leaves nothing.
    QCOMPARE(square.xored(QRectF(10, 0, 5, 5)).rects(), (QList<QRectF>{{0, 0, 10, 10}}));
    QVERIFY(square.xored(QRectF(-1, -1, 12, 12)).rects().isEmpty());

    // Overlapping holes, one at an edge: every cell outside them is covered exactly once.
    const QList<QRectF> holes = {{2, 2, 5, 4}, {5, 4, 4, 5}, {0, 8, 3, 2}};
    ZRegion region(QRectF(0, 0, 10, 10));
    for (const QRectF &hole : holes)
        region = region.xored(hole);
    for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 10; ++x) {
            // Testing cell centres at half-integers keeps every point off the rectangles' shared
            // edges.
            const QPointF cell(x + 0.5, y + 0.5);
            int covered = 0;
            for (const QRectF &rect : region.rects())
                covered += rect.contains(cell);
            bool inHole = false;
            for (const QRectF &hole : holes)
                inHole = inHole || hole.contains(cell);
            QVERIFY2(covered == (inHole ? 0 : 1),
                     qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
        }
    }
}

void TestEditorCommands::veilDarkness_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("alpha");
    // The rows fit 30 plus 7.5 per unit of width above 2, truncated; for example, width 9 gives
    // 82.5, read as 82.
    QTest::newRow("thinnest") << 2 << 30;
    QTest::newRow("default") << 9 << 82;
    QTest::newRow("thickest") << 26 << 210;
}

void TestEditorCommands::veilDarkness()
{
    QFETCH(int, width);
    QFETCH(int, alpha);
    BlackoutArea veil;
    veil.setLineWidth(width);
    // The veil is plain black, and only its alpha depends on the width.
    QCOMPARE(veil.veilColor(), QColor(0, 0, 0, alpha));
}

QTEST_MAIN(TestEditorCommands)
#include "tst_editorcommands.moc"
