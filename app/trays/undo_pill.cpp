/*
 * Builds the capsules that offer to undo an action, each a row of countdown ring, title and Undo
 * button inside one shared frame. The frame fixes the height and paints the surface, and the pills
 * fill its row and keep the data they show. Each pill pairs a wall time with an uptime reading
 * when an offer first shows, and its countdown is worked out from that pair. An update with the
 * same id refreshes the title and the undo action in place, while a new id takes a new pair first
 * and then a new ring that reads it.
 */
#include "app/trays/undo_pill.hpp"

#include <gtk/gtk.h>
#include <glibmm/main.h>

#include <algorithm>
#include <chrono>
#include <utility>

#include "app/design/key_hint.hpp"
#include "app/design/raised_surface.hpp"
#include "app/design/styled_button.hpp"
#include "app/design/text_fonts.hpp"
#include "app/trays/countdown_ring.hpp"
#include "app/trays/countdown_tick.hpp"
#include "app/trays/rolling_text.hpp"
#include "ui/design/gtk_token_sheet.hpp"
#include "ui/design/layout.hpp"
#include "ui/design/spacing.hpp"
#include "ui/design/text_style.hpp"
#include "ui/trays/undo_countdown.hpp"

namespace velmo {
namespace {

constexpr double kPillTrailing = Spacing::s1;

// Runs on the widget class rather than on one widget, because GTK takes a default accessible role
// per class.
void pillClassInit(void* klass, void*) {
    gtk_widget_class_set_accessible_role(GTK_WIDGET_CLASS(klass), GTK_ACCESSIBLE_ROLE_GROUP);
}

// The undo pills' title: 13-point text with even digits in the primary colour, on one line.
void stylePillTitle(Gtk::Label& label) {
    applyTextStyle(label, TextStyle::rowSubject, true);
    label.add_css_class(GtkTokenSheet::foregroundClass(ColorToken::textPrimary));
    label.set_single_line_mode(true);
    label.set_xalign(0);
}

}  // namespace

// ObjectBase is a virtual base, so the most derived class names the GType: a pill built as
// UndoPill registers under its own name and the one given here is not used.
PillFrame::PillFrame(double leading)
    : Glib::ObjectBase("VelmoPillFrame"),
      Glib::ExtraClassInit(pillClassInit),
      row_(Gtk::Orientation::HORIZONTAL, static_cast<int>(Spacing::s2)) {
    row_.set_valign(Gtk::Align::CENTER);
    row_.set_margin_start(static_cast<int>(leading));
    row_.set_margin_end(static_cast<int>(kPillTrailing));
    set_halign(Gtk::Align::CENTER);
    set_valign(Gtk::Align::CENTER);
    setChild(&row_);
}

// The row is a member and is destroyed before the base class, so it has to be detached here or the
// base would be left holding a dead child.
PillFrame::~PillFrame() { setChild(nullptr); }

void PillFrame::measure_vfunc(Gtk::Orientation orientation, int forSize, int& minimum, int& natural,
                              int& minimumBaseline, int& naturalBaseline) const {
    SingleChildWidget::measure_vfunc(orientation, forSize, minimum, natural, minimumBaseline, naturalBaseline);
    // Only the height is overridden; the width stays what the child asks for. A baseline of -1
    // tells GTK there is none, as the child's baseline would not fit the forced height.
    if (orientation == Gtk::Orientation::VERTICAL) {
        minimum = natural = static_cast<int>(Layout::floatingBarHeight);
        minimumBaseline = naturalBaseline = -1;
    }
}

void PillFrame::snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) {
    // Half the height as corner radius makes the ends half circles: 18 for a height of 36.
    raisedSurface(*this, snapshot, Elevation::tray, Layout::floatingBarHeight / 2,
                  [&] { snapshot_child(row_, snapshot); });
}

UndoButton::UndoButton(std::function<void()> undo)
    : undo_(std::move(undo)),
      label_(Gtk::Orientation::HORIZONTAL, static_cast<int>(Spacing::s2)),
      title_("Undo"),
      key_(std::make_unique<KeyHint>("Ctrl+Z", KeyHint::Style::chip)) {
    applyTextStyle(title_, TextStyle::rowSender);
    label_.set_valign(Gtk::Align::CENTER);
    label_.append(title_);
    label_.append(*key_);
    button_ = std::make_unique<StyledButton>(BarButtonStyle{}, label_);
    // No focus ring of its own: the key cap names the window's key for it.
    button_->button().set_focusable(false);
    // The property list is variadic and must end with -1.
    gtk_accessible_update_property(GTK_ACCESSIBLE(button_->button().gobj()), GTK_ACCESSIBLE_PROPERTY_LABEL, "Undo",
                                   GTK_ACCESSIBLE_PROPERTY_DESCRIPTION, "Control Z", -1);
    // The handler reads the stored function at each click, so setUndo takes effect without
    // reconnecting. An empty function makes the click do nothing.
    button_->signalClicked().connect([this] {
        if (undo_) undo_();
    });
}

