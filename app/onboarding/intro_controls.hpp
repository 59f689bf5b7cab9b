#pragma once
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/widget.h>

#include <memory>
#include <optional>
#include <string>

#include "app/design/control_surface.hpp"
#include "app/design/key_hint.hpp"
#include "ui/design/color_token.hpp"
#include "ui/design/control_state.hpp"
#include "ui/design/geometry.hpp"
#include "ui/observation/observer_list.hpp"

namespace velmo {

class OnboardingModel;

// The intro film's buttons: quiet text with a key cap, a soft fill only under the pointer or while
// pressed, drawn in the dark colours.
struct FilmButtonStyle {
    bool increasesContrast = false;

    static constexpr double height = 28;
    static constexpr double leadingPadding = 12;
    static constexpr double trailingPadding = 8;
    static constexpr double cornerRadius = 8;

    [[nodiscard]] ColorToken textColor() const noexcept {
        return increasesContrast ? ColorToken::textPrimary : ColorToken::textSecondary;
    }
    // The fill behind the label: the quiet fill while an enabled button is hovered or pressed.
    [[nodiscard]] static std::optional<ColorToken> fill(const ControlState& state) noexcept {
        return state.isEnabled && (state.isHovered || state.isPressed) ? std::optional(ColorToken::fillQuiet) : std::nullopt;
    }

    bool operator==(const FilmButtonStyle&) const = default;
};

// One film button: a press-scaled surface around a toolkit button (click, keys, the button role)
// whose label is a text and a key cap. The whole rounded rectangle takes the clicks.
class FilmButton : public ControlSurface {
public:
    FilmButton(FilmButtonStyle style, const std::string& text, const std::string& key, const std::string& accessibleName);
    ~FilmButton() override;

    void setText(const std::string& text, const std::string& accessibleName);
    [[nodiscard]] Gtk::Button& button() noexcept { return button_; }
    [[nodiscard]] std::string text() const { return label_.get_text(); }
    [[nodiscard]] const FilmButtonStyle& style() const noexcept { return style_; }
    // The fill drawn now.
    [[nodiscard]] std::optional<ColorToken> shownFill() const { return FilmButtonStyle::fill(state()); }

protected:
    void snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) override;

private:
    FilmButtonStyle style_;
    Gtk::Button button_;
    Gtk::Box row_{Gtk::Orientation::HORIZONTAL, 8};
    Gtk::Label label_;
    KeyHint key_;
};

// The row of film buttons in the window's bottom trailing corner, 24 points in from both edges:
// the sound switch (left out when the film is silent) and Skip. It fills the window it is laid
// over and takes clicks only on its buttons; while shown it keeps `filmControlFrames` at the
// buttons' frame. Main thread only.
class IntroControls : public Gtk::Widget {
public:
    static constexpr double edgeInset = 24;

    IntroControls(OnboardingModel& onboarding, bool isSilent, bool increasesContrast);
    ~IntroControls() override;
    IntroControls(const IntroControls&) = delete;
    IntroControls& operator=(const IntroControls&) = delete;

    // None when the film is silent.
    [[nodiscard]] FilmButton* soundButton() noexcept { return sound_.get(); }
    [[nodiscard]] FilmButton& skipButton() noexcept { return *skip_; }
    // The buttons' frame in the window, as last written to `filmControlFrames`.
    [[nodiscard]] const std::optional<Rect>& publishedFrame() const noexcept { return published_; }

protected:
    Gtk::SizeRequestMode get_request_mode_vfunc() const override;
    void measure_vfunc(Gtk::Orientation orientation, int forSize, int& minimum, int& natural, int& minimumBaseline,
                       int& naturalBaseline) const override;
    void size_allocate_vfunc(int width, int height, int baseline) override;
    bool contains_vfunc(double x, double y) const override;

private:
    void refreshSound();
    void publish(const Rect& frame);

    OnboardingModel& onboarding_;
    Gtk::Box row_{Gtk::Orientation::HORIZONTAL, 8};
    std::unique_ptr<FilmButton> sound_;
    std::unique_ptr<FilmButton> skip_;
    Subscription stateWatch_;
    std::optional<Rect> published_;
};

}  // namespace velmo
