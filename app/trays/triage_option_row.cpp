#include "app/trays/triage_option_row.hpp"

#include <glibmm/main.h>
#include <gtk/gtk.h>
#include <gtkmm/eventcontrollermotion.h>
#include <gtkmm/gestureclick.h>
#include <gtkmm/snapshot.h>
#include <gtkmm/window.h>
#include <pangomm/layout.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "app/design/focus_ring_drawing.hpp"
#include "app/design/focus_stop.hpp"
#include "app/design/key_hint.hpp"
#include "app/design/switch_activation.hpp"
#include "app/design/symbol_view.hpp"
#include "app/design/text_fonts.hpp"
#include "app/design/token_colors.hpp"
#include "app/gtk/frame_animator.hpp"
#include "ui/design/gtk_token_sheet.hpp"
#include "ui/design/layout.hpp"
#include "ui/design/text_style.hpp"

namespace velmo {
namespace {

constexpr double kTriageRowSymbolSize = 20;
constexpr int kTriageRowPadding = 12;
constexpr int kTriageRowLeastGap = 24;
constexpr int kAlwaysRowLeastGap = 12;

void triageOptionRowClassInit(void* klass, void*) {
    gtk_widget_class_set_accessible_role(GTK_WIDGET_CLASS(klass), GTK_ACCESSIBLE_ROLE_BUTTON);
}

void alwaysToggleRowClassInit(void* klass, void*) {
    gtk_widget_class_set_accessible_role(GTK_WIDGET_CLASS(klass), GTK_ACCESSIBLE_ROLE_SWITCH);
    addSwitchActivation(klass);
}

// Whether (x, y) lies in the rounded rectangle of the widget's bounds with corners of `radius`.
bool insideRoundedBounds(const Gtk::Widget& widget, double radius, double x, double y) {
    const double width = widget.get_width();
    const double height = widget.get_height();
    if (x < 0 || y < 0 || x >= width || y >= height) return false;
    const double r = std::min({radius, width / 2, height / 2});
    const double cx = std::clamp(x, r, width - r);
    const double cy = std::clamp(y, r, height - r);
    const double dx = x - cx;
    const double dy = y - cy;
    return dx * dx + dy * dy <= r * r;
}

void setForeground(Gtk::Widget& widget, std::optional<ColorToken>& shown, ColorToken wanted) {
    if (shown == wanted) return;
    if (shown) widget.remove_css_class(GtkTokenSheet::foregroundClass(*shown));
    widget.add_css_class(GtkTokenSheet::foregroundClass(wanted));
    shown = wanted;
}

void hideTriageRowPart(Gtk::Widget& widget) {
    gtk_accessible_update_state(GTK_ACCESSIBLE(widget.gobj()), GTK_ACCESSIBLE_STATE_HIDDEN, TRUE, -1);
}

void keepToOneLine(Gtk::Label& label, Pango::EllipsizeMode cut) {
    label.set_single_line_mode(true);
    label.set_xalign(0);
    label.set_ellipsize(cut);
}

// A press and release inside the row's shape is a click; the surface shrinks while it is held.
void connectClick(Gtk::Widget& row, ControlSurface& surface, std::function<void()> clicked) {
    auto click = Gtk::GestureClick::create();
    click->signal_pressed().connect([&surface](int, double, double) { surface.setPressed(true); });
    click->signal_released().connect([&row, &surface, clicked = std::move(clicked)](int, double x, double y) {
        surface.setPressed(false);
        if (row.contains(x, y) && clicked) clicked();
    });
    click->signal_stopped().connect([&surface] { surface.setPressed(false); });
    row.add_controller(click);
}

}  // namespace

TriageOptionRow::TriageOptionRow(TriageOption option, bool isHighlighted, bool showsReturnHint, double radius,
                                 std::function<void()> choose, std::function<void()> hover)
    : Glib::ObjectBase("VelmoTriageOptionRow"),
      Glib::ExtraClassInit(triageOptionRowClassInit),
      option_(std::move(option)),
      isHighlighted_(isHighlighted),
      showsReturnHint_(showsReturnHint),
      radius_(radius),
      choose_(std::move(choose)),
      hover_(std::move(hover)),
      surface_(PressSize::large, 0, std::nullopt) {
    // A stop only while a keyboard step puts it there (`takeKeyboard`); a click leaves the
    // keyboard where it is.
    set_focusable(false);
    set_focus_on_click(false);
    set_hexpand(true);
    set_size_request(-1, static_cast<int>(Layout::trayRowHeight));
    hideTriageRowPart(surface_);

    parts_.set_margin_start(kTriageRowPadding);
    parts_.set_margin_end(kTriageRowPadding);
    parts_.set_valign(Gtk::Align::CENTER);
    parts_.set_hexpand(true);
    keepToOneLine(title_, Pango::EllipsizeMode::END);
    applyTextStyle(title_, TextStyle::rowSubject);
    title_.add_css_class(GtkTokenSheet::foregroundClass(ColorToken::textPrimary));
    // The title keeps its natural width up to the cap: the tray widens rather than cut a short
    // title ("Today 1:45 PM") beside a detail that shows whole.
    titleCapped_.setHoldsNaturalWidth(true);
    titleCapped_.setChild(&title_);
    spacer_.set_hexpand(true);
    spacer_.set_size_request(kTriageRowLeastGap, -1);
    keepToOneLine(detail_, Pango::EllipsizeMode::NONE);
    applyTextStyle(detail_, TextStyle::metadata, true);
    detail_.add_css_class(GtkTokenSheet::foregroundClass(ColorToken::textSecondary));
    parts_.append(titleCapped_);
    parts_.append(spacer_);
    parts_.append(detail_);
    surface_.setChild(&parts_);
    setChild(&surface_);

    auto motion = Gtk::EventControllerMotion::create();
    motion->signal_enter().connect([this](double, double) {
        if (hover_) hover_();
    });
    add_controller(motion);
    connectClick(*this, surface_, [this] {
        if (choose_) choose_();
    });
    // Once a keyboard step gave it the keyboard, the row is pressed as a button is; a key's change
    // shows at once, as the window's keys do.
    pressOnSpaceAndReturn(*this, [this] {
        if (choose_) withoutAnimation([this] { choose_(); });
    });
    redrawsWithKeyboardFocus(*this);
    refresh();
}

TriageOptionRow::~TriageOptionRow() {
    if (symbol_) parts_.remove(*symbol_);
    if (keyCap_) parts_.remove(*keyCap_);
    titleCapped_.setChild(nullptr);
    surface_.setChild(nullptr);
    setChild(nullptr);
}

void TriageOptionRow::show(TriageOption option, bool isHighlighted) {
    if (option == option_ && isHighlighted == isHighlighted_) return;
    option_ = std::move(option);
    isHighlighted_ = isHighlighted;
    refresh();
}

SymbolView* TriageOptionRow::symbol() const noexcept { return symbol_.get(); }

Gtk::Label* TriageOptionRow::detailLabel() noexcept { return detail_.get_visible() ? &detail_ : nullptr; }

void TriageOptionRow::refresh() {
    // The symbol: an icon filled while highlighted in its tint, else a glyph; nothing at all
    // without either, so the title starts at the padding.
    std::optional<Symbol> wanted;
    if (option_.icon) {
        wanted = Symbol{*option_.icon};
    } else if (option_.glyph) {
        wanted = Symbol{*option_.glyph};
    }
    if (!wanted) {
        if (symbol_) {
            parts_.remove(*symbol_);
            symbol_.reset();
        }
        symbolColor_.reset();
    } else {
        const bool filled = option_.icon.has_value() && isHighlighted_;
        if (!symbol_) {
            symbol_ = std::make_unique<SymbolView>(*wanted, kTriageRowSymbolSize, filled);
            symbol_->set_size_request(static_cast<int>(kTriageRowSymbolSize), static_cast<int>(kTriageRowSymbolSize));
            hideTriageRowPart(*symbol_);
            parts_.prepend(*symbol_);
        } else {
            symbol_->setSymbol(*wanted, filled);
        }
        const auto tint = option_.icon ? token(option_.tint) : std::nullopt;
        setForeground(*symbol_, symbolColor_,
                      tint.value_or(isHighlighted_ ? ColorToken::textPrimary : ColorToken::textSecondary));
    }

    title_.set_text(option_.title);
    detail_.set_text(option_.detail.value_or(""));
    detail_.set_visible(option_.detail.has_value());

    // The key cap: the option's own key on every row; else the return key, drawn only on the
    // highlighted row while the others keep its room.
    std::optional<std::string> cap = option_.key;
    if (!cap && showsReturnHint_) cap = returnKey;
    if (keyCap_ && (!cap || keyCap_->key() != *cap)) {
        parts_.remove(*keyCap_);
        keyCap_.reset();
    }
    if (cap && !keyCap_) {
        keyCap_ = std::make_unique<KeyHint>(*cap, KeyHint::Style::chip);
        keyCap_->set_valign(Gtk::Align::CENTER);
        parts_.append(*keyCap_);
    }
    if (keyCap_) keyCap_->set_opacity(option_.key || isHighlighted_ ? 1 : 0);

    const std::string spoken = option_.detail ? option_.title + ", " + *option_.detail : option_.title;
    gtk_accessible_update_property(GTK_ACCESSIBLE(gobj()), GTK_ACCESSIBLE_PROPERTY_LABEL, spoken.c_str(), -1);
    gtk_accessible_update_state(GTK_ACCESSIBLE(gobj()), GTK_ACCESSIBLE_STATE_SELECTED, isHighlighted_ ? TRUE : FALSE,
                                -1);
    queue_draw();
}

bool TriageOptionRow::contains_vfunc(double x, double y) const { return insideRoundedBounds(*this, radius_, x, y); }

void TriageOptionRow::snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) {
    if (isHighlighted_) {
        GtkSnapshot* raw = snapshot->gobj();
        const graphene_rect_t bounds{{0, 0}, {static_cast<float>(get_width()), static_cast<float>(get_height())}};
        GskRoundedRect shape;
        gsk_rounded_rect_init_from_rect(&shape, &bounds, static_cast<float>(radius_));
        const GdkRGBA ground = *tokenColor(ColorToken::surfaceSelected).gobj();
        gtk_snapshot_push_rounded_clip(raw, &shape);
        gtk_snapshot_append_color(raw, &ground, &bounds);
        gtk_snapshot_pop(raw);
    }
    snapshot_child(surface_, snapshot);
    focusRing(snapshot, get_width(), get_height(), FocusRing{radius_, ringsKeyboardFocus(*this), true});
}

