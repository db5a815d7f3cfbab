#pragma once

#include <QColor>
#include <QImage>
#include <QQuickItem>
#include <QRectF>

// The transparent drawing surface laid over the captured image. It keeps a copy of the
// background and renders background plus annotations into one flat image.
class ZPainterArea : public QQuickItem
{
    Q_OBJECT
    Q_PROPERTY(QRectF selectRect READ selectRect WRITE setSelectRect NOTIFY selectRectChanged)
    Q_PROPERTY(QString currentModule READ currentModuleName WRITE setCurrentModule NOTIFY
                   currentModuleChanged)
    Q_PROPERTY(
        QColor currentColor READ currentColor WRITE setCurrentColor NOTIFY currentColorChanged)
    Q_PROPERTY(
        int currentColorX READ currentColorX WRITE setCurrentColorX NOTIFY currentColorXChanged)
    Q_PROPERTY(int currentLineWidth READ currentLineWidth WRITE setCurrentLineWidth NOTIFY
                   currentLineWidthChanged)

public:
    explicit ZPainterArea(QQuickItem *parent = nullptr);

    QImage background() const { return m_background; }
    void setBackground(const QImage &background);

    QRectF selectRect() const { return m_selectRect; }
    void setSelectRect(const QRectF &rect);

    QString currentModuleName() const { return m_currentModule; }
    QColor currentColor() const { return m_currentColor; }
    void setCurrentColor(const QColor &color);
    int currentColorX() const { return m_currentColorX; }
    void setCurrentColorX(int x);
    int currentLineWidth() const { return m_currentLineWidth; }
    void setCurrentLineWidth(int width);

    // Background and every visible child below maxZ, cut to rect.
    QImage renderRect(const QRect &rect, double maxZ, bool antialiasing, bool);

    // The annotation item that shows its handles, and the one the settings apply to.
    QQuickItem *checkItem() const { return nullptr; }
    QQuickItem *currentItem() const { return nullptr; }
    void uncheckAllItem() {}
    void selectLastModule() {}

    Q_INVOKABLE void checkUndo() {}
    Q_INVOKABLE void checkRedo() {}

public slots:
    void setCurrentModule(const QString &name);

signals:
    void selectRectChanged(QRectF rect);
    void currentModuleChanged(QString name);
    void currentColorChanged(QColor color);
    void currentColorXChanged(int x);
    void currentLineWidthChanged(int width);

private:
    QImage m_background;
    QRectF m_selectRect;
    QString m_currentModule;
    QColor m_currentColor;
    int m_currentColorX = 0;
    int m_currentLineWidth = 2;
};
