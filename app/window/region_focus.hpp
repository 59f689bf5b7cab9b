#pragma once
#include <sigc++/connection.h>
#include <sigc++/trackable.h>

#include <functional>
#include <memory>
#include <optional>

#include "ui/window/key_event.hpp"
#include "ui/window/window_regions.hpp"

typedef struct _GtkWidget GtkWidget;

namespace Gtk {
class Widget;
class Window;
}  // namespace Gtk

namespace velmo {

class InboxModel;

// The keyboard between the main window's regions: F6 and Shift+F6 move it to the next or previous
// region that can take it (sidebar, list, reading pane, title bar, going round), onto the
// sidebar's chosen place and the list's selected row as the model's ring puts it there, and onto
// the first control of the pane and the title bar. The list's and the sidebar's rings, which the
// model draws, follow the toolkit's focus, so the ring is always on the widget that has it: a Tab
// onto another control takes the ring off the row, and one into the list or onto the chosen place
// names that region as the keyboard's. Main thread only.
class RegionFocus : public sigc::trackable {
public:
    struct Parts {
        // The shown generation's columns, the list's rows and model; any may be missing.
        std::function<Gtk::Widget*()> sidebar;
        std::function<Gtk::Widget*()> list;
        std::function<Gtk::Widget*()> pane;
        // The thread list's rows, inside the list column.
        std::function<Gtk::Widget*()> rows;
        // The to-do list's rows, inside the list column while a to-do place shows (the list itself
        // keeps them one Tab stop).
        std::function<Gtk::Widget*()> todoRows;
        // Whether a widget lies in the sidebar's chosen place, which the model's ring marks.
        std::function<bool(const Gtk::Widget&)> isChosenPlace;
        std::function<std::shared_ptr<InboxModel>()> model;
        // Puts the keyboard on the list's selected row (the list itself when none shows).
        std::function<void()> focusList;
    };

    explicit RegionFocus(Parts parts);
    ~RegionFocus();
    RegionFocus(const RegionFocus&) = delete;
    RegionFocus& operator=(const RegionFocus&) = delete;

    // Attaches the keys to `host` (global to its window) and follows the window's focus.
    void install(Gtk::Window& window, Gtk::Widget& host);
    void uninstall();

    // Offered each key press the keyboard monitor passed: a Tab from the list's rows goes on past
    // the list (GTK 4.8's list moves it from row to row, and the list is one stop). True consumes.
    bool passedKey(const KeyEvent& event);
    // What F6 (forward) and Shift+F6 do; whether the keyboard moved.
    bool move(bool forward);
    // The region holding `focus`; none outside them all (a tray, the settings).
    [[nodiscard]] std::optional<WindowRegion> regionOf(GtkWidget* focus) const;

private:
    bool focusRegion(WindowRegion region);
    // Tab from the list's rows to the control after (or before) the list; false elsewhere.
    bool tabPastRows(bool forward);
    [[nodiscard]] Gtk::Widget* widgetOf(WindowRegion region) const;
    void followFocus();
    void followTodoRing(Gtk::Widget& focus);

    Parts parts_;
    Gtk::Window* window_ = nullptr;
    Gtk::Widget* host_ = nullptr;
    // A Tab is being handled: where the focus lands, the model's ring follows.
    bool isTabbing_ = false;
    struct Installed;
    std::unique_ptr<Installed> installed_;
};

}  // namespace velmo
