#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/debug/window_steps.hpp"

namespace Gtk {
class Widget;
class Window;
}  // namespace Gtk

namespace velmo {

// The window steps of a scripted run (their arguments and report lines are ui/debug's). The
// window's content is its child: the window's own title bar and shadow stand around it. A resize
// goes through the X server, as a window manager's would; off X the resizing and activating steps
// log one line and do nothing. Main thread only; nothing is reported.

// "resize": the content gets this size, the window's top edge where it stands. False when the
// resize could not be asked for (no child, no surface, not on X).
bool resizeScriptWindow(Gtk::Window& window, Size content);

// "sweep": resizes the content to each width of the sweep in turn, at the height it has now, one
// width per turn of the main loop; a step lasts from the resize until the frame clock has painted
// the new width (2 s at most, logged), then the events and work pending run before the next. At
// the end the report goes to "velmo-resize.txt" (into `folder`, else the private diagnostics
// folder). The window is held weakly: once it has gone or closed, the sweep stops and writes no
// report.
void runResizeSweep(Gtk::Window& window, ResizeSweep sweep, std::optional<std::filesystem::path> folder = std::nullopt);

// "scroll": the thread list of the window's main window to its end, its middle or its top.
void scrollScriptList(Gtk::Window& window, std::string_view argument);
// "settingsscroll": the scrolled view under a point 0.6 of the content's width in and halfway
// down (the settings' content pane, when the settings are open) to that share of its length.
void scrollScriptSettings(Gtk::Window& window, std::string_view argument);

// "flash": every scrolled window of the content, depth first in the order they are laid out
// (popovers, which are windows of their own, left out), as "velmo-scrollers.txt" lists them.
[[nodiscard]] std::vector<std::string> scrollerLines(Gtk::Widget& root);
void writeScrollersFile(Gtk::Window& window, std::optional<std::filesystem::path> folder = std::nullopt);

// "activate": "back" gives the keyboard back to the window that was active before the last
// "activate" brought this one forward (nothing when none did); any other word remembers the active
// window and brings this one forward and makes it active.
void activateScriptWindow(Gtk::Window& window, std::string_view argument);

}  // namespace velmo
