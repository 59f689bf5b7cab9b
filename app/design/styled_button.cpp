#include "app/design/styled_button.hpp"

#include <gtk/gtk.h>
#include <gtkmm/cssprovider.h>
#include <gtkmm/label.h>
#include <gtkmm/snapshot.h>
#include <gtkmm/stylecontext.h>
#include <gtkmm/togglebutton.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <utility>

#include "app/design/focus_ring_drawing.hpp"
#include "app/design/symbol_view.hpp"
#include "app/design/token_colors.hpp"
#include "app/gtk/frame_animator.hpp"

namespace velmo {
namespace {

constexpr const char* kPlainButtonClass = "velmo-styled-button";

// The toolkit button only clicks and speaks; the face draws everything, so its theme's padding,
// ground, border and outline go.
void addPlainButtonStyle() {
    static const bool added = [] {
        auto provider = Gtk::CssProvider::create();
        provider->load_from_data(std::string(".") + kPlainButtonClass + " { all: unset; }");
        Gtk::StyleContext::add_provider_for_display(Gdk::Display::get_default(), provider,
                                                    GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
        return true;
    }();
    (void)added;
}

}  // namespace

void makePlainButton(Gtk::Button& button) {
    addPlainButtonStyle();
    button.add_css_class(kPlainButtonClass);
}

namespace {

int cssWeight(FontWeight weight) {
    switch (weight) {
        case FontWeight::regular: return 400;
        case FontWeight::medium: return 500;
        case FontWeight::semibold: return 600;
        case FontWeight::bold: return 700;
    }
    return 400;
}

std::string cssColor(const Gdk::RGBA& colour, double opacity) {
    std::array<char, 64> text{};
    std::snprintf(text.data(), text.size(), "rgba(%d,%d,%d,%.4f)", static_cast<int>(colour.get_red() * 255 + 0.5),
                  static_cast<int>(colour.get_green() * 255 + 0.5), static_cast<int>(colour.get_blue() * 255 + 0.5),
                  colour.get_alpha() * opacity);
    return text.data();
}

GdkRGBA groundColor(const std::optional<ColorToken>& token) {
    if (!token) return GdkRGBA{0, 0, 0, 0};
    return *tokenColor(*token).gobj();
}

GdkRGBA buttonMix(const GdkRGBA& from, const GdkRGBA& to, double t) {
    const auto f = static_cast<float>(t);
    // Towards or away from clear, only the alpha moves.
    const GdkRGBA a = from.alpha == 0 ? GdkRGBA{to.red, to.green, to.blue, 0} : from;
    const GdkRGBA b = to.alpha == 0 ? GdkRGBA{a.red, a.green, a.blue, 0} : to;
    return GdkRGBA{a.red + (b.red - a.red) * f, a.green + (b.green - a.green) * f, a.blue + (b.blue - a.blue) * f,
                   a.alpha + (b.alpha - a.alpha) * f};
}

int measureChild(const Gtk::Widget* child, Gtk::Orientation orientation, bool natural) {
    if (child == nullptr || !child->get_visible()) return 0;
    int minimum = 0;
    int nat = 0;
    int minimumBaseline = -1;
    int naturalBaseline = -1;
    child->measure(orientation, -1, minimum, nat, minimumBaseline, naturalBaseline);
    return natural ? nat : minimum;
}

}  // namespace

struct ButtonFace::Impl {
    Glib::RefPtr<Gtk::CssProvider> css = Gtk::CssProvider::create();
    std::string loadedCss;
    std::optional<ColorToken> fromGround;
    double fromOverlay = 0;
    std::unique_ptr<FrameAnimator> fade;
};

ButtonFace::ButtonFace() : Glib::ObjectBase("VelmoButtonFace"), impl_(std::make_unique<Impl>()) {
    impl_->fade = std::make_unique<FrameAnimator>(*this, 1.0, [this](double) { queue_draw(); });
    get_style_context()->add_provider(impl_->css, GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
}

ButtonFace::~ButtonFace() = default;

bool ButtonFace::isFading() const noexcept { return impl_->fade->isAnimating(); }

void ButtonFace::show(const ButtonLook& look, const std::optional<Animation>& animation) {
    if (look.ground != look_.ground || look.overlayOpacity != look_.overlayOpacity) {
        impl_->fromGround = look_.ground;
        impl_->fromOverlay = look_.overlayOpacity;
        impl_->fade->animate(0, std::nullopt);
        impl_->fade->animate(1, animation);
    }
    const bool resized = look.height != look_.height || look.width != look_.width ||
                         look.minHeight != look_.minHeight || look.paddingLeading != look_.paddingLeading ||
                         look.paddingTrailing != look_.paddingTrailing || look.fillsWidth != look_.fillsWidth;
    look_ = look;

    // Colour and font reach the label through the style sheet, which its children inherit.
    std::string css = "* {";
    if (look.foreground) css += " color: " + cssColor(tokenColor(*look.foreground), look.foregroundOpacity) + ";";
    if (look.font) {
        std::array<char, 160> font{};
        std::snprintf(font.data(), font.size(), " font-family: \"%s\"; font-size: %gpx; font-weight: %d;",
                      look.font->family.c_str(), look.font->size, cssWeight(look.font->weight));
        css += font.data();
    }
    css += " }";
    if (css != impl_->loadedCss) {
        impl_->css->load_from_data(css);
        impl_->loadedCss = std::move(css);
    }
    set_opacity(look.opacity);
    if (resized) queue_resize();
    queue_draw();
}

Gtk::SizeRequestMode ButtonFace::get_request_mode_vfunc() const { return Gtk::SizeRequestMode::CONSTANT_SIZE; }

void ButtonFace::measure_vfunc(Gtk::Orientation orientation, int, int& minimum, int& natural, int& minimumBaseline,
                               int& naturalBaseline) const {
    minimumBaseline = naturalBaseline = -1;
    if (orientation == Gtk::Orientation::HORIZONTAL) {
        const auto padding = static_cast<int>(look_.paddingLeading + look_.paddingTrailing);
        if (look_.width > 0) {
            minimum = natural = static_cast<int>(look_.width);
            return;
        }
        minimum = measureChild(child(), orientation, false) + padding;
        natural = measureChild(child(), orientation, true) + padding;
        return;
    }
    if (look_.height > 0) {
        minimum = natural = static_cast<int>(look_.height);
        return;
    }
    const auto least = static_cast<int>(look_.minHeight);
    minimum = std::max(least, measureChild(child(), orientation, false));
    natural = std::max(least, measureChild(child(), orientation, true));
}

void ButtonFace::size_allocate_vfunc(int width, int height, int) {
    if (child() == nullptr || !child()->get_visible()) return;
    const auto leading = static_cast<int>(look_.paddingLeading);
    const int room = std::max(0, width - leading - static_cast<int>(look_.paddingTrailing));
    // A label that asks for the width (its parts spread to both edges) takes all of it.
    const int childWidth =
        child()->get_hexpand() ? room : std::min(room, measureChild(child(), Gtk::Orientation::HORIZONTAL, true));
    const int childHeight = std::min(height, measureChild(child(), Gtk::Orientation::VERTICAL, true));
    // Rows keep their label at the leading edge; every other look centres it.
    int x = leading + (look_.fillsWidth ? 0 : (room - childWidth) / 2);
    if (get_direction() == Gtk::TextDirection::RTL) x = width - x - childWidth;
    // The label is centred, so a baseline from outside, in the face's coordinates, is not its own:
    // passed on, it put a label's words on the row's baseline below its centred key cap.
    child()->size_allocate(Gtk::Allocation(x, (height - childHeight) / 2, childWidth, childHeight), -1);
}

void ButtonFace::snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) {
    GtkSnapshot* raw = snapshot->gobj();
    const auto width = static_cast<float>(get_width());
    const auto height = static_cast<float>(get_height());
    const graphene_rect_t bounds{{0, 0}, {width, height}};
    GskRoundedRect shape;
    gsk_rounded_rect_init_from_rect(&shape, &bounds, static_cast<float>(look_.cornerRadius));

    const double t = std::clamp(impl_->fade->value(), 0.0, 1.0);
    const GdkRGBA ground = buttonMix(groundColor(impl_->fromGround), groundColor(look_.ground), t);
    const double overlay = impl_->fromOverlay + (look_.overlayOpacity - impl_->fromOverlay) * t;
    gtk_snapshot_push_rounded_clip(raw, &shape);
    if (ground.alpha > 0) gtk_snapshot_append_color(raw, &ground, &bounds);
    if (overlay > 0) {
        GdkRGBA wash = *tokenColor(ColorToken::onAccent).gobj();
        wash.alpha *= static_cast<float>(overlay);
        gtk_snapshot_append_color(raw, &wash, &bounds);
    }
    gtk_snapshot_pop(raw);

    if (look_.hairline) {
        // One device pixel, inside the shape.
        const float line = 1.0f / static_cast<float>(std::max(1, get_scale_factor()));
        const std::array<float, 4> widths{line, line, line, line};
        const GdkRGBA separator = *tokenColor(ColorToken::separator).gobj();
        const std::array<GdkRGBA, 4> colours{separator, separator, separator, separator};
        gtk_snapshot_append_border(raw, &shape, widths.data(), colours.data());
    }
    if (child() != nullptr) snapshot_child(*child(), snapshot);
    focusRing(snapshot, width, height, look_.innerRing());
}

StyledButton::StyledButton(ButtonStyle style, Gtk::Widget& label, Kind kind)
    : StyledButton(std::move(style), &label, {}, kind) {}

StyledButton::StyledButton(ButtonStyle style, const std::string& text, Kind kind)
    : StyledButton(std::move(style), nullptr, text, kind) {}

StyledButton::StyledButton(ButtonStyle style, Gtk::Widget* label, const std::string& text, Kind kind)
    : Glib::ObjectBase("VelmoStyledButton"),
      ControlSurface(std::nullopt, 0, std::nullopt),
      style_(std::move(style)),
      button_(kind == Kind::toggle ? std::unique_ptr<Gtk::Button>(std::make_unique<Gtk::ToggleButton>())
                                   : std::make_unique<Gtk::Button>()),
      face_(std::make_unique<ButtonFace>()) {
    makePlainButton(*button_);
    if (const auto* icon = std::get_if<IconButtonStyle>(&style_)) {
        symbol_ = std::make_unique<SymbolView>(icon->symbol, icon->size, false);
        face_->setChild(symbol_.get());
    } else if (label != nullptr) {
        face_->setChild(label);
    } else {
        ownLabel_ = std::make_unique<Gtk::Label>(text);
        ownLabel_->set_single_line_mode(true);
        face_->setChild(ownLabel_.get());
    }
    if (!text.empty()) {
        gtk_accessible_update_property(GTK_ACCESSIBLE(button_->gobj()), GTK_ACCESSIBLE_PROPERTY_LABEL, text.c_str(), -1);
    }
    button_->set_child(*face_);
    setChild(button_.get());

    // A toggle's pressed state is its owner's: the toolkit's own flip on a click is put back.
    if (auto* toggle = dynamic_cast<Gtk::ToggleButton*>(button_.get())) {
        // GTK 4.8 has no toggle button role: its toggle buttons reach a screen reader as push
        // buttons with a pressed state it does not say. A check box, checked while on, it reads.
        g_object_set(toggle->gobj(), "accessible-role", GTK_ACCESSIBLE_ROLE_CHECKBOX, nullptr);
        setToggled(false);
        toggle->signal_toggled().connect([this, toggle] {
            if (toggle->get_active() != toggled_) toggle->set_active(toggled_);
        });
    }
    // The toolkit button is active while held, by pointer or key.
    button_->signal_state_flags_changed().connect([this](Gtk::StateFlags) {
        // The toolkit tells assistive technologies only of a widget's own sensitivity; a button
        // disabled through its surface or a row above it is disabled to them too.
        const bool disabled = !button_->is_sensitive();
        if (disabled != isReportedDisabled_) {
            isReportedDisabled_ = disabled;
            gtk_accessible_update_state(GTK_ACCESSIBLE(button_->gobj()), GTK_ACCESSIBLE_STATE_DISABLED, disabled, -1);
        }
        const bool pressed = (button_->get_state_flags() & Gtk::StateFlags::ACTIVE) == Gtk::StateFlags::ACTIVE;
        if (pressed == buttonPressed_) return;
        buttonPressed_ = pressed;
        refresh(std::nullopt);
    });
    signalStateChanged().connect(
        [this](const ControlState&, const std::optional<Animation>& animation) { refresh(animation); });
    refresh(std::nullopt);
}

StyledButton::~StyledButton() {
    // Children go before the widgets holding them.
    face_->setChild(nullptr);
    button_->unset_child();
    setChild(nullptr);
}

void StyledButton::setStyle(ButtonStyle style) {
    if (style == style_) return;
    style_ = std::move(style);
    refresh(std::nullopt);
}

ButtonLook StyledButton::look() const { return face_->look(); }

void StyledButton::setToggled(bool toggled) {
    toggled_ = toggled;
    auto* toggle = dynamic_cast<Gtk::ToggleButton*>(button_.get());
    if (toggle == nullptr) return;
    toggle->set_active(toggled);
    gtk_accessible_update_state(GTK_ACCESSIBLE(toggle->gobj()), GTK_ACCESSIBLE_STATE_CHECKED,
                                toggled ? GTK_ACCESSIBLE_TRISTATE_TRUE : GTK_ACCESSIBLE_TRISTATE_FALSE, -1);
}

void StyledButton::refresh(const std::optional<Animation>& animation) {
    if (refreshing_) return;
    refreshing_ = true;
    const ControlState shown = state();
    const ButtonLook look = buttonLook(style_, ControlState{shown.isHovered, buttonPressed_, shown.isEnabled});
    configure(look.press, look.pressWidth, look.focusRadius);
    setPressed(look.surface.isPressed);
    // Rows take the width they are given; other looks leave the caller's choice alone.
    if (look.fillsWidth != face_->look().fillsWidth) set_hexpand(look.fillsWidth);
    if (const auto* icon = std::get_if<IconButtonStyle>(&style_); icon != nullptr && symbol_) {
        symbol_->setSymbol(icon->symbol, look.symbolFilled);
    }
    face_->show(look, animation);
    refreshing_ = false;
}

}  // namespace velmo
