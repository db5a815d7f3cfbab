/*
 * Builds and checks a position pattern in which each pixel's colour is a function of its screen
 * coordinates. patternImage() paints a rectangle of it, and patternMismatches() counts the pixels
 * that differ.
 */
#include "support/pixelpattern.h"

QRgb patternAt(int x, int y)
{
    // At (300, 10): red 300 % 251 = 49, green 10, blue 2230 % 256 = 182.
    return qRgb(x % 251, y % 241, (x * 7 + y * 13) % 256);
}

QImage patternImage(const QRect &area)
{
    QImage image(area.size(), QImage::Format_RGB32);
    for (int y = 0; y < area.height(); ++y)
        for (int x = 0; x < area.width(); ++x)
            image.setPixel(x, y, patternAt(area.x() + x, area.y() + y));
    return image;
}

int patternMismatches(const QImage &image, const QRect &area)
{
    if (image.size() != area.size())
        return -1;
    int wrong = 0;
    for (int y = 0; y < area.height(); ++y)
        for (int x = 0; x < area.width(); ++x)
            wrong += (image.pixel(x, y) & 0xffffff) !=
                     (patternAt(area.x() + x, area.y() + y) & 0xffffff);
    return wrong;
}
