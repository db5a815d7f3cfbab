// Capture benchmark: hotkey to first frame, memory while capturing, and rendering plus encoding
// a full-screen selection. Prints one line per figure. Run it through bench/run.

#include "app/core.h"
#include "capture/selectorwidgetmac.h"
#include "capture/surfaceselector.h"
#include "capture/surfacewidget.h"
#include "common/zeltoresources.h"
#include "settings/setting.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QImageWriter>
#include <QScreen>
#include <QSet>
#include <QTextStream>
#include <QTimer>

#include <algorithm>

namespace {

double residentMegabytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return 0;
}

void wait(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values.at(values.size() / 2);
}

double encodeMs(const QImage &image, const char *format, int quality)
{
    QElapsedTimer timer;
    timer.start();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(quality);
    writer.write(image);
    return timer.nsecsElapsed() / 1e6;
}

} // namespace

void runBenchmark();

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    initZeltoResources();
    QApplication::setQuitOnLastWindowClosed(false);
    // Inside the event loop, as in the program: closed windows are really deleted.
    QTimer::singleShot(0, &app, [] {
        runBenchmark();
        QCoreApplication::quit();
    });
    return app.exec();
}

void runBenchmark()
{
    Setting::instance()->setValue(QStringLiteral("token"), QStringLiteral("bench"));
    Setting::instance()->setValue(QStringLiteral("showCloseSurfaceWindow"), 0);
    Core *core = Core::instance();
    QTextStream out(stdout);
    const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
    const QString size = QStringLiteral("%1x%2").arg(screen.width()).arg(screen.height());

    // Let Zelto settle in the tray as it would: the next capture window is prepared.
    wait(2500);

    // Displays no one window serves (bench/run starts two X screens): the time until every
    // display's selector window has shown its first frame.
    const QList<QScreen *> screens = QGuiApplication::screens();
    if (screens.size() > 1) {
        QList<double> shown;
        for (int round = 0; round < 7; ++round) {
            QElapsedTimer timer;
            timer.start();
            core->fragmentScreen();
            QList<SelectorWidgetMac *> selectors;
            for (QWindow *window : QGuiApplication::topLevelWindows())
                if (auto *selector = qobject_cast<SelectorWidgetMac *>(window))
                    if (selector->isVisible())
                        selectors << selector;
            QSet<SelectorWidgetMac *> framed;
            QEventLoop loop;
            for (SelectorWidgetMac *selector : qAsConst(selectors))
                QObject::connect(selector, &QQuickWindow::frameSwapped, &loop, [&, selector] {
                    framed.insert(selector);
                    if (framed.size() == selectors.size())
                        loop.quit();
                });
            QTimer::singleShot(5000, &loop, &QEventLoop::quit);
            loop.exec();
            shown << timer.nsecsElapsed() / 1e6;
            if (!selectors.isEmpty())
                selectors.first()->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            wait(500);
        }
        out << "capture.selectors_shown_ms " << screens.size() << "x" << size << " median "
            << median(shown) << Qt::endl;
        return;
    }

    const int rounds = 7;
    QList<double> firstFrame;
    double resident = 0;
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        core->fragmentScreen();
        SurfaceWidget *surface = core->surfaceWidget();
        QEventLoop loop;
        QObject::connect(surface, &QQuickWindow::frameSwapped, &loop, &QEventLoop::quit,
                         Qt::QueuedConnection);
        QTimer::singleShot(5000, &loop, &QEventLoop::quit);
        loop.exec();
        firstFrame << timer.nsecsElapsed() / 1e6;
        wait(300);
        resident = std::max(resident, residentMegabytes());
        if (qEnvironmentVariableIsSet("ZELTO_BENCH_VERBOSE"))
            out << "  round " << round << " first frame " << firstFrame.last() << " ms, resident "
                << residentMegabytes() << " MB" << Qt::endl;
        surface->close();
        // The benchmark runs inside one slot; the program deletes closed windows when its
        // handler returns to the event loop, and so does this.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The next window is prepared 1.5 s after a capture closes.
        wait(2500);
    }
    out << "capture.first_frame_ms " << size << " median " << median(firstFrame) << Qt::endl;
    out << "capture.resident_mb " << size << " peak " << resident << Qt::endl;

    // Accepting a selection of the whole screen, then encoding it.
    core->fragmentScreen();
    SurfaceWidget *surface = core->surfaceWidget();
    wait(500);
    surface->selector()->setRubberRect(QRectF(QPointF(0, 0), QSizeF(screen)));
    QList<double> render;
    QImage image;
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        image = surface->renderRubberRect().toImage();
        render << timer.nsecsElapsed() / 1e6;
    }
    out << "capture.render_selection_ms " << size << " median " << median(render) << Qt::endl;
    QList<double> png, jpeg;
    for (int round = 0; round < 3; ++round) {
        png << encodeMs(image, "PNG", -1);
        jpeg << encodeMs(image, "JPEG", 100);
    }
    out << "capture.encode_png_ms " << size << " median " << median(png) << Qt::endl;
    out << "capture.encode_jpeg_q100_ms " << size << " median " << median(jpeg) << Qt::endl;
    surface->close();
}