AlwaysToggleRow::AlwaysToggleRow(std::string title, std::string value, std::string key, bool isOn, double radius,
                                 std::function<void()> toggle)
    : Glib::ObjectBase("VelmoAlwaysToggleRow"),
      Glib::ExtraClassInit(alwaysToggleRowClassInit),
      titleText_(std::move(title)),
      value_(std::move(value)),
      key_(std::move(key)),
      isOn_(isOn),
      radius_(radius),
      toggle_(std::move(toggle)),
      surface_(PressSize::large, 0, radius),
      check_(std::make_unique<SymbolView>(Symbol{Icon::done}, kTriageRowSymbolSize, false)),
      title_(titleText_),
      keyCap_(std::make_unique<KeyHint>(key_, KeyHint::Style::chip)) {
    set_focusable(false);
    set_hexpand(true);
    set_size_request(-1, static_cast<int>(Layout::trayRowHeight));
    hideTriageRowPart(surface_);

    parts_.set_margin_start(kTriageRowPadding);
    parts_.set_margin_end(kTriageRowPadding);
    parts_.set_valign(Gtk::Align::CENTER);
    parts_.set_hexpand(true);
    check_->set_size_request(static_cast<int>(kTriageRowSymbolSize), static_cast<int>(kTriageRowSymbolSize));
    check_->add_css_class(GtkTokenSheet::foregroundClass(ColorToken::textPrimary));
    hideTriageRowPart(*check_);
    keepToOneLine(title_, Pango::EllipsizeMode::NONE);
    title_.add_css_class(GtkTokenSheet::foregroundClass(ColorToken::textPrimary));
    // The title keeps the width of its medium form, so turning the switch on moves nothing.
    auto medium = title_.create_pango_layout(titleText_);
    medium->set_font_description(fontDescription(TextStyle::rowSender));
    int mediumWidth = 0;
    int mediumHeight = 0;
    medium->get_pixel_size(mediumWidth, mediumHeight);
    title_.set_size_request(mediumWidth, -1);
    keepToOneLine(valueLabel_, Pango::EllipsizeMode::MIDDLE);
    applyTextStyle(valueLabel_, TextStyle::metadata);
    valueLabel_.add_css_class(GtkTokenSheet::foregroundClass(ColorToken::textTertiary));
    valueCapped_.setChild(&valueLabel_);
    spacer_.set_hexpand(true);
    spacer_.set_size_request(kAlwaysRowLeastGap, -1);
    keyCap_->set_valign(Gtk::Align::CENTER);
    parts_.append(*check_);
    parts_.append(title_);
    parts_.append(valueCapped_);
    parts_.append(spacer_);
    parts_.append(*keyCap_);
    surface_.setChild(&parts_);
    setChild(&surface_);

    const std::string hint = "Key " + key_;
    gtk_accessible_update_property(GTK_ACCESSIBLE(gobj()), GTK_ACCESSIBLE_PROPERTY_DESCRIPTION, hint.c_str(), -1);
    connectClick(*this, surface_, [this] {
        if (toggle_) toggle_();
    });
    // It never takes the keyboard, so activation is an assistive technology's way to flip it.
    onSwitchActivated(*this, [this] {
        if (toggle_) toggle_();
    });
    refresh();
}

