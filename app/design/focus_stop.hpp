#pragma once
#include <functional>
#include <memory>
#include <vector>

#include "app/gtk/single_child_widget.hpp"

namespace velmo {

// Space and Return on `widget` call `press` on every press and every repeat and go no further, as
// on a button; other keys pass on.
void pressOnSpaceAndReturn(Gtk::Widget& widget, std::function<void()> press);

// Turns its content into one keyboard stop: nothing inside ever takes focus, the stop does while
// it is sensitive (a click on it focuses it too), Space and Return call `action` on every press
// and every repeat and go no further, other keys pass on to the enclosing widgets. Its ring shows
// only while it has focus and the window shows keyboard focus (the window's focus-visible state);
// the toolkit's own focus outline is never drawn. A screen reader meets the stop as the button it
// acts as (its owner names it, as it would a button), and no button drawn inside it apart: that
// one never takes the keyboard. Main thread only.
class FocusStop : public SingleChildWidget {
public:
    // `radius` is the ring's corner radius; `isInside` draws it inside the content's bounds.
    FocusStop(double radius, bool isInside, std::function<void()> action);
    ~FocusStop() override;
    FocusStop(const FocusStop&) = delete;
    FocusStop& operator=(const FocusStop&) = delete;

    void setAction(std::function<void()> action);

    // The stock control the stop stands for, when not a plain button (a radio button for one of
    // several choices). Call before the stop is shown: GTK 4.8 fixes the role then.
    void setAccessibleRole(GtkAccessibleRole role);
    // Checked while chosen, for a stop that stands for a choice.
    void setChecked(bool isChecked);

    // Makes stops that stand for one choice among several (radio buttons) one group, as GTK's own
    // radio buttons are: only the checked one takes the keyboard from outside (each while none is
    // checked), and an arrow moves to the next choice that way and chooses it (its action); past
    // the group's last choice the arrow moves on as elsewhere.
    static void joinChoices(const std::vector<FocusStop*>& choices);

    // Whether the window shows keyboard focus.
    [[nodiscard]] bool showsKeyboardFocus() const;
    // Whether the ring is drawn now.
    [[nodiscard]] bool showsFocusRing() const;

protected:
    // Neither the content nor anything below it takes focus: the stop is the only stop.
    void childAdded(Gtk::Widget& child) override;
    void childRemoved(Gtk::Widget& child) override;
    void snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) override;

private:
    // Only the group's checked choice is focusable; one losing the keyboard so hands it on.
    void refreshChoices();
    // The choice of the group an arrow reaches from this one; null past the group's end.
    [[nodiscard]] FocusStop* choiceToward(guint keyval) const;

    double radius_;
    bool isInside_;
    std::function<void()> action_;
    bool isChecked_ = false;
    // Shared by the stops of one group of choices; each takes itself out as it goes.
    std::shared_ptr<std::vector<FocusStop*>> choices_;
};

}  // namespace velmo
