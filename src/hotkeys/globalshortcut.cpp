/*
 * Grabs key combinations on the X root window and turns their presses into activated() signals on
 * GlobalShortcut objects. A GlobalShortcut maps its first key to keycodes and X modifier bits,
 * then acquires each combination from a process-wide GrabTable. The table grabs on the server only
 * for the first owner of a combination and ungrabs only when its last owner leaves. While it holds
 * any grab, it filters native xcb events and queues activated() for every owner of the pressed
 * combination. When its last grab is gone, the table uninstalls itself and is deleted.
 */
#include "hotkeys/globalshortcut.h"

#include "common/tracecategories.h"
#include "hotkeys/x11keyboard.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QHash>
#include <QList>
#include <QX11Info>

#include <xcb/xcb.h>

#include <cstdlib>

namespace {

// These are the key modifiers that count. Lock (CapsLock) and the pointer button bits are left
// out, and the NumLock bit is subtracted later in the filter.
constexpr quint16 kKeyModifiers = XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 |
                                  XCB_MOD_MASK_2 | XCB_MOD_MASK_3 | XCB_MOD_MASK_4 | XCB_MOD_MASK_5;

quint32 grabId(quint8 keycode, quint16 modifiers)
{
    // The keycode sits in the low 8 bits and the modifiers above it: keycode 38 with Control (4)
    // gives 4<<8 | 38 = 1062. release() splits the id back the same way.
    return quint32(modifiers) << 8 | keycode;
}

QString describe(const QKeySequence &sequence)
{
    return sequence.toString(QKeySequence::PortableText);
}

// X grabs match the modifier state exactly, so a lit NumLock or CapsLock would hide the
// combination: each one is grabbed four times.
QVector<quint16> lockVariants(quint16 numLock)
{
    // With NumLock on Mod2 (0x10) this gives {0, 0x10, 0x02, 0x12}. grabOnServer matches errors to
    // variants by this order.
    return {0, numLock, XCB_MOD_MASK_LOCK, quint16(numLock | XCB_MOD_MASK_LOCK)};
}

void ungrabOnServer(quint8 keycode, quint16 modifiers, quint16 numLock)
{
    xcb_connection_t *connection = QX11Info::connection();
    for (quint16 variant : lockVariants(numLock))
        xcb_ungrab_key(connection, keycode, QX11Info::appRootWindow(), modifiers | variant);
    xcb_flush(connection);
}

GlobalShortcut::Status grabOnServer(quint8 keycode, quint16 modifiers, quint16 numLock)
{
    xcb_connection_t *connection = QX11Info::connection();
    const QVector<quint16> variants = lockVariants(numLock);
    QVector<xcb_void_cookie_t> cookies;
    for (quint16 variant : variants)
        cookies << xcb_grab_key_checked(connection, 0, QX11Info::appRootWindow(),
                                        modifiers | variant, keycode, XCB_GRAB_MODE_ASYNC,
                                        XCB_GRAB_MODE_ASYNC);

    // Checked requests: the answer comes back here instead of to Qt's error handler.
    GlobalShortcut::Status status = GlobalShortcut::Registered;
    QVector<quint16> granted;
    for (int i = 0; i < cookies.size(); ++i) {
        xcb_generic_error_t *error = xcb_request_check(connection, cookies.at(i));
        if (!error) {
            granted << variants.at(i);
            continue;
        }
        // The first error decides the status: XCB_ACCESS means another client holds the
        // combination, and any other error counts as an unknown key.
        if (status == GlobalShortcut::Registered)
            status = error->error_code == XCB_ACCESS ? GlobalShortcut::Taken
                                                     : GlobalShortcut::UnknownKey;
        std::free(error);
    }
    // On any failure the variants that were granted are ungrabbed, so the server is never left
    // holding only part of the combination.
    if (status != GlobalShortcut::Registered) {
        for (quint16 variant : granted)
            xcb_ungrab_key(connection, keycode, QX11Info::appRootWindow(), modifiers | variant);
        xcb_flush(connection);
    }
    return status;
}

// Every combination this process holds, with the shortcuts that share it; it watches the X
// events only while something is grabbed.
class GrabTable : public QAbstractNativeEventFilter
{
public:
    static GrabTable *instance()
    {
        // The table is created and its filter installed on first use, which requires a
        // QCoreApplication to exist.
        if (!s_table) {
            s_table = new GrabTable;
            QCoreApplication::instance()->installNativeEventFilter(s_table);
        }
        return s_table;
    }

    static void releaseAll(GlobalShortcut *owner, const QVector<quint32> &ids)
    {
        if (!s_table)
            return;
        for (quint32 id : ids)
            s_table->release(owner, id);
        // When nothing is grabbed any more, the filter is removed and the table is deleted; the
        // next acquire creates a new one.
        if (s_table->m_grabs.isEmpty()) {
            QCoreApplication::instance()->removeNativeEventFilter(s_table);
            delete s_table;
            s_table = nullptr;
        }
    }

    GlobalShortcut::Status acquire(GlobalShortcut *owner, quint8 keycode, quint16 modifiers,
                                   quint16 numLock)
    {
        const quint32 id = grabId(keycode, modifiers);
        auto grab = m_grabs.find(id);
        // Two shortcuts of this program with one combination share the grab.
        if (grab == m_grabs.end()) {
            const GlobalShortcut::Status status = grabOnServer(keycode, modifiers, numLock);
            if (status != GlobalShortcut::Registered)
                return status;
            grab = m_grabs.insert(id, Grab{{}, numLock});
            // The filter strips this NumLock bit from every press. It follows the most recent new
            // grab.
            m_numLock = numLock;
        }
        grab->owners << owner;
        return GlobalShortcut::Registered;
    }

