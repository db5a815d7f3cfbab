// The panorama editing window on a real display: its size rules, zoom and scroll, its keys,
// and outputs at the picture's own size without selection handles.

#include "common/zeltoresources.h"
#include "editor/items/abstractgraphitem.h"
#include "editor/zpainterarea.h"
#include "panorama/editponoramwidget.h"
#include "settings/setting.h"

#include "support/capturereceiver.h"

#include <QGuiApplication>
#include <QPainter>
#include <QQuickItem>
#include <QScreen>
#include <QSignalSpy>
#include <QtTest>

namespace {

QPixmap picture(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    QPainter painter(&image);
    for (int y = 0; y < height; y += 50)
        for (int x = 0; x < width; x += 50)
            painter.fillRect(x, y, 50, 50, ((x + y) / 50) % 2 ? QColor(40, 120, 200) : Qt::white);
    return QPixmap::fromImage(image);
}

} // namespace

class TestPonoram : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void sizeFollowsThePicture_data();
    void sizeFollowsThePicture();
    void outputsAtThePicturesSize();
    void escapeUnchecksThenCloses();
    void commandKeysReachTheController();

private:
    EditPonoramWidget *open(const QPixmap &pxm);
    QQuickItem *item(const char *name) const
    {
        return m_window->rootObject()->findChild<QQuickItem *>(QLatin1String(name));
    }

    CaptureReceiver m_receiver;
    EditPonoramWidget *m_window = nullptr;
};

void TestPonoram::initTestCase()
{
    initZeltoResources();
    Setting::instance()->setValue(QStringLiteral("colorColorLine"), 7);
}

void TestPonoram::cleanup()
{
    delete m_window;
    m_window = nullptr;
    m_receiver.requests.clear();
}

EditPonoramWidget *TestPonoram::open(const QPixmap &pxm)
{
    m_window = new EditPonoramWidget(pxm, &m_receiver);
    m_window->show();
    if (!QTest::qWaitForWindowExposed(m_window))
        return nullptr;
    QTest::qWait(100);
    return m_window;
}

void TestPonoram::sizeFollowsThePicture_data()
{
    QTest::addColumn<QSize>("pictureSize");
    QTest::addColumn<bool>("scrolls");
    QTest::addColumn<bool>("zooms");
    QTest::newRow("small: 900 wide at least") << QSize(400, 300) << false << false;
    QTest::newRow("wider than the screen") << QSize(2600, 500) << true << true;
    QTest::newRow("taller than the screen") << QSize(800, 1400) << true << false;
}

void TestPonoram::sizeFollowsThePicture()
{
    QFETCH(QSize, pictureSize);
    QFETCH(bool, scrolls);
    QFETCH(bool, zooms);
    QVERIFY(open(picture(pictureSize.width(), pictureSize.height())));
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    QTRY_COMPARE(m_window->width(), qMin(qMax(pictureSize.width() + 100, 900), screen.width()));
    QCOMPARE(m_window->height(), qMin(pictureSize.height() + 202, screen.height()));
    const bool scrollBar =
        item("horizontalScrollBar")->isVisible() || item("verticalScrollBar")->isVisible();
    QCOMPARE(scrollBar, scrolls);
    QCOMPARE(item("zoomControls")->isVisible(), zooms);
}

void TestPonoram::outputsAtThePicturesSize()
{
    QVERIFY(open(picture(1200, 700)));
    ZPainterArea *area = m_window->paintArea();
    QVERIFY(area);
    QTRY_COMPARE(area->size(), QSizeF(1200, 700));
    area->setCurrentModule(QStringLiteral("Rect"));
    const QPoint from = area->mapToScene(QPointF(100, 100)).toPoint();
    const QPoint to = area->mapToScene(QPointF(300, 250)).toPoint();
    QTest::mousePress(m_window, Qt::LeftButton, Qt::NoModifier, from);
    QTest::mouseMove(m_window, (from + to) / 2);
    QTest::mouseMove(m_window, to);
    QTest::mouseRelease(m_window, Qt::LeftButton, Qt::NoModifier, to);
    area->setCurrentModule(QStringLiteral("Move"));
    QVERIFY(area->currentItem());
    area->currentItem()->setCheck(true);
    QVERIFY(area->checkItem());
    if (!qEnvironmentVariableIsEmpty("ZELTO_KEEP_SHOTS"))
        m_window->grabWindow().save(qEnvironmentVariable("ZELTO_KEEP_SHOTS") +
                                    QStringLiteral("/panorama.png"));

    // Zoomed out to half, the output is still the whole picture, and without handles.
    QMetaObject::invokeMethod(m_window->rootObject(), "setZoom", Q_ARG(QVariant, 50));
    QTRY_COMPARE(area->width(), 600.0);
    const QImage output = m_window->renderOutput().toImage();
    QCOMPARE(output.size(), QSize(1200, 700));
    QVERIFY(!area->checkItem());
    QCOMPARE(area->width(), 600.0);
    const QImage plain = picture(1200, 700).toImage();
    // Inside the rectangle and well away from its outline the picture shows as it is...
    QCOMPARE(output.pixel(200, 175), plain.pixel(200, 175));
    // ...its outline is drawn where it was drawn...
    QVERIFY(output.pixel(200, 100) != plain.pixel(200, 100));
    // ...and outside its corners nothing of the handles is left.
    QCOMPARE(output.pixel(94, 94), plain.pixel(94, 94));
    QCOMPARE(output.pixel(306, 256), plain.pixel(306, 256));
}

void TestPonoram::escapeUnchecksThenCloses()
{
    QVERIFY(open(picture(500, 400)));
    ZPainterArea *area = m_window->paintArea();
    area->setCurrentModule(QStringLiteral("Rect"));
    const QPoint from = area->mapToScene(QPointF(50, 50)).toPoint();
    const QPoint to = area->mapToScene(QPointF(150, 120)).toPoint();
    QTest::mousePress(m_window, Qt::LeftButton, Qt::NoModifier, from);
    QTest::mouseMove(m_window, to);
    QTest::mouseRelease(m_window, Qt::LeftButton, Qt::NoModifier, to);
    QVERIFY(area->currentItem());
    QSignalSpy closed(m_window, &CaptureHost::closed);
    QTest::keyClick(m_window, Qt::Key_Escape);
    QCOMPARE(closed.count(), 0);
    QVERIFY(!area->currentItem() || !area->checkItem());
    area->uncheckAllItem();
    area->setCurrentItem(nullptr);
    QTest::keyClick(m_window, Qt::Key_Escape);
    QCOMPARE(closed.count(), 1);
}

void TestPonoram::commandKeysReachTheController()
{
    QVERIFY(open(picture(500, 400)));
    m_receiver.attach(m_window);
    QTest::keyClick(m_window, Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(m_receiver.requests, QStringList{QStringLiteral("save")});
    // The receiver rendered the picture itself, at its own size.
    QCOMPARE(m_receiver.rendered.size(), QSize(500, 400));
}

QTEST_MAIN(TestPonoram)
#include "tst_ponoram.moc"
