#pragma once

#include "editor/items/abstractgraphitem.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QQuickItem>
#include <QRectF>

#include <functional>

class GraphModule;
class QUndoStack;

// The transparent drawing surface laid over the captured image. It owns the tools, routes
// the mouse to the active one, keeps the drawing settings, the current item and the undo
// history, and renders background plus annotations into one flat image.
class BlackoutArea;

class ZPainterArea : public QQuickItem
{
    Q_OBJECT
    Q_PROPERTY(QRectF selectRect READ selectRect WRITE setSelectRect NOTIFY selectRectChanged)
    Q_PROPERTY(QString currentModule READ currentModuleName WRITE setCurrentModule NOTIFY
                   currentModuleChanged)
    Q_PROPERTY(QImage background READ background WRITE setBackground NOTIFY backgroundChanged)
    Q_PROPERTY(
        QColor currentColor READ currentColor WRITE setCurrentColor NOTIFY currentColorChanged)
    Q_PROPERTY(
        int currentColorX READ currentColorX WRITE setCurrentColorX NOTIFY currentColorXChanged)
    Q_PROPERTY(int currentLineWidth READ currentLineWidth WRITE setCurrentLineWidth NOTIFY
                   currentLineWidthChanged)
    Q_PROPERTY(bool currentSubstrate READ currentSubstrate WRITE setCurrentSubstrate NOTIFY
                   currentSubstrateChanged)
    Q_PROPERTY(AbstractGraphItem *currentItem READ currentItem NOTIFY currentItemChange)
    Q_PROPERTY(bool canUndo READ canUndo NOTIFY canUndoChange)
    Q_PROPERTY(bool canRedo READ canRedo NOTIFY canRedoChange)

public:
    explicit ZPainterArea(QQuickItem *parent = nullptr);

    // The live keyboard state, replaceable so that tests can drive Shift and Control.
    static Qt::KeyboardModifiers keyboardModifiers();
    // The keyboard state now, asked of the window system where it answers (X11). A Wayland
    // client cannot ask (the query answers no modifiers): there it is the state the input
    // events received so far carried.
    static Qt::KeyboardModifiers systemKeyboardModifiers();
    static void setModifierSource(std::function<Qt::KeyboardModifiers()> source);

    QImage background() const { return m_background; }
    void setBackground(const QImage &background);

    QRectF selectRect() const { return m_selectRect; }
    void setSelectRect(const QRectF &rect);

    QString currentModuleName() const;
    GraphModule *currentModule() const { return m_currentModule; }
    QList<GraphModule *> modules() const { return m_modules; }
    GraphModule *moduleFromName(const QString &name) const;
    bool isModuleSelect(const QString &name) const;

    QColor currentColor() const { return m_currentColor; }
    void setCurrentColor(const QColor &color);
    int currentColorX() const { return m_currentColorX; }
    void setCurrentColorX(int x);
    int currentLineWidth() const { return m_currentLineWidth; }
    void setCurrentLineWidth(int width);
    bool currentSubstrate() const { return m_currentSubstrate; }
    void setCurrentSubstrate(bool substrate);
    // Takes the colour, the width of the current tool and the text backing from the settings,
    // where another capture may have changed them since this area was made.
    void readDrawingSettings();
    bool canUndo() const;
    bool canRedo() const;
    QUndoStack *undoStack() const { return m_undoStack; }

    // Background and every visible child below maxZ, cut to rect.
    QImage renderRect(const QRect &rect, double maxZ, bool antialiasing, bool);
    // True while renderRect paints: items leave out what only the editor shows (the caret).
    bool isRendering() const { return m_rendering; }

    int getLastZ() { return ++m_lastZ; }
    // The first checked annotation item, or null.
    AbstractGraphItem *checkItem() const;
    AbstractGraphItem *currentItem() const { return m_currentItem; }
    void uncheckAllItem();
    void selectLastModule();
    void setCrossCursor();

    Q_INVOKABLE void checkUndo();
    Q_INVOKABLE void checkRedo();
    Q_INVOKABLE void pushLineWidthChange(int value, int oldVallue);
    Q_INVOKABLE void pushColorChange(int xValue, int oldXValue);

    // Tools and the area report what the user does through usageEvent().
    void reportUsage(int category, int action, const QString &value);

public slots:
    void setCurrentModule(const QString &name);
    void setCurrentItem(AbstractGraphItem *item);
    void setCurrentItemColor(const QColor &color);
    void setCurrentItemColorX(int x);
    void setCurrentItemWidth(int width);
    void setCurrentItemSubstrate(bool substrate);
    void updateBlurItem();
    void checkBackgroundArea(const QString &);

signals:
    void selectRectChanged(QRectF rect);
    void currentModuleChanged(QString name);
    void backgroundChanged(QImage image);
    void currentColorChanged(QColor color);
    void currentColorXChanged(int value);
    void currentLineWidthChanged(int value);
    void currentSubstrateChanged(bool value);
    void currentItemChange(AbstractGraphItem *item);
    void canUndoChange(bool arg);
    void canRedoChange(bool arg);
    void updateBlackoutArea();
    // An AnalyticsEvent category and action with its label, always meant to be sent.
    void usageEvent(int category, int action, const QString &value);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void geometryChanged(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    void takeSettingsFrom(AbstractGraphItem *item);
    void currentFromStack();
    QList<AbstractGraphItem *> graphItems() const;

    QList<GraphModule *> m_modules;
    BlackoutArea *m_blackoutArea = nullptr;
    GraphModule *m_currentModule = nullptr;
    QString m_lastModuleName;
    bool m_pressed = false;
    int m_lastZ = 100;
    AbstractGraphItem *m_currentItem = nullptr;
    QImage m_background;
    QRectF m_selectRect;
    QColor m_currentColor;
    int m_currentColorX = 0;
    int m_currentLineWidth = 2;
    bool m_currentSubstrate = false;
    QUndoStack *m_undoStack = nullptr;
    bool m_rescale = false;
    bool m_rendering = false;
};
