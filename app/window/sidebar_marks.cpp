#include "app/window/sidebar_marks.hpp"

#include <gtk/gtk.h>
#include <gtkmm/snapshot.h>

#include <cmath>
#include <utility>

#include "app/design/text_fonts.hpp"
#include "app/design/token_colors.hpp"
#include "ui/design/gtk_token_sheet.hpp"
#include "ui/design/spacing.hpp"
#include "ui/design/text_style.hpp"
#include "ui/window/sidebar_row_look.hpp"

namespace velmo {
namespace {

constexpr double kMarkSize = 18;
constexpr int kMarkFrame = 20;
// The dot sits past the icon's corner by this much.
constexpr float kUnreadOffsetX = 3;
constexpr float kUnreadOffsetY = 1;

void unheardMark(Gtk::Widget& widget) {
    gtk_accessible_update_state(GTK_ACCESSIBLE(widget.gobj()), GTK_ACCESSIBLE_STATE_HIDDEN, TRUE, -1);
}

}  // namespace

void ForegroundToken::set(ColorToken token) {
    if (token_ == token) return;
    if (token_) widget_.remove_css_class(GtkTokenSheet::foregroundClass(*token_));
    token_ = token;
    widget_.add_css_class(GtkTokenSheet::foregroundClass(token));
}

SidebarName::SidebarName(std::string text, bool isSelected)
    : Glib::ObjectBase("VelmoSidebarName"), Gtk::Label(text), isSelected_(isSelected), color_(*this) {
    set_single_line_mode(true);
    set_ellipsize(Pango::EllipsizeMode::END);
    set_xalign(0);
    raised_ = std::make_unique<SidebarRaisedReader>(*this, [this](bool) { refresh(); });
    refresh();
}

SidebarName::~SidebarName() = default;

void SidebarName::setName(const std::string& text, bool isSelected) {
    if (get_text().raw() != text) set_text(text);
    if (isSelected == isSelected_) return;
    isSelected_ = isSelected;
    refresh();
}

void SidebarName::refresh() {
    // Called from the reader's constructor too, before `raised_` holds it.
    const bool raised = raised_ && raised_->isRaised();
    applyTextStyle(*this, sidebarNameStyle(isSelected_));
    color_.set(sidebarMarkColor(isSelected_, raised));
}

IconMark::IconMark(Icon icon, bool isFilled, bool isSelected, SpaceTint tint)
    : Glib::ObjectBase("VelmoIconMark"),
      SymbolView(icon, kMarkSize, isFilled),
      isSelected_(isSelected),
      tint_(tint),
      color_(*this) {
    set_size_request(kMarkFrame, kMarkFrame);
    set_halign(Gtk::Align::CENTER);
    set_valign(Gtk::Align::CENTER);
    unheardMark(*this);
    raised_ = std::make_unique<SidebarRaisedReader>(*this, [this](bool) { refresh(); });
    refresh();
}

IconMark::~IconMark() = default;

void IconMark::setMark(Icon icon, bool isFilled, bool isSelected, SpaceTint tint) {
    setSymbol(icon, isFilled);
    if (isSelected == isSelected_ && tint == tint_) return;
    isSelected_ = isSelected;
    tint_ = tint;
    refresh();
}

void IconMark::refresh() {
    const bool raised = raised_ && raised_->isRaised();
    color_.set(sidebarIconColor(tint_, isSelected_, raised));
}

SidebarUnreadMark::SidebarUnreadMark(bool isVisible) : UnreadMark(isVisible, kUnreadOffsetX, kUnreadOffsetY) {
    set_halign(Gtk::Align::END);
    set_valign(Gtk::Align::START);
}

FootSymbol::FootSymbol(Symbol symbol)
    : Glib::ObjectBase("VelmoFootSymbol"), SymbolView(symbol, kMarkSize, false), color_(*this) {
    set_size_request(kMarkFrame, kMarkFrame);
    set_halign(Gtk::Align::CENTER);
    set_valign(Gtk::Align::CENTER);
    unheardMark(*this);
    raised_ = std::make_unique<SidebarRaisedReader>(
        *this, [this](bool raised) { color_.set(raised ? ColorToken::textPrimary : ColorToken::textSecondary); });
    color_.set(raised_->isRaised() ? ColorToken::textPrimary : ColorToken::textSecondary);
}

FootSymbol::~FootSymbol() = default;

FootText::FootText(const std::string& text)
    : Glib::ObjectBase("VelmoFootText"), Gtk::Label(text), color_(*this) {
    applyTextStyle(*this, TextStyle::metadata);
    set_single_line_mode(true);
    set_ellipsize(Pango::EllipsizeMode::END);
    set_xalign(0);
    raised_ = std::make_unique<SidebarRaisedReader>(
        *this, [this](bool raised) { color_.set(raised ? ColorToken::textPrimary : ColorToken::textSecondary); });
    color_.set(raised_->isRaised() ? ColorToken::textPrimary : ColorToken::textSecondary);
}

FootText::~FootText() = default;

namespace sidebar {

IconButtonStyle::IconButtonStyle(Icon icon, bool isSelected, SpaceTint tint, std::function<void()> action)
    : Glib::ObjectBase("VelmoSidebarIconButton"),
      ControlSurface(PressSize::small, 0, Radius::chip),
      icon_(icon),
      isSelected_(isSelected),
      tint_(tint),
      mark_(icon, isSelected, isSelected, tint),
      action_(std::move(action)) {
    plainSidebarButton(button_);
    button_.set_focus_on_click(false);
    button_.set_child(mark_);
    // The whole square takes the pointer, not only the drawn strokes.
    button_.set_overflow(Gtk::Overflow::HIDDEN);
    setChild(&button_);
    button_.signal_clicked().connect([this] {
        if (action_) action_();
    });
    button_.signal_state_flags_changed().connect([this](Gtk::StateFlags) {
        const bool pressed = (button_.get_state_flags() & Gtk::StateFlags::ACTIVE) == Gtk::StateFlags::ACTIVE;
        if (pressed == buttonPressed_) return;
        buttonPressed_ = pressed;
        setPressed(pressed);
    });
    signalStateChanged().connect([this](const ControlState&, const std::optional<Animation>&) { refresh(); });
    refresh();
}

IconButtonStyle::~IconButtonStyle() {
    button_.unset_child();
    setChild(nullptr);
}

void IconButtonStyle::setStyle(Icon icon, bool isSelected, SpaceTint tint) {
    icon_ = icon;
    isSelected_ = isSelected;
    tint_ = tint;
    refresh();
}

void IconButtonStyle::refresh() {
    const SidebarIconButtonMark shown = SidebarIconButtonMark::of(isSelected_, state());
    mark_.setMark(icon_, shown.isFilled, shown.isSelected, tint_);
}

}  // namespace sidebar

}  // namespace velmo
