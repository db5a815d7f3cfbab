#include "common/zeltoresources.h"

#include <QtGlobal>

void initZeltoResources()
{
    Q_INIT_RESOURCE(generated);
    Q_INIT_RESOURCE(resources);
    Q_INIT_RESOURCE(images);
    Q_INIT_RESOURCE(qml);
}
