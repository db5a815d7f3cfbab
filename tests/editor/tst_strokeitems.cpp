#include "common/zeltoresources.h"
#include "editor/commands/linechange.h"
#include "editor/items/arrowitem.h"
#include "editor/items/lineitem.h"
#include "editor/items/markeritem.h"
#include "editor/items/penitem.h"
#include "editor/items/strokegeometry.h"
#include "editor/items/stroketail.h"
#include "editor/modules/graphmodule.h"
#include "editor/zpainterarea.h"

#include <QImage>
#include <QPainter>
#include <QUndoStack>
#include <QtTest>

#include <cmath>

// Line, arrow, pen and marker items on their own, painted into images without a window.
class TestStrokeItems : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void arrowHead_data();
    void arrowHead();
    void reversedArrowPointsAtTheFixedEnd();
    void lineChangeIgnoresHeldKeys();
    void shortLine_data();
    void shortLine();
    void penGrowsUpLeftWhileTheStrokeStays();
    void markerCrossingIsUniform();
    void lineRescalesWithItsBox();
    void longStrokeDrawnInPieces();
    void strokesRescaleWithTheArea();

private:
    Qt::KeyboardModifiers m_modifiers;
};

namespace {

QImage paintItem(QQuickPaintedItem *item, const QColor &ground = Qt::transparent)
{
    QImage image(item->size().toSize(), QImage::Format_ARGB32);
    image.fill(ground);
    QPainter painter(&image);
    item->paint(&painter);
    return image;
}

// Rows of column x that hold paint.
int paintedRows(const QImage &image, int x)
{
    int first = -1;
    int last = -1;
    for (int y = 0; y < image.height(); ++y)
        if (qAlpha(image.pixel(x, y)) > 100) {
            if (first < 0)
                first = y;
            last = y;
        }
    return first < 0 ? 0 : last - first + 1;
}

} // namespace

void TestStrokeItems::initTestCase()
{
    initZeltoResources();
    ZPainterArea::setModifierSource([this] { return m_modifiers; });
}

void TestStrokeItems::cleanup()
{
    m_modifiers = Qt::NoModifier;
}

void TestStrokeItems::arrowHead_data()
{
    QTest::addColumn<qreal>("length");
    QTest::addColumn<qreal>("scale");
    // Heads at full size from 80 on; shorter arrows scale them down from 0.3.
    QTest::newRow("0.5 draws nothing") << 0.5 << 0.0;
    QTest::newRow("40") << 40.0 << 0.7;
    QTest::newRow("80") << 80.0 << 1.1;
    QTest::newRow("200") << 200.0 << 1.1;
}

void TestStrokeItems::arrowHead()
{
    QFETCH(qreal, length);
    QFETCH(qreal, scale);
    ArrowItem arrow;
    arrow.setColor(Qt::red);
    arrow.setLineWidth(2);
    const QPointF tail(100, 100);
    const QPointF tip = tail + QPointF(length, 0);
    arrow.applyLine(QLineF(tail, tip));
    const QImage image = paintItem(&arrow);
    const QLineF local = arrow.paintedLine();
    QCOMPARE(local.p2() - local.p1(), tip - tail);
    if (scale == 0) {
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                QCOMPARE(qAlpha(image.pixel(x, y)), 0);
        return;
    }
    // The wings sit 10k behind the tip, 6.8k to each side, drawn with a 3-pixel pen.
    const int tipX = int(local.p2().x());
    const qreal wings = 2 * 6.8025 * scale + 3;
    const int atWings = qRound(local.p2().x() - 10 * scale);
    QVERIFY2(
        qAbs(paintedRows(image, atWings) - wings) <= 2,
        qPrintable(
            QStringLiteral("head %1, expected %2").arg(paintedRows(image, atWings)).arg(wings)));
    // Nothing of the head reaches past the tip by more than the pen's half width.
    QCOMPARE(paintedRows(image, tipX + 3), 0);
    QVERIFY(paintedRows(image, tipX) > 0);
    // The shaft narrows to a point at the tail and is never wider than its waist.
    const int nearTail = paintedRows(image, int(local.p1().x()) + 2);
    const int middle = paintedRows(image, qRound(local.p1().x() + (length - 10 * scale) / 2));
    QVERIFY2(nearTail <= 4, qPrintable(QString::number(nearTail)));
    QVERIFY2(middle >= nearTail && middle <= 2 * 2.4828 * scale + 4,
             qPrintable(QString::number(middle)));
}

