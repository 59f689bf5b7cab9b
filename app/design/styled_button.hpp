#pragma once
#include <gtkmm/button.h>

#include <memory>
#include <optional>
#include <string>

#include "app/design/control_surface.hpp"
#include "ui/design/button_look.hpp"

namespace Gtk {
class Label;
}

namespace velmo {

class ButtonFace;
class SymbolView;

// Takes the theme's padding, ground, border and outline off a toolkit button, for buttons whose
// own widgets draw everything: it keeps only the click, the keyboard activation and the role.
void makePlainButton(Gtk::Button& button);

// A button in one of the kit's looks: a control surface (hover, press scale, the ring around it)
// around a plain toolkit button (click, keyboard activation, the button role for assistive
// technologies) whose face draws the ground, border and inside ring and sets the label's colour,
// font and opacity from `buttonLook`. Hover shows at once and fades back; an unavailable content
// or icon button never counts as pressed. Main thread only.
class StyledButton : public ControlSurface {
public:
    // A toggle button is met by assistive technologies as a check box, checked while `setToggled(true)`.
    enum class Kind { push, toggle };

    // `label` stays the caller's and must outlive the button; icon buttons draw their symbol in
    // its place and take no label.
    StyledButton(ButtonStyle style, Gtk::Widget& label, Kind kind = Kind::push);
    // A label of its own showing `text`; for an icon button, `text` is only the accessible name.
    StyledButton(ButtonStyle style, const std::string& text, Kind kind = Kind::push);
    ~StyledButton() override;

    void setStyle(ButtonStyle style);
    [[nodiscard]] const ButtonStyle& style() const noexcept { return style_; }
    // The look shown now (after any fade).
    [[nodiscard]] ButtonLook look() const;
    [[nodiscard]] Gtk::Button& button() noexcept { return *button_; }
    [[nodiscard]] ButtonFace& face() noexcept { return *face_; }
    [[nodiscard]] Glib::SignalProxy<void()> signalClicked() { return button_->signal_clicked(); }
    // The pressed state of a toggle button, set by its owner; a click does not change it.
    void setToggled(bool toggled);
    [[nodiscard]] bool isToggled() const noexcept { return toggled_; }

private:
    StyledButton(ButtonStyle style, Gtk::Widget* label, const std::string& text, Kind kind);
    void refresh(const std::optional<Animation>& animation);

    ButtonStyle style_;
    bool buttonPressed_ = false;
    bool isReportedDisabled_ = false;
    bool refreshing_ = false;
    std::unique_ptr<Gtk::Label> ownLabel_;
    std::unique_ptr<SymbolView> symbol_;
    std::unique_ptr<Gtk::Button> button_;
    bool toggled_ = false;
    std::unique_ptr<ButtonFace> face_;
};

// What a styled button draws inside its surface: ground and hairline in the look's shape, the
// on-accent overlay, the inside ring, and its child in the look's colour, font and opacity.
class ButtonFace : public SingleChildWidget {
public:
    ButtonFace();
    ~ButtonFace() override;
    ButtonFace(const ButtonFace&) = delete;
    ButtonFace& operator=(const ButtonFace&) = delete;

    // Ground and overlay move with `animation`; the rest changes at once.
    void show(const ButtonLook& look, const std::optional<Animation>& animation);
    [[nodiscard]] const ButtonLook& look() const noexcept { return look_; }
    [[nodiscard]] bool isFading() const noexcept;

protected:
    Gtk::SizeRequestMode get_request_mode_vfunc() const override;
    void measure_vfunc(Gtk::Orientation orientation, int forSize, int& minimum, int& natural, int& minimumBaseline,
                       int& naturalBaseline) const override;
    void size_allocate_vfunc(int width, int height, int baseline) override;
    void snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) override;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    ButtonLook look_;
};

}  // namespace velmo
