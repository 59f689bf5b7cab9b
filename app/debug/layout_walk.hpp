#pragma once
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "ui/debug/layout_walk.hpp"

namespace Gtk {
class Widget;
class Window;
}  // namespace Gtk

namespace velmo {

// The "walk" step of a scripted run: every drawn widget under a root (a window or a popover),
// each label and text view measured against the room its text needs, each child's bounds held
// against its parent's. Scrolled views, lists and text views may hold children past their edges
// (that is scrolling), so their children are not held against them, and what a scrolled view
// hides is not a cut. Popovers are roots of their own. Main thread only.
[[nodiscard]] std::vector<LayoutFinding> walkLayout(Gtk::Widget& root);

// Walks every mapped window of the process and the popovers open over them, and adds a line
// "VIEW WIDTH: walked N widgets" and one line per finding (`layoutFindingLine`, the width the
// window's content's) to the lines of the walks before it in the run, which go whole to
// "velmo-layout.txt" (into `folder`, else the private diagnostics folder).
void writeLayoutWalk(Gtk::Window& window, std::string_view view, const std::optional<std::filesystem::path>& folder = std::nullopt);

}  // namespace velmo