UndoButton::~UndoButton() = default;

// The countdown clock handed to the ring captures this pill and reads the anchor and the uptime
// source, so both must stay declared before the ring. Example: shown at wall time 12:00:00 with
// uptime 500 s, the countdown reads 12:00:03 at uptime 503 s, even if the wall clock was set back
// in between.
UndoPill::UndoPill(Offer offer, bool reduceMotion, Clock now, Uptime uptime)
    : Glib::ObjectBase("VelmoUndoPill"),
      PillFrame(Spacing::s3),
      offer_(std::move(offer)),
      reduceMotion_(reduceMotion),
      now_(std::move(now)),
      uptime_(std::move(uptime)),
      shownAt_{now_(), uptime_()},
      ring_(std::make_unique<CountdownRing>(offer_.startedAt, offer_.deadline, countdownClock())),
      title_(std::make_unique<RollingText>("")),
      undo_(offer_.undo) {
    for (Gtk::Label* label : {&title_->shownLabel(), &title_->leavingLabel()}) {
        stylePillTitle(*label);
        label->set_ellipsize(Pango::EllipsizeMode::END);
    }
    title_->set_hexpand(false);
    row().append(*ring_);
    row().append(*title_);
    row().append(undo_.button());
    showTitle(false);
}

// The pending tick calls back into this pill, so it must not outlive it.
UndoPill::~UndoPill() { tick_.disconnect(); }

void UndoPill::update(Offer offer) {
    // Compared before the next line overwrites the old id.
    const bool newOffer = offer.id != offer_.id;
    offer_ = std::move(offer);
    undo_.setUndo(offer_.undo);
    if (newOffer) {
        // A new ring for a new offer: it measures its own window from now on.
        shownAt_ = AnchoredWallTime{now_(), uptime_()};
        auto ring = std::make_unique<CountdownRing>(offer_.startedAt, offer_.deadline, countdownClock());
        // The new ring goes in next to the old one before that is removed, which keeps its place
        // ahead of the title. The old ring is freed last, once it has left the row.
        row().insert_child_after(*ring, *ring_);
        row().remove(*ring_);
        ring_ = std::move(ring);
    }
    showTitle(!newOffer);
}

void UndoPill::showTitle(bool animated) {
    // Dropping the pending tick first keeps at most one alive, however often updates arrive, and
    // leaves none when the new offer has a fixed title.
    tick_.disconnect();
    if (!offer_.countsDownInWords) {
        title_->setText(offer_.titleText, std::nullopt);
        return;
    }
    const WallTime at = UndoCountdown::tick(offer_.startedAt, countdownNow());
    const std::optional<Animation> roll = animated ? UndoCountdown::wordsAnimation(reduceMotion_) : std::nullopt;
    title_->setText(UndoCountdown::words(offer_.deadline, at), roll);
    scheduleTick();
}

// Closes the loop for titles in words: the tick calls showTitle, which sets the words and
// schedules the next one.
void UndoPill::scheduleTick() {
    // Past the deadline the words stay "Unsubscribing" until the host takes the pill away.
    tick_ = scheduleCountdownTick(offer_.startedAt, offer_.deadline, countdownNow(), [this] { showTitle(true); });
}

// The title here is fixed text, so this pill needs no tick of its own and only the ring follows
// the time.
LabelUndoPill::LabelUndoPill(LabelUndoNotice notice, std::function<void()> undo, Clock now, Uptime uptime)
    : Glib::ObjectBase("VelmoLabelUndoPill"),
      PillFrame(Spacing::s3),
      notice_(std::move(notice)),
      now_(std::move(now)),
      uptime_(std::move(uptime)),
      shownAt_{now_(), uptime_()},
      ring_(std::make_unique<CountdownRing>(notice_.startedAt, notice_.deadline(), countdownClock())),
      title_(notice_.receipt.title),
      undo_(std::move(undo)) {
    stylePillTitle(title_);
    title_.set_ellipsize(Pango::EllipsizeMode::MIDDLE);
    row().append(*ring_);
    row().append(title_);
    row().append(undo_.button());
}

LabelUndoPill::~LabelUndoPill() = default;

void LabelUndoPill::update(LabelUndoNotice notice, std::function<void()> undo) {
    const bool newReceipt = notice.receipt.id != notice_.receipt.id;
    notice_ = std::move(notice);
    undo_.setUndo(std::move(undo));
    title_.set_text(notice_.receipt.title);
    // The same receipt keeps its anchor and ring, so a refresh does not restart the countdown.
    if (!newReceipt) return;
    // The anchor is renewed before the ring is built, since the ring's clock reads it.
    shownAt_ = AnchoredWallTime{now_(), uptime_()};
    auto ring = std::make_unique<CountdownRing>(notice_.startedAt, notice_.deadline(), countdownClock());
    row().insert_child_after(*ring, *ring_);
    row().remove(*ring_);
    ring_ = std::move(ring);
}

}  // namespace velmo
