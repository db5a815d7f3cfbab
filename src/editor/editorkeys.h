#pragma once

#include <QString>
#include <Qt>

// What an editor window knows about itself when a key arrives.
struct EditorKeyState
{
    // Nothing is selected yet (capture window only: width and height 0).
    bool selectionEmpty = false;
    // Tools are picked by letter only once the selection is made.
    bool selectionComplete = true;
    // The current item is a text with selected text.
    bool textSelected = false;
    // A text is being typed into: its letters are not tool keys.
    bool typingIntoText = false;
};

// The key rules every editor window shares: a pure function from a key, the live modifiers and
// the window's state to what the window should do. "Ctrl" is the Control bit of the live
// keyboard state, which the scenes show as the command key.
class EditorKeys
{
public:
    enum Action {
        None,
        Accept,     // upload the capture
        Copy,       // the picture to the clipboard
        CopyText,   // the selected text of the current text item to the clipboard
        CopyColour, // the colour under the loupe to the clipboard
        Save,
        Share, // hand the link to `share` (a ShareTarget)
        Undo,
        Redo,
        PickTool // choose `tool`
    };

    struct Result
    {
        Action action = None;
        int share = 0;
        QString tool;

        bool operator==(const Result &other) const
        {
            return action == other.action && share == other.share && tool == other.tool;
        }
    };

    static Result action(int key, Qt::KeyboardModifiers modifiers, bool autoRepeat,
                         const EditorKeyState &state);
};
