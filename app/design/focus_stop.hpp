#pragma once
#include <gtkmm/widget.h>

#include <functional>

namespace velmo {

// Turns its content into one keyboard stop: nothing inside ever takes focus, the stop does while
// it is sensitive (a click on it focuses it too), Space and Return call `action` on every press
// and every repeat and go no further, other keys pass on to the enclosing widgets. Its ring shows
// only while it has focus and the window shows keyboard focus (the window's focus-visible state);
// the toolkit's own focus outline is never drawn. Main thread only.
class FocusStop : public Gtk::Widget {
public:
    // `radius` is the ring's corner radius; `isInside` draws it inside the content's bounds.
    FocusStop(double radius, bool isInside, std::function<void()> action);
    ~FocusStop() override;
    FocusStop(const FocusStop&) = delete;
    FocusStop& operator=(const FocusStop&) = delete;

    // The content stays the caller's and must outlive the stop (or be taken out first).
    void setChild(Gtk::Widget* child);
    [[nodiscard]] Gtk::Widget* child() const noexcept { return child_; }
    void setAction(std::function<void()> action);

    // Whether the window shows keyboard focus.
    [[nodiscard]] bool showsKeyboardFocus() const;
    // Whether the ring is drawn now.
    [[nodiscard]] bool showsFocusRing() const;

protected:
    Gtk::SizeRequestMode get_request_mode_vfunc() const override;
    void measure_vfunc(Gtk::Orientation orientation, int forSize, int& minimum, int& natural, int& minimumBaseline,
                       int& naturalBaseline) const override;
    void size_allocate_vfunc(int width, int height, int baseline) override;
    void snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) override;

private:
    void watchWindow();

    double radius_;
    bool isInside_;
    std::function<void()> action_;
    Gtk::Widget* child_ = nullptr;
    sigc::connection windowFocusVisible_;
};

}  // namespace velmo