void TestStrokeItems::reversedArrowPointsAtTheFixedEnd()
{
    ArrowItem arrow;
    arrow.setReverse(true);
    // As the text tool draws: the tip stays at the press, the tail follows the pointer.
    arrow.setLine(QPointF(300, 200), QPointF(100, 100));
    arrow.setLine(QPointF(320, 240), QPointF(100, 100));
    QCOMPARE(arrow.line(), QLineF(QPointF(100, 100), QPointF(320, 240)));
    const QLineF painted = arrow.paintedLine().translated(arrow.position());
    QCOMPARE(painted, QLineF(QPointF(320, 240), QPointF(100, 100)));
}

void TestStrokeItems::lineChangeIgnoresHeldKeys()
{
    LineItem line;
    line.applyLine(QLineF(100, 100, 300, 180));
    QUndoStack stack;
    stack.push(new LineChange(&line, QLineF(100, 100, 250, 190), QLineF(100, 100, 300, 180)));
    // Shift is down for Ctrl+Shift+Z; the line comes back as it was, not snapped.
    m_modifiers = Qt::ControlModifier | Qt::ShiftModifier;
    stack.undo();
    QCOMPARE(line.line(), QLineF(100, 100, 300, 180));
    stack.redo();
    QCOMPARE(line.line(), QLineF(100, 100, 250, 190));
    QCOMPARE(QRectF(line.position(), line.size()), QRectF(55, 55, 240, 180));
}

void TestStrokeItems::shortLine_data()
{
    QTest::addColumn<QPointF>("from");
    QTest::addColumn<QPointF>("to");
    // Samples every tenth of an edge: 20 pixels along the long sides, 10 along the short.
    QTest::newRow("above") << QPointF(165, 20) << QPointF(160, 100);
    QTest::newRow("right") << QPointF(400, 133) << QPointF(300, 130);
    QTest::newRow("below-left corner") << QPointF(50, 260) << QPointF(100, 200);
    QTest::newRow("left") << QPointF(20, 150) << QPointF(100, 150);
    QTest::newRow("inside near the top") << QPointF(200, 104) << QPointF(200, 100);
}

void TestStrokeItems::shortLine()
{
    QFETCH(QPointF, from);
    QFETCH(QPointF, to);
    const QLineF line = getShortLine(from, QRectF(100, 100, 200, 100));
    QCOMPARE(line.p1(), from);
    QCOMPARE(line.p2(), to);
}

void TestStrokeItems::penGrowsUpLeftWhileTheStrokeStays()
{
    PenItem pen;
    pen.setLineWidth(4);
    QList<QPointF> drawn;
    for (int i = 0; i <= 40; ++i) {
        const QPointF p(500 - 5 * i, 500 - 4 * i);
        pen.addPoint(p);
        drawn << p;
        // Every sample stays where it was drawn on screen.
        const QVector<QPointF> raw = pen.rawPoints();
        QCOMPARE(raw.size(), drawn.size());
        for (int k = 0; k < raw.size(); ++k)
            QCOMPARE(raw.at(k) + pen.position(), drawn.at(k));
        const QRectF box(pen.position(), pen.size());
        QVERIFY(box.contains(p));
        QCOMPARE(pen.geometry(), box);
    }
    QVERIFY(pen.x() < 300 && pen.y() < 340);
    QVERIFY(pen.x() + pen.width() > 500 && pen.y() + pen.height() > 500);
    QCOMPARE(pen.rect(), pen.geometry());
    // Without a worker the samples are painted as they are.
    QCOMPARE(pen.paintPoints(), pen.rawPoints());
}

void TestStrokeItems::markerCrossingIsUniform()
{
    MarkerItem marker;
    marker.setColor(QColor(0, 0, 255));
    marker.setLineWidth(6);
    // An X drawn in one stroke: down-right, up, down-left.
    for (const QPointF &p :
         {QPointF(100, 100), QPointF(200, 200), QPointF(200, 100), QPointF(100, 200)})
        marker.addPoint(p);
    marker.setFill(true);
    const QImage image = paintItem(&marker, Qt::white);
    const auto at = [&](const QPointF &scene) {
        return QColor(image.pixel((scene - marker.position()).toPoint()));
    };
    const QColor single = at(QPointF(125, 125));
    const QColor crossing = at(QPointF(150, 150));
    // Half blue over white, the same where the stroke crosses itself.
    QVERIFY2(qAbs(single.red() - 127) <= 3 && single.blue() == 255, qPrintable(single.name()));
    QCOMPARE(crossing, single);
    // Broad: 16 pixels across, with nothing filled between the strokes.
    QCOMPARE(at(QPointF(125, 131)), single);
    QCOMPARE(at(QPointF(185, 150)), QColor(Qt::white));
}

