/*
 * Base window that keeps named values in a hash and reports each change through a signal. Size
 * setters fix one dimension by pinning its minimum and maximum. close(), hide() and show() emit
 * their signal before calling QWidget's version.
 */
#include "windows/basicwindow.h"

BasicWindow::BasicWindow(QWidget *parent) : QWidget(parent) {}

void BasicWindow::setData(const QString &name, const QVariant &value)
{
    m_data.insert(name, value);
    emit dataChanged(name, value);
}

void BasicWindow::setWidth(int width)
{
    // A width equal to the current one changes nothing and emits nothing; for example,
    // setWidth(300) on a window 300 wide returns here.
    if (width == this->width())
        return;
    // Setting the minimum and maximum to the same value fixes the width, so neither the user nor a
    // layout can resize it.
    setMinimumWidth(width);
    setMaximumWidth(width);
    emit widthChanged(width);
}

void BasicWindow::setHeight(int height)
{
    if (height == this->height())
        return;
    setMinimumHeight(height);
    setMaximumHeight(height);
    emit heightChanged(height);
}

void BasicWindow::setupUi()
{
    // Called from a subclass constructor, the virtual call reaches that subclass's init(); called
    // from BasicWindow's own constructor it would reach only the empty base version.
    init();
}

bool BasicWindow::close()
{
    // closed() goes out before QWidget::close(), so listeners see the window while it is still
    // open.
    emit closed();
    return QWidget::close();
}

void BasicWindow::hide()
{
    emit hided();
    QWidget::hide();
}

void BasicWindow::show()
{
    emit showed();
    QWidget::show();
}
