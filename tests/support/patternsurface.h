#pragma once

#include <QImage>
#include <QPainter>
#include <QWidget>

#include "support/pixelpattern.h"

// A native Wayland window showing the position pattern of a 1920x1080 output; alone on the
// output and without a border, sway tiles it over the whole output, so window and screen
// coordinates agree.
class PatternSurface : public QWidget
{
public:
    PatternSurface() : m_image(patternImage(QRect(0, 0, 1920, 1080))) {}

protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).drawImage(0, 0, m_image); }

private:
    QImage m_image;
};
