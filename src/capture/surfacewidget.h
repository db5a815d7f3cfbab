#pragma once

#include "editor/capturehost.h"

#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <QRect>

class MagnifierItem;
class SurfaceImageProvider;
class SurfaceSelector;

// The frameless window over every display in which one capture happens: the frozen desktop,
// the region selector and the painter area, and the keys and clicks that finish a capture.
// What a finished capture becomes is not its business: it asks by signal (CaptureHost), and the
// controller that created it answers (renderRubberRect() gives the pixels).
class SurfaceWidget : public CaptureHost
{
    Q_OBJECT
    Q_PROPERTY(QPixmap background READ background WRITE setBackground NOTIFY backgroundChanged)
    Q_PROPERTY(QString backgroundSource READ backgroundSource NOTIFY backgroundChanged)
    Q_PROPERTY(bool isPonoramWork READ isPonoramWork NOTIFY isPonoramWorkChanged)
    Q_PROPERTY(QSize ponoramSize READ ponoramSize NOTIFY ponoramSizeChanged)
    Q_PROPERTY(bool isPonoramError READ isPonoramError NOTIFY isPonoramErrorChanged)
    Q_PROPERTY(bool visibleCloseWindow READ visibleCloseWindow WRITE setVisibleCloseWindow NOTIFY
                   visibleCloseWindowChanged)
    Q_PROPERTY(int primaryX READ primaryX NOTIFY primaryXChanged)
    Q_PROPERTY(int primaryY READ primaryY NOTIFY primaryYChanged)
    Q_PROPERTY(int primaryWidth READ primaryWidth NOTIFY primaryWidthChanged)
    Q_PROPERTY(int primaryHeight READ primaryHeight NOTIFY primaryHeightChanged)
    Q_PROPERTY(bool isCommandModified READ isCommandModified NOTIFY isCommandModifiedChanged)

public:
    enum Grab { GrabNow, GrabLater };

    // GrabLater builds the window and its scene ahead of time; grabBackground() then freezes
    // the desktop when the capture really starts. The controller is the scenes' "core".
    explicit SurfaceWidget(QObject *controller = nullptr, Grab grab = GrabNow);
    ~SurfaceWidget() override;

    void grabBackground();

    void show();
    void showOnWindow(int index, const QRect &rect, const QPixmap &pxm);
    void setFullscreen(bool fullscreen);
    void setQuickScreen(bool quick);

    QRect selectRect() const;
    QPixmap renderRubberRect();
    QPixmap renderOutput() override { return renderRubberRect(); }
    void present() override;

    QPixmap background() const;
    QImage backgroundImage() const { return m_background; }
    void setBackground(const QPixmap &pxm);
    void setBackgroundImage(QImage image);
    QString backgroundSource() const;
    QPixmap createBackground(int index) const;

    SurfaceSelector *selector() const;
    ZPainterArea *paintArea() const override;
    MagnifierItem *magnifier() const;

    bool isPonoramWork() const { return false; }
    QSize ponoramSize() const { return QSize(); }
    bool isPonoramError() const { return false; }
    bool visibleCloseWindow() const { return m_visibleCloseWindow; }
    void setVisibleCloseWindow(bool visible);
    int primaryX() const;
    int primaryY() const;
    int primaryWidth() const;
    int primaryHeight() const;
    bool isCommandModified() const;

    // Among the displays the area touches, the least tall one, as (0, 0, width, height).
    static QRect smallestScreenFor(const QList<QRect> &screens, const QRect &area);

    // The selection of integer pixels for a selection in real coordinates.
    static QRect integerRect(const QRectF &rect);

    Q_INVOKABLE void checkProperties();
    Q_INVOKABLE void setEnableMask(bool enable);
    Q_INVOKABLE QRect toolbarScreen(int x, int y, int width, int height) const;
    Q_INVOKABLE void setPaintArea(ZPainterArea *area);
    Q_INVOKABLE QString requestBackground() const;

signals:
    void backgroundChanged(QPixmap);
    void isPonoramWorkChanged(bool enable);
    void ponoramSizeChanged(QSize);
    void isPonoramErrorChanged(bool);
    void visibleCloseWindowChanged(bool);
    void primaryXChanged();
    void primaryYChanged();
    void primaryWidthChanged();
    void primaryHeightChanged();
    void isCommandModifiedChanged();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    bool event(QEvent *event) override;
    EditorKeyState keyState() const override;
    // The colour under the loupe, as six hexadecimal digits; then the capture closes.
    void copyColour() override;

private:
    void handleEscape();
    // Closes the toolbar's accept menu when it is open; true when it was.
    bool closeToolBarMenu();

    QImage m_background;
    mutable QPixmap m_backgroundPixmap;
    quint64 m_backgroundSerial = 0;
    bool m_fullscreen = false;
    bool m_quick = false;
    bool m_visibleCloseWindow = false;
    bool m_maskEnabled = false;
    bool m_keyboardGrabbed = false;
    QPointer<ZPainterArea> m_paintArea;
    QPoint m_lastPos;
    bool m_pressed = false;
    bool m_moving = false;
    SurfaceImageProvider *m_imageProvider = nullptr;
};
