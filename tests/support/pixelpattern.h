#pragma once

#include <QImage>
#include <QRect>

// A picture in which every pixel tells where it is on the screen, so a wrong offset or size
// in a captured image shows at once.
QRgb patternAt(int x, int y);
QImage patternImage(const QRect &area);
// Pixels of image (taken from area) that differ from the pattern; -1 when the sizes differ.
int patternMismatches(const QImage &image, const QRect &area);
