/*
 * Keeps a card in step with its state through one observer, `refresh()`, which rewrites the texts
 * and starts the fade or the shake when the state differs from what was last seen. Two animators
 * hold the moving values and only ask for a redraw; `snapshot_vfunc` then reads them through
 * `scale()` and `shakeOffset()`. The texts sit in a column that is parented by hand, so this code
 * also measures, allocates, draws and unparents it.
 */
#include "app/trays/drop_well.hpp"

#include <gtk/gtk.h>
#include <gtkmm/snapshot.h>

#include <algorithm>
#include <array>

#include "app/design/desktop_motion.hpp"
#include "app/design/text_fonts.hpp"
#include "app/design/token_colors.hpp"
#include "ui/design/gtk_token_sheet.hpp"
#include "ui/design/motion.hpp"
#include "ui/design/text_style.hpp"
#include "ui/trays/drop_shake.hpp"
#include "ui/window/announcer.hpp"

namespace velmo {

namespace {

constexpr double kDropWellIconSize = 20;
constexpr int kDropWellSidePadding = 16;
constexpr double kDropWellBorder = 1.5;
constexpr double kDropWellFillOpacity = 0.92;
constexpr double kDropWellEntryScale = 0.98;
// Showing: a spring without bounce, or a short ease-out when motion is reduced; hiding: faster.
constexpr Animation kDropWellShow = Animation::spring(0.15, 1.0);
constexpr Animation kDropWellShowReduced = Animation::easeOut(0.15);
constexpr Animation kDropWellHide = Animation::easeOut(0.12);

void hideWellPartFromAssistiveTechnologies(Gtk::Widget& widget) {
    gtk_accessible_update_state(GTK_ACCESSIBLE(widget.gobj()), GTK_ACCESSIBLE_STATE_HIDDEN, TRUE, -1);
}

// One element for assistive technologies, labelled with the card's line and hint.
void dropWellClassInit(void* klass, void*) {
    // The role belongs to the widget class, so the card needs a type of its own, registered under
    // the name the constructor gives `ObjectBase`.
    gtk_widget_class_set_accessible_role(GTK_WIDGET_CLASS(klass), GTK_ACCESSIBLE_ROLE_GROUP);
}

}  // namespace

DropWell::DropWell(DropWellState& state, double radius, Style style, std::shared_ptr<Announcer> announcer,
                   std::optional<bool> reduceMotion)
    : Glib::ObjectBase("VelmoDropWell"),
      Glib::ExtraClassInit(dropWellClassInit),
      state_(state),
      radius_(radius),
      style_(style),
      announcer_(std::move(announcer)),
      reduceMotion_(reduceMotion.value_or(desktopReducesMotion())),
      icon_(Icon::attachment, kDropWellIconSize, false),
      visibility_(*this, 0, [this](double) { queue_draw(); }),
      shakePhase_(*this, 0, [this](double) { queue_draw(); }) {
    set_can_target(false);
    set_can_focus(false);
    set_hexpand(true);
    set_vexpand(true);
    icon_.add_css_class(GtkTokenSheet::foregroundClass(ColorToken::textSecondary));
    hideWellPartFromAssistiveTechnologies(icon_);
    line_.set_wrap(true);
    line_.set_lines(2);
    line_.set_ellipsize(Pango::EllipsizeMode::END);
    line_.set_justify(Gtk::Justification::CENTER);
    applyTextStyle(line_, TextStyle::rowSubject);
    line_.add_css_class(GtkTokenSheet::foregroundClass(ColorToken::textPrimary));
    hint_.set_single_line_mode(true);
    hint_.set_ellipsize(Pango::EllipsizeMode::END);
    applyTextStyle(hint_, TextStyle::metadata, true);
    hint_.add_css_class(GtkTokenSheet::foregroundClass(ColorToken::textTertiary));
    // The card speaks for its texts.
    hideWellPartFromAssistiveTechnologies(line_);
    hideWellPartFromAssistiveTechnologies(hint_);
    row_.set_halign(Gtk::Align::CENTER);
    row_.append(icon_);
    row_.append(line_);
    column_.append(row_);
    column_.append(hint_);
    column_.set_halign(Gtk::Align::CENTER);
    column_.set_valign(Gtk::Align::CENTER);
    column_.set_margin_start(kDropWellSidePadding);
    column_.set_margin_end(kDropWellSidePadding);
    column_.set_parent(*this);

    // Looked at on mapping, not on construction, so a host may still set its own voice between
    // building the card and showing it.
    signal_map().connect([this] {
        if (!state_.announce && announcer_) {
            state_.announce = [speak = Announcer::routine(announcer_)](const std::string& text) { speak(text); };
        }
    });
    observation_ = state_.observe([this] { refresh(); });
    // The count so far is the baseline: a card built on a state that has already refused twice
    // starts at phase 2, and `refresh()` finds no new shake to play.
    shakes_ = state_.shakes();
    shakePhase_.animate(static_cast<double>(shakes_), std::nullopt);
    refresh();
}

DropWell::~DropWell() {
    // The observation goes first, so a change of the state cannot call `refresh()` on a card that
    // is being taken apart. GTK also wants a child given by `set_parent` to be unparented before
    // its parent is finalized.
    observation_ = DropWellState::Observation();
    column_.unparent();
}

// The desktop's setting was read once, at construction; the process-wide switch is asked on each
// call.
bool DropWell::isMotionReduced() const noexcept { return Motion::isReduced(reduceMotion_); }

// Follows the fade while entering: half faded in gives 0.98 + 0.02 × 0.5 = 0.99. In every other
// case the card has its full size.
double DropWell::scale() const noexcept {
    if (!isEntering_ || isMotionReduced()) return 1;
    return kDropWellEntryScale + (1 - kDropWellEntryScale) * std::clamp(visibility_.value(), 0.0, 1.0);
}

// With reduced motion the travel is 0, so the card stays in place whatever the phase.
double DropWell::shakeOffset() const noexcept {
    return DropShake{shakePhase_.value(), isMotionReduced() ? 0 : DropShake::kTravel}.offset();
}

void DropWell::refresh() {
    const auto& content = state_.content();
    line_.set_text(content.line);
    hint_.set_visible(content.hint.has_value());
    hint_.set_text(content.hint.value_or(""));
    // Both texts go into one label, since the two text widgets are hidden from assistive
    // technologies: "Drop to attach" with a hint is read as that line, a full stop, then the hint.
    const std::string spoken = content.hint ? content.line + ". " + *content.hint : content.line;
    gtk_accessible_update_property(GTK_ACCESSIBLE(gobj()), GTK_ACCESSIBLE_PROPERTY_LABEL, spoken.c_str(), -1);

    const bool reduced = isMotionReduced();
    // Only a change of visibility starts a fade; new words for a card already on screen must not
    // start it again.
    if (state_.isShown() != isShown_) {
        isShown_ = state_.isShown();
        gtk_accessible_update_state(GTK_ACCESSIBLE(gobj()), GTK_ACCESSIBLE_STATE_HIDDEN, !isShown_, -1);
        if (isShown_) {
            isEntering_ = true;
            visibility_.animate(1, reduced ? kDropWellShowReduced : kDropWellShow);
        } else {
            // Cleared before the fade-out, so `scale()` returns 1 and the card fades at full size
            // instead of shrinking.
            isEntering_ = false;
            visibility_.animate(0, kDropWellHide);
        }
    }
    // The phase runs to the new count, so going from 2 to 3 plays one shake. Without an animation
    // the count is still taken over, and the refusal is not replayed later.
    if (state_.shakes() != shakes_) {
        shakes_ = state_.shakes();
        std::optional<Animation> shake;
        if (!reduced) shake = Animation::easeOut(DropShake::kDuration);
        shakePhase_.animate(static_cast<double>(shakes_), shake);
    }
    queue_draw();
}

Gtk::SizeRequestMode DropWell::get_request_mode_vfunc() const { return Gtk::SizeRequestMode::HEIGHT_FOR_WIDTH; }

void DropWell::measure_vfunc(Gtk::Orientation orientation, int forSize, int& minimum, int& natural,
                             int& minimumBaseline, int& naturalBaseline) const {
    // It takes whatever room its host gives; its texts are what it would like.
    int ignored = 0;
    column_.measure(orientation, forSize, ignored, natural, ignored, ignored);
    // With no minimum, the card never forces its host to grow.
    minimum = 0;
    minimumBaseline = naturalBaseline = -1;
}

void DropWell::size_allocate_vfunc(int width, int height, int) {
    int minimumWidth = 0, naturalWidth = 0, minimumHeight = 0, naturalHeight = 0, ignored = 0;
    column_.measure(Gtk::Orientation::HORIZONTAL, -1, minimumWidth, naturalWidth, ignored, ignored);
    // The column is centred at its natural width when that fits, so its height is measured for
    // that width: a natural 200 in a card of 320 is measured at 200, not 320.
    const int columnWidth = std::max(minimumWidth, std::min(naturalWidth, width));
    column_.measure(Gtk::Orientation::VERTICAL, columnWidth, minimumHeight, naturalHeight, ignored, ignored);
    // GTK expects a child to get at least its minimum height. In a card 30 high, a column that
    // needs 48 gets 48 and runs past the bottom edge.
    column_.size_allocate(Gtk::Allocation(0, 0, width, std::max(height, minimumHeight)), -1);
}

void DropWell::snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) {
    const double shown = std::clamp(visibility_.value(), 0.0, 1.0);
    if (shown <= 0) return;
    const auto width = static_cast<float>(get_width());
    const auto height = static_cast<float>(get_height());
    GtkSnapshot* raw = snapshot->gobj();
    gtk_snapshot_save(raw);
    const auto factor = static_cast<float>(scale());
    // Scaling works from the origin, so the origin is moved to the centre and back again. At 0.98
    // a card 320 wide is drawn from 3.2 to 316.8. The shake is added outside the scaling and keeps
    // its full distance.
    const graphene_point_t centre{width / 2 + static_cast<float>(shakeOffset()), height / 2};
    gtk_snapshot_translate(raw, &centre);
    gtk_snapshot_scale(raw, factor, factor);
    const graphene_point_t back{-width / 2, -height / 2};
    gtk_snapshot_translate(raw, &back);
    // One opacity group covers surface, frame and texts, so they fade as a single picture. It is
    // closed by the last pop, inside the save and restore pair.
    gtk_snapshot_push_opacity(raw, shown);

    const Appearance appearance = currentAppearance();
    const graphene_rect_t bounds{{0, 0}, {width, height}};
    GskRoundedRect shape;
    gsk_rounded_rect_init_from_rect(&shape, &bounds, static_cast<float>(radius_));
    GdkRGBA fill = *tokenColor(ColorToken::surfaceField, appearance).gobj();
    // Multiplied, so a colour that is already translucent stays so: an alpha of 0.5 becomes 0.46.
    fill.alpha *= static_cast<float>(kDropWellFillOpacity);
    gtk_snapshot_push_rounded_clip(raw, &shape);
    gtk_snapshot_append_color(raw, &fill, &bounds);
    gtk_snapshot_pop(raw);
    // A border node lies inside its outline, so the frame never leaves the card.
    const auto border = static_cast<float>(kDropWellBorder);
    const std::array<float, 4> widths{border, border, border, border};
    const GdkRGBA frame =
        *tokenColor(style_ == Style::attach ? ColorToken::accent : ColorToken::textTertiary, appearance).gobj();
    const std::array<GdkRGBA, 4> colours{frame, frame, frame, frame};
    gtk_snapshot_append_border(raw, &shape, widths.data(), colours.data());
    // This override replaces the default drawing of children, so without this call the texts would
    // not appear.
    snapshot_child(column_, snapshot);

    gtk_snapshot_pop(raw);
    gtk_snapshot_restore(raw);
}

}  // namespace velmo
