#pragma once
#include <sigc++/signal.h>

#include <functional>
#include <memory>
#include <optional>

#include "app/gtk/single_child_widget.hpp"
#include "ui/design/control_state.hpp"

namespace Gtk {
class Snapshot;
}

namespace velmo {

class FrameAnimator;

// The machinery behind every clickable thing: tracks the pointer, takes the pressed flag from its
// owner and enabled and keyboard focus from the widget tree, hands the state to its child (through
// `ControlStateReader`), draws the focus ring around the child while the window shows keyboard
// focus and shrinks the child on the press springs. Hover is kept while disabled, so a control
// re-enabled under the pointer looks hovered at once. Main thread only.
class ControlSurface : public SingleChildWidget {
public:
    // The state and how the looks move to it: none when they change at once.
    using StateChanged = sigc::signal<void(const ControlState&, const std::optional<Animation>&)>;

    // `width` (points, 0 when unknown) only bounds the press scale; without a press size the child
    // never scales, without a focus radius no ring is drawn.
    ControlSurface(std::optional<PressSize> press, double width, std::optional<double> focusRadius);
    ~ControlSurface() override;
    ControlSurface(const ControlSurface&) = delete;
    ControlSurface& operator=(const ControlSurface&) = delete;

    // The owner's pressed flag (a button's).
    void setPressed(bool pressed);
    // A new press size, width and ring, for owners whose look changes with their own flags.
    void configure(std::optional<PressSize> press, double width, std::optional<double> focusRadius);

    [[nodiscard]] ControlState state() const;
    [[nodiscard]] StateChanged& signalStateChanged() noexcept { return stateChanged_; }
    // Whether the ring is drawn now.
    [[nodiscard]] bool showsFocusRing() const;
    // The scale the child is drawn at now, and the one it moves to.
    [[nodiscard]] double shownScale() const noexcept;
    [[nodiscard]] double targetScale() const noexcept;

    // The nearest surface around `widget`, the widget itself included.
    [[nodiscard]] static ControlSurface* enclosing(Gtk::Widget& widget) noexcept;

protected:
    void snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) override;

private:
    void setHovered(bool hovered);
    void update(const std::optional<Animation>& animation);
    void watchWindow();
    [[nodiscard]] bool reducesMotion() const;
    [[nodiscard]] bool hasKeyboardFocus() const;

    std::optional<PressSize> press_;
    double width_;
    std::optional<double> focusRadius_;
    bool isHovered_ = false;
    bool isPressed_ = false;
    ControlState published_;
    StateChanged stateChanged_;
    std::unique_ptr<FrameAnimator> scale_;
    sigc::connection windowFocusVisible_;
};

}  // namespace velmo
