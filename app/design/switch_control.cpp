#include "app/design/switch_control.hpp"

#include <gtk/gtk.h>
#include <gtkmm/gestureclick.h>
#include <gtkmm/snapshot.h>

#include <algorithm>
#include <array>
#include <utility>

#include "app/design/desktop_motion.hpp"
#include "app/design/switch_activation.hpp"
#include "app/design/token_colors.hpp"
#include "app/gtk/frame_animator.hpp"
#include "ui/design/emphasis.hpp"
#include "ui/design/layout.hpp"
#include "ui/design/motion.hpp"

namespace velmo {
namespace {

constexpr float kTrackWidth = 36;
constexpr float kTrackHeight = 20;
constexpr float kKnob = 16;
constexpr float kKnobPadding = 2;
constexpr float kTravel = kTrackWidth - kKnob - 2 * kKnobPadding;
constexpr int kAreaHeight = static_cast<int>(Layout::controlHeight);

void classInit(void* klass, void*) {
    gtk_widget_class_set_accessible_role(GTK_WIDGET_CLASS(klass), GTK_ACCESSIBLE_ROLE_SWITCH);
    addSwitchActivation(klass);
}

GdkRGBA switchMix(const GdkRGBA& from, const GdkRGBA& to, float t) {
    return GdkRGBA{from.red + (to.red - from.red) * t, from.green + (to.green - from.green) * t,
                   from.blue + (to.blue - from.blue) * t, from.alpha + (to.alpha - from.alpha) * t};
}

}  // namespace

// The drawn track and knob; `progress` runs from 0 (off) to 1 (on), colours blending with it.
class SwitchTrack : public Gtk::Widget {
public:
    explicit SwitchTrack(bool isOn)
        : Glib::ObjectBase("VelmoSwitchTrack"),
          progress_(*this, isOn ? 1.0 : 0.0, [this](double) { queue_draw(); }) {}

    void moveTo(bool isOn) {
        const bool reduced = desktopReducesMotion() || Motion::reducesMotion();
        progress_.animate(isOn ? 1.0 : 0.0, reduced ? std::nullopt : std::optional<Animation>(Motion::switchSpring()));
    }
    [[nodiscard]] double progress() const noexcept { return progress_.value(); }
    [[nodiscard]] bool isMoving() const noexcept { return progress_.isAnimating(); }

protected:
    void measure_vfunc(Gtk::Orientation orientation, int, int& minimum, int& natural, int& minimumBaseline,
                       int& naturalBaseline) const override {
        minimum = natural = orientation == Gtk::Orientation::HORIZONTAL ? static_cast<int>(kTrackWidth) : kAreaHeight;
        minimumBaseline = naturalBaseline = -1;
    }

    void snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) override {
        GtkSnapshot* raw = snapshot->gobj();
        const auto t = static_cast<float>(std::clamp(progress_.value(), 0.0, 1.0));
        const float x = (static_cast<float>(get_width()) - kTrackWidth) / 2;
        const float y = (static_cast<float>(get_height()) - kTrackHeight) / 2;
        const graphene_rect_t track{{x, y}, {kTrackWidth, kTrackHeight}};
        GskRoundedRect capsule;
        gsk_rounded_rect_init_from_rect(&capsule, &track, kTrackHeight / 2);

        const GdkRGBA off = *tokenColor(ColorToken::surfaceField).gobj();
        const GdkRGBA on = *tokenColor(ColorToken::accent).gobj();
        const GdkRGBA fill = switchMix(off, on, t);
        gtk_snapshot_push_rounded_clip(raw, &capsule);
        gtk_snapshot_append_color(raw, &fill, &track);
        gtk_snapshot_pop(raw);

        // The off track's border, one device pixel inside the capsule, fading out as it turns on.
        GdkRGBA border = *tokenColor(ColorToken::textTertiary).gobj();
        border.alpha *= static_cast<float>(Emphasis::secondaryMark) * (1 - t);
        if (border.alpha > 0) {
            const float line = 1.0f / static_cast<float>(std::max(1, get_scale_factor()));
            const std::array<float, 4> widths{line, line, line, line};
            const std::array<GdkRGBA, 4> colours{border, border, border, border};
            gtk_snapshot_append_border(raw, &capsule, widths.data(), colours.data());
        }

        const GdkRGBA knobColour = switchMix(*tokenColor(ColorToken::textTertiary).gobj(),
                                       *tokenColor(ColorToken::onAccent).gobj(), t);
        float knobX = x + kKnobPadding + kTravel * t;
        if (get_direction() == Gtk::TextDirection::RTL) knobX = x + kTrackWidth - kKnobPadding - kKnob - kTravel * t;
        const graphene_rect_t knob{{knobX, y + kKnobPadding}, {kKnob, kKnob}};
        GskRoundedRect circle;
        gsk_rounded_rect_init_from_rect(&circle, &knob, kKnob / 2);
        gtk_snapshot_push_rounded_clip(raw, &circle);
        gtk_snapshot_append_color(raw, &knobColour, &knob);
        gtk_snapshot_pop(raw);
    }

private:
    FrameAnimator progress_;
};

