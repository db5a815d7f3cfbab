/*
 * Maps a key press to an editor action. With Control held, commandKey chooses among accept, copy,
 * save, share, undo and redo, and the first rule that matches wins. Without Control, a letter
 * picks a tool.
 */
#include "editor/editorkeys.h"

#include "common/sharetarget.h"
#include "editor/editortools.h"

namespace {

int shareForKey(int key)
{
    switch (key) {
    case Qt::Key_V:
        return ShareVK;
    case Qt::Key_O:
        return ShareOdnoklassniki;
    case Qt::Key_F:
        return ShareFacebook;
    case Qt::Key_T:
        return ShareTwitter;
    case Qt::Key_E:
        return ShareMail;
    default:
        // 0 means no share target, and commandKey reads it as false.
        return 0;
    }
}

EditorKeys::Result commandKey(int key, Qt::KeyboardModifiers modifiers, const EditorKeyState &state)
{
    using Result = EditorKeys::Result;
    const bool shift = modifiers.testFlag(Qt::ShiftModifier);
    // C and S match whatever else is held, so Ctrl+Shift+S saves too.
    if (key == Qt::Key_C && state.selectionEmpty)
        return {EditorKeys::CopyColour, 0, {}};
    if (key == Qt::Key_Return || key == Qt::Key_Enter)
        return {EditorKeys::Accept, 0, {}};
    // Reached only when the selection is not empty, because the rule above has already taken C
    // otherwise.
    if (key == Qt::Key_C)
        return {state.textSelected ? EditorKeys::CopyText : EditorKeys::Copy, 0, {}};
    if (key == Qt::Key_S)
        return {EditorKeys::Save, 0, {}};
    // Shift with V, O, F, T or E shares. Ctrl+Shift+C and Ctrl+Shift+S never get here, because
    // their rules come first.
    if (shift && shareForKey(key))
        return {EditorKeys::Share, shareForKey(key), {}};
    // Redo needs exactly Control and Shift; Ctrl+Shift+Alt+Z falls through to undo.
    if (key == Qt::Key_Z && modifiers == (Qt::ControlModifier | Qt::ShiftModifier))
        return {EditorKeys::Redo, 0, {}};
    if (key == Qt::Key_Z)
        return {EditorKeys::Undo, 0, {}};
    return Result();
}

} // namespace

EditorKeys::Result EditorKeys::action(int key, Qt::KeyboardModifiers modifiers, bool autoRepeat,
                                      const EditorKeyState &state)
{
    if (modifiers.testFlag(Qt::ControlModifier))
        return commandKey(key, modifiers, state);
    // Plain letters pick tools; a text being typed into keeps its letters.
    const QString tool = EditorTools::forKey(key);
    // Shift does not block a tool key, but Alt, Meta, a key repeat, an unfinished selection or
    // typing into a text does.
    if (tool.isEmpty() || autoRepeat || !state.selectionComplete || state.typingIntoText ||
        (modifiers & (Qt::AltModifier | Qt::MetaModifier)))
        return Result();
    return {PickTool, 0, tool};
}