    bool nativeEventFilter(const QByteArray &eventType, void *message, long *) override
    {
        if (eventType != "xcb_generic_event_t")
            return false;
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        // The mask 0x7f drops the flag X sets on events sent by clients, so those presses match
        // too.
        if ((event->response_type & 0x7f) != XCB_KEY_PRESS)
            return false;
        const auto *press = reinterpret_cast<const xcb_key_press_event_t *>(event);
        // Grabs report on the root window; presses in Zelto's own windows are not hotkeys.
        if (press->event != press->root)
            return false;
        // Lock bits and button bits are cleared. With NumLock lit, Ctrl (0x04) + NumLock (0x10) on
        // keycode 38 becomes 0x04 and finds id 1062, the same id that was grabbed without locks.
        const quint16 modifiers = press->state & kKeyModifiers & ~m_numLock;
        const auto grab = m_grabs.constFind(grabId(press->detail, modifiers));
        if (grab == m_grabs.constEnd())
            return false;
        // Every owner sharing the combination gets a queued call. isEnabled is checked when the
        // call is delivered, not when it is queued. Returning true keeps the press from Qt.
        for (GlobalShortcut *owner : grab->owners) {
            qCDebug(lcHotkeys) << "hotkey pressed:" << describe(owner->shortcut());
            // Through the event loop: a slot may open windows or drop this very shortcut.
            QMetaObject::invokeMethod(
                owner,
                [owner] {
                    if (owner->isEnabled())
                        emit owner->activated();
                },
                Qt::QueuedConnection);
        }
        return true;
    }

private:
    // numLock is the bit used when the combination was grabbed, so the ungrab removes the same
    // four variants.
    struct Grab
    {
        QList<GlobalShortcut *> owners;
        quint16 numLock;
    };

    void release(GlobalShortcut *owner, quint32 id)
    {
        auto grab = m_grabs.find(id);
        if (grab == m_grabs.end())
            return;
        // removeAll also drops an owner that was added more than once. The server ungrab happens
        // only when no owner remains.
        grab->owners.removeAll(owner);
        if (!grab->owners.isEmpty())
            return;
        ungrabOnServer(quint8(id & 0xff), quint16(id >> 8), grab->numLock);
        m_grabs.erase(grab);
    }

    static GrabTable *s_table;
    QHash<quint32, Grab> m_grabs;
    quint16 m_numLock = XCB_MOD_MASK_2;
};

GrabTable *GrabTable::s_table = nullptr;

} // namespace

GlobalShortcut::GlobalShortcut(QObject *parent) : QObject(parent) {}

GlobalShortcut::GlobalShortcut(const QKeySequence &shortcut, QObject *parent) : QObject(parent)
{
    setShortcut(shortcut);
}

GlobalShortcut::~GlobalShortcut()
{
    // Gives the combination back, or drops this owner from a shared grab, before the object goes
    // away.
    release();
}

bool GlobalShortcut::setShortcut(const QKeySequence &shortcut)
{
    // The old combination is released first, so it stops firing even when the new grab fails.
    release();
    m_shortcut = shortcut;
    return grab();
}

void GlobalShortcut::setEnabled(bool enabled)
{
    // Skipping a repeated call keeps grab() from acquiring the same combinations a second time.
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    if (enabled)
        grab();
    else
        release();
}

bool GlobalShortcut::grab()
{
    // An empty or disabled shortcut ends here with status Inactive and no grab.
    m_status = Inactive;
    if (m_shortcut.isEmpty() || !m_enabled)
        return false;
    const QString text = describe(m_shortcut);
    if (!X11Keyboard::isAvailable()) {
        m_status = Unsupported;
        qCDebug(lcHotkeys) << "global hotkeys need an X11 session:" << text << "is not grabbed";
        return false;
    }

    // Only the first key counts. Its int holds both the key and the modifier flags, which are
    // split below.
    const int combined = m_shortcut[0];
    // One keysym may be produced by several keycodes, and each of them is grabbed.
    const QVector<quint8> keycodes = X11Keyboard::keycodes(
        X11Keyboard::keysymForQtKey(combined & ~int(Qt::KeyboardModifierMask)));
    if (keycodes.isEmpty()) {
        m_status = UnknownKey;
        qCWarning(lcHotkeys) << "no key on this keyboard makes" << text;
        return false;
    }
    // Qt modifiers are turned into the X modifier bits of the current keyboard map. The NumLock
    // bit comes from the same map.
    const X11Keyboard::ModifierBits bits = X11Keyboard::modifierBits();
    const quint16 modifiers = X11Keyboard::modifierMask(
        Qt::KeyboardModifiers(combined & int(Qt::KeyboardModifierMask)), bits);

    for (quint8 keycode : keycodes) {
        const Status status =
            GrabTable::instance()->acquire(this, keycode, modifiers, bits.numLock);
        // All or nothing: release() drops the keycodes grabbed so far. The status is set after it,
        // because release() resets it to Inactive.
        if (status != Registered) {
            release();
            m_status = status;
            if (status == Taken)
                qCWarning(lcHotkeys) << "cannot grab" << text << "- another program holds it";
            else
                qCWarning(lcHotkeys) << "the X server refused to grab" << text;
            return false;
        }
        // Only granted combinations are recorded, so release() never gives back one this shortcut
        // did not acquire.
        m_grabs << grabId(keycode, modifiers);
    }
    m_status = Registered;
    qCDebug(lcHotkeys) << "grabbed" << text;
    return true;
}

void GlobalShortcut::release()
{
    GrabTable::releaseAll(this, m_grabs);
    m_grabs.clear();
    m_status = Inactive;
}
