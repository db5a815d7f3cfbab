/*
 * Only the constructor is defined; the item does nothing beyond its declared signals.
 */
#include "editor/wheelarea.h"

WheelArea::WheelArea(QQuickItem *parent) : QQuickItem(parent) {}
