#pragma once
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <sigc++/connection.h>
#include <sigc++/signal.h>

#include <functional>
#include <memory>

#include "app/design/control_surface.hpp"
#include "app/gtk/single_child_widget.hpp"
#include "ui/window/sidebar_row_look.hpp"

namespace velmo {

class HoverReader;

// One place of the sidebar: its rounded ground for the selected, held and hovered states, the
// keyboard ring inside it, and the raised state the marks inside follow (the pointer rests on it
// or holds it). The held flag is set by the sidebar buttons inside it (`SidebarLabel`) and lasts
// as long as the row. Content goes into `content()`, a row spaced 8 points apart, 8 points in from
// either side. Main thread only.
class SidebarRow : public SingleChildWidget {
public:
    using RaisedChanged = sigc::signal<void(bool)>;

    SidebarRow();
    ~SidebarRow() override;

    void setSelected(bool selected);
    void setShowsFocusRing(bool shows);
    // Written by the sidebar button inside while the pointer holds it.
    void setPressed(bool pressed);
    // A drop target over the row: the selected ground and the ring inside, at once.
    void setDropHighlighted(bool highlighted);

    [[nodiscard]] bool isSelected() const noexcept { return isSelected_; }
    [[nodiscard]] bool isPressed() const noexcept { return isPressed_; }
    [[nodiscard]] bool showsFocusRing() const noexcept { return showsFocusRing_; }
    [[nodiscard]] bool isDropHighlighted() const noexcept { return isDropHighlighted_; }
    // The keyboard is on the row's button and the window shows keyboard focus: its ring shows.
    [[nodiscard]] bool hasKeyboardFocus() const;
    [[nodiscard]] SidebarRowLook look() const;
    [[nodiscard]] Gtk::Box& content() noexcept { return content_; }
    [[nodiscard]] RaisedChanged& signalRaisedChanged() noexcept { return raisedChanged_; }

    // The nearest row around `widget`, the widget itself included.
    [[nodiscard]] static SidebarRow* enclosing(Gtk::Widget& widget) noexcept;

protected:
    void snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) override;

private:
    void update();

    Gtk::Box content_;
    bool isSelected_ = false;
    bool isPressed_ = false;
    bool showsFocusRing_ = false;
    bool isDropHighlighted_ = false;
    bool isHovered_ = false;
    bool wasRaised_ = false;
    std::unique_ptr<HoverReader> hover_;
    RaisedChanged raisedChanged_;
    sigc::connection windowFocusVisible_;
};

// Lets a mark deep inside a row follow the row's raised state; outside any row it is never
// raised. `content` is called at once and on every change; it follows the widget into another row.
class SidebarRaisedReader {
public:
    using Content = std::function<void(bool raised)>;

    SidebarRaisedReader(Gtk::Widget& widget, Content content);
    ~SidebarRaisedReader();
    SidebarRaisedReader(const SidebarRaisedReader&) = delete;
    SidebarRaisedReader& operator=(const SidebarRaisedReader&) = delete;

    [[nodiscard]] bool isRaised() const noexcept { return raised_; }

private:
    void attach();
    void show(bool raised);

    Gtk::Widget& widget_;
    Content content_;
    SidebarRow* row_ = nullptr;
    bool raised_ = false;
    sigc::connection raisedChanged_;
    sigc::connection parentChanged_;
    sigc::connection mapped_;
};

// Takes the theme's looks off a toolkit button: it only clicks, takes keys and speaks.
void plainSidebarButton(Gtk::Button& button);

// The button of every sidebar place: a plain toolkit button (click, key activation, the button
// role) in a control surface with the chip ring, around a label of the caller's. While the
// pointer or a key holds it, it tells the row around it, which then draws itself held; outside a
// row it is a plain button. Main thread only.
class SidebarLabel : public ControlSurface {
public:
    // `label` stays the caller's and must outlive the button.
    SidebarLabel(Gtk::Widget& label, std::function<void()> action);
    ~SidebarLabel() override;

    void setAction(std::function<void()> action) { action_ = std::move(action); }
    // The spoken name and hint; the selected state for assistive technologies.
    void setAccessible(const std::string& label, const std::string& hint);
    // The key that runs the button, read as its shortcut ("Control+comma").
    void setKeyShortcuts(const std::string& keys);
    void setAccessibleSelected(bool selected);

    [[nodiscard]] Gtk::Button& button() noexcept { return button_; }
    [[nodiscard]] const std::string& accessibleLabel() const noexcept { return accessibleLabel_; }
    [[nodiscard]] const std::string& accessibleHint() const noexcept { return accessibleHint_; }
    [[nodiscard]] const std::string& keyShortcuts() const noexcept { return keyShortcuts_; }
    [[nodiscard]] bool isAccessibleSelected() const noexcept { return accessibleSelected_; }

private:
    void pressChanged(bool pressed);

    Gtk::Button button_;
    std::function<void()> action_;
    bool buttonPressed_ = false;
    std::string accessibleLabel_;
    std::string accessibleHint_;
    std::string keyShortcuts_;
    bool accessibleSelected_ = false;
};

}  // namespace velmo
