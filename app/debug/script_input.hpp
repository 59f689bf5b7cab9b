#pragma once
#include <string_view>

#include "ui/debug/script_keys.hpp"
#include "ui/design/geometry.hpp"
#include "ui/window/key_event.hpp"

namespace Gtk {
class Window;
}

namespace velmo {

// The input steps of a scripted run. Keys and typed text go first to the window's keyboard
// monitor as the key press its adapter would read; what the monitor leaves goes to the focused
// widget, text into its editable or text buffer. The pointer moves and presses through the X
// server's XTEST extension, so GTK's own gestures see it as a person's; off X the pointer steps
// log one line and do nothing. Main thread only; nothing is reported.

// The key press the monitor reads for a scripted key; the text-focus fields are the window's.
[[nodiscard]] KeyEvent scriptKeyEvent(const ScriptKey& key);
// The modifier change of a "release" step: every modifier key is up.
[[nodiscard]] KeyEvent scriptReleaseEvent();

void typeScriptKey(Gtk::Window& window, const ScriptKey& key);
void releaseScriptModifiers(Gtk::Window& window);

// The pointer at a point of the window's content (from its top left, in points).
void moveScriptPointer(Gtk::Window& window, Point point);
// A button down or up where the pointer is: the primary one (1) unless named, 3 the secondary.
void pressScriptButton(Gtk::Window& window, bool down, unsigned button = 1);

}  // namespace velmo
