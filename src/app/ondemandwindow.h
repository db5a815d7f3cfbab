#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

// A window the controller creates when it is first asked for and that deletes itself when
// the user closes it; asking again while it is open brings the same window forward.
template <typename Window> class OnDemandWindow
{
public:
    // `create` builds the window; it is called only when none is open.
    Window *show(const std::function<Window *()> &create)
    {
        if (!m_window) {
            m_window = create();
            QObject::connect(m_window.data(), &Window::closed, m_window.data(),
                             &QObject::deleteLater);
        }
        raise(m_window);
        return m_window;
    }

    Window *window() const { return m_window; }
    bool isVisible() const { return m_window && m_window->isVisible(); }

    // Hides and deletes the open window, if any.
    void destroy()
    {
        if (!m_window)
            return;
        m_window->hide();
        m_window->deleteLater();
        m_window = nullptr;
    }

    // For windows of which several may be open at once (message and error boxes).
    static Window *showTransient(Window *window)
    {
        QObject::connect(window, &Window::closed, window, &QObject::deleteLater);
        raise(window);
        return window;
    }

private:
    static void raise(Window *window)
    {
        window->show();
        window->raise();
        window->activateWindow();
    }

    QPointer<Window> m_window;
};
