// A settings file that reaches up into the capture window: the layer check must refuse it.
#include "capture/surfacewidget.h"
#include "common/apppaths.h"
