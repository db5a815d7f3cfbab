// Editor benchmark: what one pointer move costs while a long pen stroke or a long text is on a
// full-screen painter area, and while a rectangle is dragged over a full-screen picture. Each
// figure is the time from the move event to the frame that shows it. Prints one line per figure.
// Run it through bench/run.

#include "common/zeltoresources.h"
#include "editor/items/bluritem.h"
#include "editor/items/penitem.h"
#include "editor/items/textitem.h"
#include "editor/modules/graphmodule.h"
#include "editor/scenerenderer.h"
#include "editor/zpainterarea.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QSGSimpleTextureNode>
#include <QScreen>
#include <QTextStream>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {

struct Figures
{
    QList<double> samples;
    double median() const { return at(0.5); }
    double p95() const { return at(0.95); }
    double at(double q) const
    {
        QList<double> sorted = samples;
        std::sort(sorted.begin(), sorted.end());
        return sorted.isEmpty()
                   ? 0
                   : sorted.at(std::min<int>(sorted.size() - 1, int(q * sorted.size())));
    }
};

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

QPointF scribble(int i, QSize screen)
{
    // Loops across the whole screen, the worst case for the stroke's box.
    const double t = i / 2000.0;
    return QPointF(screen.width() * (0.05 + 0.9 * t),
                   screen.height() * (0.5 + 0.4 * std::sin(t * 6 * M_PI)));
}

