#pragma once

#include <QCursor>

// The thin cross the capture window and the drawing tools show, centred on its hot spot.
QCursor crossCursor();
