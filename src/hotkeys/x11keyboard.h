#pragma once

#include <QVector>
#include <Qt>

// What the X server says about the keyboard: which keys make a symbol, which symbol a key makes,
// and which modifier bits Alt, Meta and NumLock have. Off X11 (the offscreen platform, Wayland
// without XWayland) every question gets an empty answer.
class X11Keyboard
{
public:
    struct ModifierBits
    {
        quint16 alt = 0;
        quint16 meta = 0;
        quint16 numLock = 0;
    };

    static bool isAvailable();

    // The X key symbol of a Qt key, whatever the keyboard; 0 when it has none.
    static quint32 keysymForQtKey(int key);

    // Every key that makes the symbol, at any shift level.
    static QVector<quint8> keycodes(quint32 keysym);

    // The symbol a key makes with no modifier held ("6" for the key that gives "^" with Shift).
    static quint32 baseKeysym(quint8 keycode);

    // Read from the server's modifier map; the usual Mod1, Mod4 and Mod2 where a key is missing.
    static ModifierBits modifierBits();

    // The X modifier mask for Qt's Shift, Control, Alt and Meta.
    static quint16 modifierMask(Qt::KeyboardModifiers modifiers, const ModifierBits &bits);
};
