#pragma once

#include "windows/basicwindow.h"

// An empty window the controller keeps hidden and off-screen while a capture runs.
class MainToolWidget : public BasicWindow
{
    Q_OBJECT

public:
    explicit MainToolWidget(QWidget *parent = nullptr);
};
