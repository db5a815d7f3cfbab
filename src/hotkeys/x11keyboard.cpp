/*
 * Answers keyboard questions by asking the X server through xcb: the X symbol of a Qt key, the
 * keys that make a symbol, the unshifted symbol of a key, and which of Mod1 to Mod5 carry Alt,
 * Super and NumLock. Each query allocates a fresh key-symbols table, freed by a unique_ptr
 * deleter, and replies from libxcb are released with std::free. Every public query checks
 * isAvailable first, so off X11 it answers with an empty vector, 0 or the default bits.
 */
#include "hotkeys/x11keyboard.h"

#include <QX11Info>

#include <X11/keysym.h>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <cstdlib>
#include <initializer_list>
#include <memory>

namespace {

struct KeySymbolsFree
{
    // Frees the table xcb_key_symbols_alloc returned; unique_ptr does not call this for a null
    // pointer.
    void operator()(xcb_key_symbols_t *symbols) const { xcb_key_symbols_free(symbols); }
};
using KeySymbols = std::unique_ptr<xcb_key_symbols_t, KeySymbolsFree>;

struct MallocFree
{
    // libxcb hands out keycode lists and replies from malloc, so they must go back through free.
    void operator()(void *memory) const { std::free(memory); }
};

// Asked afresh each time: the keyboard map changes when the user switches keyboards or layouts.
KeySymbols keySymbols()
{
    return KeySymbols(xcb_key_symbols_alloc(QX11Info::connection()));
}

QVector<quint8> keycodesIn(xcb_key_symbols_t *symbols, quint32 keysym)
{
    QVector<quint8> result;
    // A null table or keysym 0 has no keys to look up.
    if (!symbols || keysym == 0)
        return result;
    std::unique_ptr<xcb_keycode_t, MallocFree> codes(
        xcb_key_symbols_get_keycode(symbols, xcb_keysym_t(keysym)));
    // The list ends with XCB_NO_SYMBOL; a null list, when no key makes the symbol, gives an empty
    // result. One key can carry the symbol at several levels, hence the duplicate check.
    for (const xcb_keycode_t *code = codes.get(); code && *code != XCB_NO_SYMBOL; ++code) {
        if (!result.contains(*code))
            result << *code;
    }
    return result;
}

struct KeyPair
{
    int qtKey;
    quint32 keysym;
};

// Keys outside the Latin-1 and function-key ranges; Backtab is Shift+Tab, so it maps to the Tab
// symbol.
const KeyPair kSpecialKeys[] = {
    {Qt::Key_Escape, XK_Escape},  {Qt::Key_Tab, XK_Tab},
    {Qt::Key_Backtab, XK_Tab},    {Qt::Key_Backspace, XK_BackSpace},
    {Qt::Key_Return, XK_Return},  {Qt::Key_Enter, XK_KP_Enter},
    {Qt::Key_Insert, XK_Insert},  {Qt::Key_Delete, XK_Delete},
    {Qt::Key_Pause, XK_Pause},    {Qt::Key_Print, XK_Print},
    {Qt::Key_SysReq, XK_Sys_Req}, {Qt::Key_Home, XK_Home},
    {Qt::Key_End, XK_End},        {Qt::Key_Left, XK_Left},
    {Qt::Key_Up, XK_Up},          {Qt::Key_Right, XK_Right},
    {Qt::Key_Down, XK_Down},      {Qt::Key_PageUp, XK_Prior},
    {Qt::Key_PageDown, XK_Next},  {Qt::Key_Menu, XK_Menu},
};

} // namespace

bool X11Keyboard::isAvailable()
{
    return QX11Info::isPlatformX11() && QX11Info::connection();
}

