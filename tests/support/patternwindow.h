#pragma once

#include <QImage>
#include <QPainter>
#include <QWidget>

#include "support/pixelpattern.h"

// A frameless window over part of the screen showing the position pattern, so a capture of
// the real screen can be checked pixel by pixel.
class PatternWindow : public QWidget
{
public:
    explicit PatternWindow(const QRect &area) : m_image(patternImage(area))
    {
        setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                       Qt::BypassWindowManagerHint);
        setGeometry(area);
    }

protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).drawImage(0, 0, m_image); }

private:
    QImage m_image;
};
