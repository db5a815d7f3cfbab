// Blur benchmark: what one pointer move costs while a blur is drawn over a large area of a
// full-screen painter area, from the move event to the frame that shows it. Run it through
// bench/run at 3840x2160.

#include "common/zeltoresources.h"
#include "editor/items/bluritem.h"
#include "editor/zpainterarea.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QScreen>
#include <QTextStream>
#include <QTimer>

#include <algorithm>

namespace {

void wait(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Sends the event and waits for the frame that follows it.
double frameAfter(QQuickWindow *window, QEvent *event)
{
    QElapsedTimer timer;
    timer.start();
    QEventLoop loop;
    const auto swapped = QObject::connect(window, &QQuickWindow::frameSwapped, &loop,
                                          &QEventLoop::quit, Qt::QueuedConnection);
    QTimer::singleShot(1000, &loop, &QEventLoop::quit);
    QCoreApplication::sendEvent(window, event);
    loop.exec();
    QObject::disconnect(swapped);
    return timer.nsecsElapsed() / 1e6;
}

double mouse(QQuickWindow *window, QEvent::Type type, QPointF at)
{
    QMouseEvent event(type, at, at, window->mapToGlobal(at.toPoint()), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                      Qt::NoModifier);
    return frameAfter(window, &event);
}

double median(QList<double> samples)
{
    std::sort(samples.begin(), samples.end());
    return samples.isEmpty() ? 0 : samples.at(samples.size() / 2);
}

double p95(QList<double> samples)
{
    std::sort(samples.begin(), samples.end());
    return samples.isEmpty() ? 0
                             : samples.at(std::min(samples.size() - 1, samples.size() * 95 / 100));
}

// A busy picture, so the blur has detail to work on.
QImage stripes(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    for (int x = 0; x < size.width(); x += 16)
        painter.fillRect(x, 0, 8, size.height(), QColor::fromHsv((x / 16 * 37) % 360, 200, 220));
    return image;
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    QQuickWindow::setSceneGraphBackend(QSGRendererInterface::Software);
    initZeltoResources();
    QTextStream out(stdout);
    const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
    const QString size = QStringLiteral("%1x%2").arg(screen.width()).arg(screen.height());

    // The integer blur alone, on a 1000 x 1000 cut.
    QList<double> alone;
    for (int i = 0; i < 9; ++i) {
        QImage cut = stripes(QSize(1000, 1000)).convertToFormat(QImage::Format_ARGB32);
        QElapsedTimer timer;
        timer.start();
        BlurItem::blurImage(cut, 10);
        alone << timer.nsecsElapsed() / 1e6;
    }
    out << "editor.blur_1000x1000_ms median " << median(alone) << Qt::endl;

    QQuickWindow window;
    window.setGeometry(QRect(QPoint(0, 0), screen));
    auto *area = new ZPainterArea(window.contentItem());
    area->setSize(screen);
    area->setBackground(stripes(screen));
    area->setSelectRect(QRectF(QPointF(0, 0), QSizeF(screen)));
    area->setCurrentLineWidth(10);
    window.show();
    wait(500);

    // A blur drawn from 200 x 200 to 1000 x 1000: the cost of each move over the last part.
    area->setCurrentModule(QStringLiteral("Blur"));
    const QPointF from(400, 300);
    mouse(&window, QEvent::MouseButtonPress, from);
    QList<double> moves;
    for (int i = 0; i <= 200; ++i) {
        const double ms =
            mouse(&window, QEvent::MouseMove, from + QPointF(200 + 4 * i, 200 + 4 * i));
        if (i >= 150)
            moves << ms;
    }
    QElapsedTimer release;
    release.start();
    mouse(&window, QEvent::MouseButtonRelease, from + QPointF(1000, 1000));
    const double releaseMs = release.nsecsElapsed() / 1e6;
    out << "editor.blur_drag_frame_ms " << size << " area 1000x1000 median " << median(moves)
        << " p95 " << p95(moves) << " release " << releaseMs << Qt::endl;
    return 0;
}
