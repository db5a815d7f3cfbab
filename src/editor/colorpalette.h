#pragma once

#include <QColor>

// The colours of the toolbar's colour strip: a position on the strip names a colour, and
// items keep the position so that a colour change can be undone exactly.
class ColorPalette
{
public:
    // The colour at strip position x (the strip's pixel column x + 7, row 5), clamped to
    // the strip; invalid when the strip picture is missing.
    static QColor colorAt(int x);
};