void TestStrokeItems::lineRescalesWithItsBox()
{
    LineItem line;
    line.applyLine(QLineF(100, 100, 200, 150));
    const QRectF box(line.position(), line.size());
    line.setRect(QRectF(box.topLeft() * 2, box.size() * 2));
    // The box doubles from (55, 55), so does the line inside it.
    QCOMPARE(line.line(), QLineF(200, 200, 400, 300));
}

void TestStrokeItems::longStrokeDrawnInPieces()
{
    ZPainterArea area;
    area.setSize(QSizeF(2000, 1200));
    area.setCurrentColor(Qt::red);
    area.setCurrentLineWidth(2);
    GraphModule *tool = area.moduleFromName(QStringLiteral("Pen"));
    QVector<QPoint> samples;
    for (int i = 0; i < 300; ++i)
        samples << QPoint(100 + 5 * i, int(600 + 300 * std::sin(i / 40.0)));
    tool->beginPaintItem(&area, samples.first());
    for (const QPoint &p : samples) {
        tool->paintItem(&area, p);
        // Time for the smoothed curve to come back, as between two pointer moves.
        QTest::qWait(2);
    }
    auto *pen = qobject_cast<PenItem *>(area.childItems().last());
    QVERIFY(pen);
    // The curve runs through the middle of every two samples.
    const auto everyMiddlePainted = [&](const QImage &image) {
        for (int i = 1; i < samples.size(); ++i) {
            const QPointF middle = QPointF(samples.at(i - 1) + samples.at(i)) / 2;
            const QPoint at = (middle - pen->position()).toPoint();
            if (qAlpha(image.pixel(at)) == 0)
                return false;
        }
        return true;
    };
    // While drawing: the stroke's own picture and its small tail make the whole stroke.
    auto *tail = pen->findChild<StrokeTail *>();
    QVERIFY(tail);
    QVERIFY(qMax(tail->width(), tail->height()) < 500);
    QImage drawing = paintItem(pen);
    {
        QPainter painter(&drawing);
        painter.translate(tail->position());
        tail->paint(&painter);
    }
    QVERIFY(everyMiddlePainted(drawing));
    QVERIFY(!everyMiddlePainted(paintItem(pen)));
    // Finished: one picture again.
    tool->endPaintItem(&area, samples.last());
    QVERIFY(!pen->findChild<StrokeTail *>());
    QVERIFY(everyMiddlePainted(paintItem(pen)));
}

// The panorama editor zooms by resizing its painter area: lines and strokes follow, texts
// only move.
void TestStrokeItems::strokesRescaleWithTheArea()
{
    ZPainterArea area;
    area.setWidth(1000);
    area.setHeight(800);
    area.setCurrentLineWidth(2);
    GraphModule *lines = area.moduleFromName(QStringLiteral("Line"));
    lines->beginPaintItem(&area, QPoint(100, 100));
    lines->endPaintItem(&area, QPoint(200, 150));
    auto *line = qobject_cast<LineItem *>(lines->lastItem());
    GraphModule *pens = area.moduleFromName(QStringLiteral("Pen"));
    pens->beginPaintItem(&area, QPoint(300, 300));
    pens->paintItem(&area, QPoint(340, 330));
    pens->endPaintItem(&area, QPoint(340, 330));
    auto *pen = qobject_cast<PenItem *>(pens->lastItem());
    GraphModule *texts = area.moduleFromName(QStringLiteral("Text"));
    texts->beginPaintItem(&area, QPoint(500, 500));
    texts->endPaintItem(&area, QPoint(500, 500));
    AbstractGraphItem *text = texts->lastItem();
    QVERIFY(line && pen && text);
    const QRectF penBox(pen->position(), pen->size());
    const QSizeF textSize = text->size();
    const QPointF textCorner = text->geometry().topLeft();
    area.setWidth(2000);
    QCOMPARE(line->line(), QLineF(200, 200, 400, 300));
    QCOMPARE(QRectF(pen->position(), pen->size()), QRectF(penBox.topLeft() * 2, penBox.size() * 2));
    QCOMPARE(pen->paintPoints().last() + pen->position(), QPointF(680, 660));
    QCOMPARE(text->position(), textCorner * 2);
    QCOMPARE(text->size(), textSize);
}

QTEST_MAIN(TestStrokeItems)
#include "tst_strokeitems.moc"