AlwaysToggleRow::~AlwaysToggleRow() {
    valueCapped_.setChild(nullptr);
    surface_.setChild(nullptr);
    setChild(nullptr);
}

void AlwaysToggleRow::show(std::string value, bool isOn) {
    if (value == value_ && isOn == isOn_) return;
    value_ = std::move(value);
    isOn_ = isOn;
    refresh();
}

void AlwaysToggleRow::refresh() {
    check_->set_opacity(isOn_ ? 1 : 0);
    applyTextStyle(title_, isOn_ ? TextStyle::rowSender : TextStyle::rowSubject);
    valueLabel_.set_text(value_);
    const std::string spoken = titleText_ + ", " + value_;
    gtk_accessible_update_property(GTK_ACCESSIBLE(gobj()), GTK_ACCESSIBLE_PROPERTY_LABEL, spoken.c_str(), -1);
    gtk_accessible_update_state(GTK_ACCESSIBLE(gobj()), GTK_ACCESSIBLE_STATE_CHECKED,
                                isOn_ ? GTK_ACCESSIBLE_TRISTATE_TRUE : GTK_ACCESSIBLE_TRISTATE_FALSE, -1);
}

bool AlwaysToggleRow::contains_vfunc(double x, double y) const { return insideRoundedBounds(*this, radius_, x, y); }

