#pragma once

#include <QString>
#include <QVector>

struct xcb_connection_t;

// Another program on the test display: a separate X connection that grabs key combinations the
// way a desktop's own shortcuts do, and counts the presses the server hands it.
class KeyGrabber
{
public:
    // X modifier bits.
    static constexpr quint16 Shift = 1;
    static constexpr quint16 Control = 4;

    KeyGrabber();
    ~KeyGrabber();
    KeyGrabber(const KeyGrabber &) = delete;
    KeyGrabber &operator=(const KeyGrabber &) = delete;

    bool isConnected() const { return m_connection != nullptr; }
    // False when another client holds the combination (the server answers BadAccess).
    bool grab(quint32 keysym, quint16 modifiers);
    void ungrabAll();
    // Key presses received so far.
    int presses();

private:
    struct Grab
    {
        quint8 keycode;
        quint16 modifiers;
    };

    xcb_connection_t *m_connection = nullptr;
    quint32 m_root = 0;
    QVector<Grab> m_grabs;
    int m_presses = 0;
};

// Types keys through XTEST, as `xdotool key` names them ("shift+ctrl+6").
bool pressKeys(const QString &keys);

// Turns NumLock, CapsLock or both on for its lifetime (the display starts with both off).
class LocksOn
{
public:
    LocksOn(bool numLock, bool capsLock);
    ~LocksOn();

private:
    bool m_numLock;
    bool m_capsLock;
};