SwitchControl::SwitchControl(std::string label, bool isOn, std::function<void(bool)> action)
    : Glib::ObjectBase("VelmoSwitchControl"),
      Glib::ExtraClassInit(classInit),
      FocusStop(10, false, nullptr),
      label_(std::move(label)),
      isOn_(isOn),
      action_(std::move(action)),
      track_(std::make_unique<SwitchTrack>(isOn)),
      surface_(PressSize::small, 0, std::nullopt) {
    setAction([this] { ask(); });
    onSwitchActivated(*this, [this] { ask(); });
    surface_.setChild(track_.get());
    setChild(&surface_);
    // The parts inside are drawing only: the switch is one node.
    gtk_accessible_update_state(GTK_ACCESSIBLE(surface_.gobj()), GTK_ACCESSIBLE_STATE_HIDDEN, TRUE, -1);
    gtk_accessible_update_property(GTK_ACCESSIBLE(gobj()), GTK_ACCESSIBLE_PROPERTY_LABEL, label_.c_str(), -1);
    gtk_accessible_update_state(GTK_ACCESSIBLE(gobj()), GTK_ACCESSIBLE_STATE_CHECKED,
                                isOn_ ? GTK_ACCESSIBLE_TRISTATE_TRUE : GTK_ACCESSIBLE_TRISTATE_FALSE, -1);

    // A click is a press and release inside the area; the surface shrinks while it is held.
    auto click = Gtk::GestureClick::create();
    click->signal_pressed().connect([this](int, double, double) { surface_.setPressed(true); });
    click->signal_released().connect([this](int, double x, double y) {
        surface_.setPressed(false);
        if (surface_.contains(x, y)) ask();
    });
    click->signal_stopped().connect([this] { surface_.setPressed(false); });
    surface_.add_controller(click);

    signal_state_flags_changed().connect(
        [this](Gtk::StateFlags) { set_opacity(is_sensitive() ? 1 : Emphasis::disabled); });
}

SwitchControl::~SwitchControl() {
    setChild(nullptr);
    surface_.setChild(nullptr);
}

void SwitchControl::ask() {
    if (action_ && is_sensitive()) action_(!isOn_);
}

void SwitchControl::setOn(bool isOn) {
    if (isOn == isOn_) return;
    isOn_ = isOn;
    track_->moveTo(isOn_);
    gtk_accessible_update_state(GTK_ACCESSIBLE(gobj()), GTK_ACCESSIBLE_STATE_CHECKED,
                                isOn_ ? GTK_ACCESSIBLE_TRISTATE_TRUE : GTK_ACCESSIBLE_TRISTATE_FALSE, -1);
}

double SwitchControl::knobOffset() const noexcept { return kTravel * track_->progress(); }

bool SwitchControl::isKnobMoving() const noexcept { return track_->isMoving(); }

}  // namespace velmo