// The frozen desktop under the painter area, as the capture scene shows it: one texture.
class BackgroundItem : public QQuickItem
{
public:
    BackgroundItem(QQuickItem *parent, QImage image) : QQuickItem(parent), m_image(std::move(image))
    {
        setFlag(ItemHasContents);
    }

protected:
    QSGNode *updatePaintNode(QSGNode *old, UpdatePaintNodeData *) override
    {
        auto *node = static_cast<QSGSimpleTextureNode *>(old);
        if (!node) {
            node = new QSGSimpleTextureNode;
            node->setTexture(window()->createTextureFromImage(m_image));
            node->setOwnsTexture(true);
        }
        node->setRect(boundingRect());
        return node;
    }

private:
    QImage m_image;
};

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    // The capture window's renderer, as the program chooses it at start-up.
    SceneRenderer::configure();
    initZeltoResources();
    QTextStream out(stdout);
    const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
    const QString size = QStringLiteral("%1x%2").arg(screen.width()).arg(screen.height());

    QQuickWindow window;
    window.setGeometry(QRect(QPoint(0, 0), screen));
    window.setColor(QColor(40, 90, 140));
    auto *area = new ZPainterArea(window.contentItem());
    area->setSize(screen);
    area->setSelectRect(QRectF(QPointF(0, 0), QSizeF(screen)));
    area->setCurrentColor(Qt::red);
    window.show();
    wait(500);

    // A pen stroke of 2,000 samples: the cost of each move over its last quarter.
    area->setCurrentModule(QStringLiteral("Pen"));
    mouse(&window, QEvent::MouseButtonPress, scribble(0, screen));
    Figures pen;
    for (int i = 1; i < 2000; ++i) {
        const double ms = mouse(&window, QEvent::MouseMove, scribble(i, screen));
        if (i >= 1500)
            pen.samples << ms;
    }
    mouse(&window, QEvent::MouseButtonRelease, scribble(1999, screen));
    auto *stroke = qobject_cast<PenItem *>(area->currentItem());
    out << "editor.pen_move_frame_ms " << size << " points " << (stroke ? stroke->countPoint() : 0)
        << " median " << pen.median() << " p95 " << pen.p95() << Qt::endl;

    // A text of 2,000 characters, typed in, wrapping at the screen's edge.
    stroke->setVisible(false);
    area->setCurrentModule(QStringLiteral("Text"));
    const QPointF origin(screen.width() * 0.1, screen.height() * 0.6);
    mouse(&window, QEvent::MouseButtonPress, origin);
    mouse(&window, QEvent::MouseButtonRelease, origin);
    auto *text = qobject_cast<TextItem *>(area->currentItem());
    Figures typing;
    const QString sample = QStringLiteral("Zelto annotates captures quickly. ");
    for (int i = 0; i < 2000; ++i) {
        const QString c = sample.mid(i % sample.size(), 1);
        QKeyEvent key(QEvent::KeyPress, c.at(0).toUpper().unicode(), Qt::NoModifier, c);
        QElapsedTimer timer;
        timer.start();
        QCoreApplication::sendEvent(text, &key);
        if (i >= 1900)
            typing.samples << timer.nsecsElapsed() / 1e6;
    }
    wait(100);
    out << "editor.text_key_ms " << size << " chars " << text->text().size() << " lines "
        << text->lines().size() << " median " << typing.median() << " p95 " << typing.p95()
        << Qt::endl;

    // Dragging it with the move tool, then scaling its font by a corner.
    area->setCurrentModule(QStringLiteral("Move"));
    const QPointF body = text->mapToScene(text->keyPositions().last());
    mouse(&window, QEvent::MouseMove, body);
    mouse(&window, QEvent::MouseButtonPress, body);
    Figures move;
    for (int i = 1; i <= 300; ++i)
        move.samples << mouse(&window, QEvent::MouseMove, body + QPointF(i % 40, -(i % 30)));
    mouse(&window, QEvent::MouseButtonRelease, body);
    out << "editor.text_move_frame_ms " << size << " median " << move.median() << " p95 "
        << move.p95() << Qt::endl;

    const QPointF corner = text->mapToScene(text->keyPositions().at(2));
    mouse(&window, QEvent::MouseMove, corner + QPointF(1, 0));
    mouse(&window, QEvent::MouseMove, corner);
    mouse(&window, QEvent::MouseButtonPress, corner);
    Figures font;
    for (int i = 1; i <= 60; ++i) {
        const double step = i <= 30 ? i : 60 - i;
        font.samples << mouse(&window, QEvent::MouseMove, corner + QPointF(step, step));
    }
    mouse(&window, QEvent::MouseButtonRelease, corner);
    out << "editor.text_font_drag_frame_ms " << size << " median " << font.median() << " p95 "
        << font.p95() << Qt::endl;

    // A rectangle dragged out over a full-screen picture, as in a capture: each move redraws
    // the rectangle's old and new outline over the frozen desktop.
    text->setVisible(false);
    QImage desktop(screen, QImage::Format_RGB32);
    QLinearGradient gradient(0, 0, screen.width(), 0);
    gradient.setColorAt(0, QColor(40, 90, 140));
    gradient.setColorAt(1, QColor(200, 160, 90));
    QPainter(&desktop).fillRect(desktop.rect(), gradient);
    auto *background = new BackgroundItem(window.contentItem(), desktop);
    background->setSize(screen);
    background->setZ(-1);
    area->setCurrentModule(QStringLiteral("Rect"));
    wait(300);
    const QPointF from(screen.width() * 0.1, screen.height() * 0.1);
    mouse(&window, QEvent::MouseMove, from);
    mouse(&window, QEvent::MouseButtonPress, from);
    Figures rect;
    for (int i = 1; i <= 200; ++i)
        rect.samples << mouse(&window, QEvent::MouseMove,
                              from +
                                  QPointF(screen.width() * 0.004 * i, screen.height() * 0.003 * i));
    mouse(&window, QEvent::MouseButtonRelease,
          from + QPointF(screen.width() * 0.8, screen.height() * 0.6));
    out << "editor.rectangle_drag_frame_ms " << size << " median " << rect.median() << " p95 "
        << rect.p95() << Qt::endl;

    // A blur drawn out to 1000 x 1000 over a picture with detail: on screen the exact blur is
    // made on a worker, so each move costs about what a rectangle does. Also the blur alone.
    Figures alone;
    for (int i = 0; i < 9; ++i) {
        QImage cut = desktop.copy(0, 0, 1000, 1000).convertToFormat(QImage::Format_ARGB32);
        for (int x = 0; x < cut.width(); x += 16)
            QPainter(&cut).fillRect(x, 0, 8, cut.height(), Qt::white);
        QElapsedTimer timer;
        timer.start();
        BlurItem::blurImage(cut, 10);
        alone.samples << timer.nsecsElapsed() / 1e6;
    }
    out << "editor.blur_1000x1000_ms median " << alone.median() << Qt::endl;

    background->setVisible(false);
    QImage stripes(screen, QImage::Format_RGB32);
    QPainter stripesPainter(&stripes);
    for (int x = 0; x < screen.width(); x += 16)
        stripesPainter.fillRect(x, 0, 8, screen.height(),
                                QColor::fromHsv((x / 16 * 37) % 360, 200, 220));
    stripesPainter.end();
    area->setBackground(stripes);
    area->setCurrentModule(QStringLiteral("Blur"));
    area->setCurrentLineWidth(10);
    const QPointF blurFrom(400, 300);
    mouse(&window, QEvent::MouseButtonPress, blurFrom);
    Figures blur;
    for (int i = 0; i <= 200; ++i) {
        const double ms =
            mouse(&window, QEvent::MouseMove, blurFrom + QPointF(200 + 4 * i, 200 + 4 * i));
        if (i >= 150)
            blur.samples << ms;
    }
    mouse(&window, QEvent::MouseButtonRelease, blurFrom + QPointF(1000, 1000));
    out << "editor.blur_drag_frame_ms " << size << " area 1000x1000 median " << blur.median()
        << " p95 " << blur.p95() << Qt::endl;
    return 0;
}
