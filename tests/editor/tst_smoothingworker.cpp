#include "editor/items/penitem.h"
#include "editor/items/strokegeometry.h"
#include "editor/items/threadaliasingpoint.h"
#include "editor/modules/penmodule.h"
#include "editor/zpainterarea.h"

#include <QtTest>

#include <cmath>

// The pen's smoothing worker: its curve, and many quick strokes in a row, the case where a
// worker reused too early mixes strokes up. The suite can be built with ThreadSanitizer
// (ZELTO_TSAN) to run this under it.
class TestSmoothingWorker : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void quadSamples_data();
    void quadSamples();
    void smoothKeepsEndsAndFewPoints();
    void manyQuickStrokes();
    void curveArrivesWhileDrawing();
    void closingMidStroke();

private:
    PenModule *penTool() const;

    // One painter area for the whole run: the ThreadSanitizer build of Qt Quick items
    // crashes when a second area with items is destroyed in the same process.
    ZPainterArea *m_area = nullptr;
};

Q_DECLARE_METATYPE(QVector<QPointF>)

namespace {

QVector<QPointF> wave(int count, qreal phase)
{
    QVector<QPointF> points;
    for (int i = 0; i < count; ++i)
        points << QPointF(100 + 4 * i, 300 + 60 * std::sin(phase + i * 0.3));
    return points;
}

// The same curve, up to rounding: a finished stroke is moved into its trimmed box.
bool sameCurve(const QVector<QPointF> &a, const QVector<QPointF> &b)
{
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < a.size(); ++i)
        if (qAbs(a.at(i).x() - b.at(i).x()) > 1e-6 || qAbs(a.at(i).y() - b.at(i).y()) > 1e-6)
            return false;
    return true;
}

} // namespace

void TestSmoothingWorker::initTestCase()
{
    m_area = new ZPainterArea;
    m_area->setSize(QSizeF(1000, 800));
}

PenModule *TestSmoothingWorker::penTool() const
{
    return qobject_cast<PenModule *>(m_area->moduleFromName(QStringLiteral("Pen")));
}

void TestSmoothingWorker::quadSamples_data()
{
    QTest::addColumn<QPointF>("p0");
    QTest::addColumn<QPointF>("p1");
    QTest::addColumn<QPointF>("p2");
    QTest::addColumn<int>("count");
    // (int)(angle * -47 / 3.14 + 50): the sharper the turn, the more samples.
    QTest::newRow("straight on") << QPointF(0, 0) << QPointF(10, 0) << QPointF(20, 0) << 2;
    QTest::newRow("right angle") << QPointF(0, 0) << QPointF(10, 0) << QPointF(10, 10) << 26;
    QTest::newRow("turning back") << QPointF(0, 0) << QPointF(10, 0) << QPointF(0, 0.001) << 49;
    QTest::newRow("coinciding points") << QPointF(5, 5) << QPointF(5, 5) << QPointF(9, 9) << 0;
}

void TestSmoothingWorker::quadSamples()
{
    QFETCH(QPointF, p0);
    QFETCH(QPointF, p1);
    QFETCH(QPointF, p2);
    QFETCH(int, count);
    const QVector<QPointF> samples = quadTo(p0, p1, p2);
    QCOMPARE(samples.size(), count);
    if (count == 0)
        return;
    QCOMPARE(samples.first(), p0);
    // Every sample lies in the triangle's box and p2 itself is left to the next piece.
    const QRectF box = QRectF(p0, p1).united(QRectF(p1, p2)).normalized();
    for (const QPointF &p : samples)
        QVERIFY(box.adjusted(-1e-9, -1e-9, 1e-9, 1e-9).contains(p));
    QVERIFY(samples.last() != p2);
}

void TestSmoothingWorker::smoothKeepsEndsAndFewPoints()
{
    const QVector<QPointF> four = wave(4, 0);
    QCOMPARE(ThreadAliasingPoint::smooth(four), four);
    const QVector<QPointF> raw = wave(30, 0);
    const QVector<QPointF> smooth = ThreadAliasingPoint::smooth(raw);
    QCOMPARE(smooth.first(), raw.first());
    QCOMPARE(smooth.last(), raw.last());
    QVERIFY(smooth.size() > raw.size());
    // The curve runs forward along x, as the samples did.
    for (int i = 1; i < smooth.size(); ++i)
        QVERIFY(smooth.at(i).x() >= smooth.at(i - 1).x());
}

void TestSmoothingWorker::manyQuickStrokes()
{
    ZPainterArea &area = *m_area;
    PenModule *module = penTool();
    QVERIFY(module);
    QList<PenItem *> pens;
    QList<QVector<QPointF>> finished;
    for (int stroke = 0; stroke < 150; ++stroke) {
        const QVector<QPointF> points = wave(10 + stroke % 40, stroke);
        module->beginPaintItem(&area, points.first().toPoint());
        for (int i = 1; i < points.size(); ++i) {
            module->paintItem(&area, points.at(i).toPoint());
            if (i % 7 == 0)
                QCoreApplication::processEvents();
        }
        module->endPaintItem(&area, points.last().toPoint());
        QVERIFY(!module->worker()->isRunning());
        auto *pen = qobject_cast<PenItem *>(module->lastItem());
        QVERIFY(pen);
        // The stroke ends with the curve of all its samples, and nothing of another.
        QVERIFY(sameCurve(pen->paintPoints(), ThreadAliasingPoint::smooth(pen->rawPoints())));
        pens << pen;
        finished << pen->paintPoints();
        if (stroke % 10 == 0)
            QCoreApplication::processEvents();
    }
    // Wake-ups still queued reach no finished stroke.
    QTest::qWait(50);
    for (int i = 0; i < pens.size(); ++i)
        QCOMPARE(pens.at(i)->paintPoints(), finished.at(i));
}

void TestSmoothingWorker::curveArrivesWhileDrawing()
{
    ZPainterArea &area = *m_area;
    PenModule *module = penTool();
    const QVector<QPointF> points = wave(40, 1);
    module->beginPaintItem(&area, points.first().toPoint());
    QCOMPARE(module->worker()->processedCount() <= 1, true);
    for (int i = 1; i < points.size(); ++i)
        module->paintItem(&area, points.at(i).toPoint());
    auto *pen = qobject_cast<PenItem *>(area.childItems().last());
    QVERIFY(pen);
    // With the pointer at rest the worker's curve arrives by itself, through the event loop.
    QTRY_COMPARE(pen->paintPoints(), ThreadAliasingPoint::smooth(pen->rawPoints()));
    QVERIFY(module->worker()->isRunning());
    module->endPaintItem(&area, points.last().toPoint());
    QVERIFY(!module->worker()->isRunning());
    // The next stroke starts counting again.
    module->beginPaintItem(&area, QPoint(10, 10));
    QVERIFY(module->worker()->processedCount() <= 1);
    module->endPaintItem(&area, QPoint(10, 10));
}

void TestSmoothingWorker::closingMidStroke()
{
    PenModule *module = penTool();
    const QVector<QPointF> points = wave(300, 2);
    module->beginPaintItem(m_area, points.first().toPoint());
    for (const QPointF &p : points)
        module->paintItem(m_area, p.toPoint());
    // The window closes while the worker may still be smoothing.
    delete m_area;
    m_area = nullptr;
}

QTEST_MAIN(TestSmoothingWorker)
#include "tst_smoothingworker.moc"
