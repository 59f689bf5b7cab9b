#pragma once
#include <glibmm/extraclassinit.h>

#include <functional>
#include <memory>
#include <string>

#include "app/design/control_surface.hpp"
#include "app/design/focus_stop.hpp"

namespace velmo {

class FrameAnimator;
class SwitchTrack;

// The kit's on/off toggle: a 36 × 20 track with a 16-point knob, centred in a click area at least
// 36 × 28 that is one focus stop with its ring around the whole area. It draws `isOn` and only asks
// its owner for the opposite (click, Space, Return, every key repeat); the owner answers by
// setting the state, or not; so do `gtk_widget_activate` and the "switch.toggle" action an
// assistive technology runs. One switch to assistive technologies, named by its label, checked
// while on. Insensitive: half opacity and not focusable. Main thread only.
// Not a `Gtk::Switch`: GTK 4.8's slides its knob over a fixed 100 ms ease that follows only the
// toolkit's animation setting, not the design's switch spring nor the app's reduced motion.
class SwitchControl : public Glib::ExtraClassInit, public FocusStop {
public:
    SwitchControl(std::string label, bool isOn, std::function<void(bool)> action);
    ~SwitchControl() override;

    void setOn(bool isOn);
    [[nodiscard]] bool isOn() const noexcept { return isOn_; }
    [[nodiscard]] const std::string& label() const noexcept { return label_; }
    // The knob's travel from the leading end shown now (0 off, 16 on), and whether it is moving.
    [[nodiscard]] double knobOffset() const noexcept;
    [[nodiscard]] bool isKnobMoving() const noexcept;

private:
    void ask();

    std::string label_;
    bool isOn_;
    std::function<void(bool)> action_;
    std::unique_ptr<SwitchTrack> track_;
    ControlSurface surface_;
};

}  // namespace velmo
