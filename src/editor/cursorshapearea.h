#pragma once

#include <QQuickItem>

// Shows a fixed cursor over a region of a scene, such as the arrow over window chrome.
class CursorShapeArea : public QQuickItem
{
    Q_OBJECT
    Q_PROPERTY(
        Qt::CursorShape cursorShape READ cursorShape WRITE setCursorShape NOTIFY cursorShapeChanged)

public:
    explicit CursorShapeArea(QQuickItem *parent = nullptr);

    Qt::CursorShape cursorShape() const;
    void setCursorShape(Qt::CursorShape shape);

signals:
    void cursorShapeChanged();
};
