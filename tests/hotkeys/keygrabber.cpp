/*
 * A second X client for the hotkey tests: it opens its own connection to the default display,
 * grabs key combinations on the root window of the first screen, and counts the key presses the
 * server sends it. grab() and ungrabAll() keep m_grabs in step with the server, and presses()
 * drains the pending events into a running total. pressKeys() types through the xdotool program,
 * and LocksOn toggles NumLock and CapsLock on construction and toggles them again on destruction.
 */
#include "hotkeys/keygrabber.h"

#include <QProcess>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <cstdlib>

KeyGrabber::KeyGrabber()
{
    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    // On failure the connection is closed and m_connection stays null, so grab() and presses()
    // then give false or 0 and the destructor skips its clean-up.
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return;
    }
    m_connection = connection;
    m_root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
}

KeyGrabber::~KeyGrabber()
{
    if (!m_connection)
        return;
    ungrabAll();
    xcb_disconnect(m_connection);
}

bool KeyGrabber::grab(quint32 keysym, quint16 modifiers)
{
    if (!m_connection)
        return false;
    xcb_key_symbols_t *symbols = xcb_key_symbols_alloc(m_connection);
    xcb_keycode_t *codes = xcb_key_symbols_get_keycode(symbols, keysym);
    // Only the first keycode bound to the keysym is grabbed; 0 means no key on this keyboard gives
    // it.
    const xcb_keycode_t keycode = codes ? codes[0] : 0;
    std::free(codes);
    xcb_key_symbols_free(symbols);
    if (keycode == 0)
        return false;

    // The checked request plus xcb_request_check waits for the server's answer, so a refusal shows
    // up as an error here instead of later as an event.
    xcb_generic_error_t *error = xcb_request_check(
        m_connection, xcb_grab_key_checked(m_connection, 1, m_root, modifiers, keycode,
                                           XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
    if (error) {
        std::free(error);
        return false;
    }
    // Remembered so ungrabAll() can release exactly these grabs.
    m_grabs << Grab{keycode, modifiers};
    return true;
}

void KeyGrabber::ungrabAll()
{
    for (const Grab &grab : qAsConst(m_grabs))
        xcb_ungrab_key(m_connection, grab.keycode, m_root, grab.modifiers);
    m_grabs.clear();
    // A round trip, so the keys are free before anyone else asks for them.
    free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
}

int KeyGrabber::presses()
{
    if (!m_connection)
        return 0;
    while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection)) {
        // Masking with 0x7f also counts key presses that were delivered with the sent-event bit
        // set.
        if ((event->response_type & 0x7f) == XCB_KEY_PRESS)
            ++m_presses;
        std::free(event);
    }
    return m_presses;
}

bool pressKeys(const QString &keys)
{
    // True only when xdotool ran and exited with status 0.
    return QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), keys}) == 0;
}

LocksOn::LocksOn(bool numLock, bool capsLock) : m_numLock(numLock), m_capsLock(capsLock)
{
    if (m_numLock)
        pressKeys(QStringLiteral("Num_Lock"));
    if (m_capsLock)
        pressKeys(QStringLiteral("Caps_Lock"));
}

LocksOn::~LocksOn()
{
    if (m_numLock)
        pressKeys(QStringLiteral("Num_Lock"));
    if (m_capsLock)
        pressKeys(QStringLiteral("Caps_Lock"));
}
