#pragma once
#include <giomm/simpleactiongroup.h>
#include <gtkmm/eventcontrollerkey.h>
#include <gtkmm/gestureclick.h>
#include <gtkmm/popovermenu.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/gtk/weak_widget.hpp"
#include "ui/design/geometry.hpp"

namespace velmo {

// The popover behind the to-do views' context menus: a menu model filled afresh at each opening
// from the lines given then, whose entries name one action of a group on the host, so the click
// comes back as the chosen line's index. Main thread only.
class TodoMenuPopover {
public:
    struct Line {
        std::string title;
        // A divider stands before the line.
        bool followsDivider = false;
    };
    using Choose = std::function<void(std::size_t index)>;

    // The popover hangs from `host`, which must outlive it; `group` names the host's action group.
    TodoMenuPopover(Gtk::Widget& host, std::string group);
    ~TodoMenuPopover();
    TodoMenuPopover(const TodoMenuPopover&) = delete;
    TodoMenuPopover& operator=(const TodoMenuPopover&) = delete;

    // Shows the lines at a point of `source` (its middle when none); a click calls `choose` with
    // the line's index after the menu has closed. False when `source` is not laid out in the host.
    bool open(const std::vector<Line>& lines, Gtk::Widget& source, std::optional<Point> at, Choose choose);
    void close();
    [[nodiscard]] bool isOpen() const;
    // A secondary click on `widget` (which must outlive the menu) calls `open` with its point, and
    // the Menu key or Shift+F10 with the keyboard on it with a point below its middle.
    void openOnSecondaryClick(Gtk::Widget& widget, std::function<bool(Point)> open);
    [[nodiscard]] Gtk::PopoverMenu& popover() noexcept { return popover_; }

private:
    Gtk::Widget& host_;
    std::string group_;
    Gtk::PopoverMenu popover_;
    // What the menu was opened for, which takes the keyboard back when it closes.
    std::unique_ptr<WeakWidget> opener_;
    Glib::RefPtr<Gio::SimpleActionGroup> actions_;
    std::size_t lineCount_ = 0;
    Choose choose_;
    Gtk::Widget* clicked_ = nullptr;
    Glib::RefPtr<Gtk::EventControllerKey> menuKeys_;
    Glib::RefPtr<Gtk::GestureClick> secondary_;
};

// A menu's lines from entries that carry a title and whether a divider precedes them.
template <typename Entry>
[[nodiscard]] std::vector<TodoMenuPopover::Line> todoMenuLines(const std::vector<Entry>& entries) {
    std::vector<TodoMenuPopover::Line> lines;
    lines.reserve(entries.size());
    for (const Entry& entry : entries) lines.push_back({entry.title, entry.followsDivider});
    return lines;
}

}  // namespace velmo
