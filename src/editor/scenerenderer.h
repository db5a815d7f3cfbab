#pragma once

// How Zelto's Quick windows render. Chosen once, before the first Quick window exists.
class SceneRenderer
{
public:
    // The capture scene is one big image with a few rectangles over it: the software renderer
    // shows its first frame sooner, repaints only what changed and keeps no GPU copies. A
    // frame asked for is drawn on the next turn of the event loop instead of after Qt's
    // default 5 ms wait, so what is drawn follows the pointer closely. QT_QUICK_BACKEND and
    // QT_QPA_UPDATE_IDLE_TIME, when set, still decide.
    static void configure();
};
