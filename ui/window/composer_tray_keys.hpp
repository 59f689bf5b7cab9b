#pragma once

namespace velmo {

class ComposerModel;
struct KeyEvent;

// The keys of an open composer tray, offered on the keyboard monitor's composer route: Down and Up
// move the highlight (it stops at the first and last row), Return and keypad Enter choose the
// highlighted row, Escape dismisses; the send check swallows every other key. Nothing is taken
// while Ctrl, Alt or Super is held or an input method composes. The writing-notes form of the
// writing-help tray keeps its keys for its own fields but for a bare Escape. Main thread only.
struct ComposerTrayKeys {
    // True when the key was the tray's.
    static bool handle(const KeyEvent& event, ComposerModel& composer);
};

}  // namespace velmo
