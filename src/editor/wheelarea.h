#pragma once

#include <QQuickItem>

// Declares the wheel signals scenes bind to; it takes no input, so wheel events reach the
// items beneath it.
class WheelArea : public QQuickItem
{
    Q_OBJECT

public:
    explicit WheelArea(QQuickItem *parent = nullptr);

signals:
    void verticalWheel(int delta);
    void horizontalWheel(int delta);
};