TriageOptionRows::~TriageOptionRows() {
    clearing_.disconnect();
    for (auto& row : rows_) {
        if (row->get_parent() == &box_) box_.remove(*row);
    }
}

void TriageOptionRows::show(std::vector<TriageOption> options, int highlight, const MakeRow& make) {
    const bool sameRows = std::equal(options.begin(), options.end(), rows_.begin(), rows_.end(),
                                     [](const TriageOption& option, const std::unique_ptr<TriageOptionRow>& row) {
                                         return option.id == row->option().id;
                                     });
    if (sameRows) {
        for (std::size_t index = 0; index < options.size(); ++index) {
            rows_[index]->show(std::move(options[index]), static_cast<int>(index) == highlight);
        }
    } else {
        for (auto& row : rows_) {
            box_.remove(*row);
            leftRows_.push_back(std::move(row));
        }
        rows_.clear();
        for (std::size_t index = 0; index < options.size(); ++index) {
            const int at = static_cast<int>(index);
            auto row = make(std::move(options[index]), at, at == highlight);
            box_.append(*row);
            rows_.push_back(std::move(row));
        }
        if (!leftRows_.empty() && !clearing_.connected()) {
            // A row whose click changed the rows may still be handling it.
            clearing_ = Glib::signal_idle().connect([this] {
                leftRows_.clear();
                return false;
            });
        }
    }
    box_.set_visible(!rows_.empty());
}

void TriageOptionRow::takeKeyboard() {
    set_focusable(true);
    grab_focus();
    // A keyboard step put it here, whose key the window's monitor took before the toolkit saw it:
    // the window shows keyboard focus, as after its own moves, so the row's ring is drawn.
    if (auto* window = dynamic_cast<Gtk::Window*>(get_root())) window->set_focus_visible(true);
}

}  // namespace velmo