quint32 X11Keyboard::keysymForQtKey(int key)
{
    // Latin-1 keys share their codes with X; X names letters by their lower case.
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return quint32(key - Qt::Key_A + XK_a);
    // Space (0x20) through asciitilde (0x7e) have the same codes in Qt and X.
    if (key >= Qt::Key_Space && key <= Qt::Key_AsciiTilde)
        return quint32(key);
    // F1 to F35 run consecutively in both, so an offset maps them.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F35)
        return quint32(key - Qt::Key_F1 + XK_F1);
    for (const KeyPair &pair : kSpecialKeys) {
        if (pair.qtKey == key)
            return pair.keysym;
    }
    return 0;
}

QVector<quint8> X11Keyboard::keycodes(quint32 keysym)
{
    if (!isAvailable())
        return {};
    return keycodesIn(keySymbols().get(), keysym);
}

quint32 X11Keyboard::baseKeysym(quint8 keycode)
{
    if (!isAvailable() || keycode == 0)
        return 0;
    const KeySymbols symbols = keySymbols();
    // Column 0 is the symbol the key makes without Shift in its first group.
    return symbols ? xcb_key_symbols_get_keysym(symbols.get(), keycode, 0) : 0;
}

X11Keyboard::ModifierBits X11Keyboard::modifierBits()
{
    ModifierBits bits;
    // The usual assignments, kept whenever the server's map cannot be read or lacks the key.
    bits.alt = XCB_MOD_MASK_1;
    bits.meta = XCB_MOD_MASK_4;
    bits.numLock = XCB_MOD_MASK_2;
    if (!isAvailable())
        return bits;

    xcb_connection_t *connection = QX11Info::connection();
    std::unique_ptr<xcb_get_modifier_mapping_reply_t, MallocFree> map(
        xcb_get_modifier_mapping_reply(connection, xcb_get_modifier_mapping(connection), nullptr));
    const KeySymbols symbols = keySymbols();
    if (!map || !symbols)
        return bits;

    const xcb_keycode_t *mapped = xcb_get_modifier_mapping_keycodes(map.get());
    const int perModifier = map->keycodes_per_modifier;
    // Gathers every keycode that makes one of the symbols and returns the bit of the first
    // modifier row among Mod1 to Mod5 that holds any of them.
    auto bitOf = [&](std::initializer_list<quint32> keysyms, quint16 usual) -> quint16 {
        QVector<quint8> wanted;
        for (quint32 keysym : keysyms)
            wanted += keycodesIn(symbols.get(), keysym);
        // Shift, Lock and Control are fixed; the others live on Mod1 to Mod5.
        for (int modifier = 3; modifier < 8; ++modifier) {
            for (int i = 0; i < perModifier; ++i) {
                // The map is eight rows (Shift, Lock, Control, Mod1 to Mod5) of
                // keycodes_per_modifier entries each, with 0 in unused slots; with 2 per row, Mod4
                // (index 6) is entries 12 and 13, and its bit is 1 << 6.
                const xcb_keycode_t code = mapped[modifier * perModifier + i];
                if (code != 0 && wanted.contains(code))
                    return quint16(1 << modifier);
            }
        }
        return usual;
    };
    bits.alt = bitOf({XK_Alt_L, XK_Alt_R}, bits.alt);
    bits.meta = bitOf({XK_Super_L, XK_Super_R}, bits.meta);
    bits.numLock = bitOf({XK_Num_Lock}, bits.numLock);
    return bits;
}

// Alt and Meta take the bits found by modifierBits; NumLock is never put into the mask.
quint16 X11Keyboard::modifierMask(Qt::KeyboardModifiers modifiers, const ModifierBits &bits)
{
    quint16 mask = 0;
    if (modifiers & Qt::ShiftModifier)
        mask |= XCB_MOD_MASK_SHIFT;
    if (modifiers & Qt::ControlModifier)
        mask |= XCB_MOD_MASK_CONTROL;
    if (modifiers & Qt::AltModifier)
        mask |= bits.alt;
    if (modifiers & Qt::MetaModifier)
        mask |= bits.meta;
    return mask;
}
