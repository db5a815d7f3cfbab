/*
 * Runs only the base setup; init() is the empty base version.
 */
#include "windows/maintoolwidget.h"

MainToolWidget::MainToolWidget(QWidget *parent) : BasicWindow(parent)
{
    setupUi();
}
