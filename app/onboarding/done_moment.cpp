/*
 * Shows the last onboarding step: a heading, three stack rows that are dealt into place, and a
 * button that completes the onboarding. Time drives it: `advanceTo` turns a clock reading into
 * elapsed time, works out a look for each row, and has `Stacks` redraw from that shared array. The
 * readings come from a frame tick that starts on map, or from a caller when the frame clock is not
 * followed. The onboarding completes either when the deal runs out or when the button is clicked.
 * Unmapping ends the deal, and a later map does not restart it.
 */
#include "app/onboarding/done_moment.hpp"

#include <gtk/gtk.h>
#include <gtkmm/snapshot.h>

#include <algorithm>
#include <string>
#include <utility>

#include "app/design/raised_surface.hpp"
#include "app/design/text_fonts.hpp"
#include "app/gtk/frame_animator.hpp"
#include "app/gtk/single_child_widget.hpp"
#include "ui/design/gtk_token_sheet.hpp"
#include "ui/design/motion.hpp"
#include "ui/design/text_style.hpp"
#include "ui/onboarding/onboarding_model.hpp"
#include "ui/feedback/feedback.hpp"

namespace velmo {
namespace {

constexpr std::array<const char*, DoneDeal::count> kStackLabels{"Must see", "FYI", "Low priority"};
constexpr int kRowWidth = 280;
constexpr int kRowHeight = 56;
constexpr int kRowSpacing = 8;
// Equals minus one row height plus one gap, -(56 + 8), so a waiting row's offset cancels its own
// distance from the top and it lies exactly at row 0's place. Change it together with the height
// and spacing.
constexpr double kWaitingStep = -64;  // how far above its place each waiting row lies, per row

// One stack row: its label and key cap on a raised card.
class StackRow : public SingleChildWidget {
public:
    // `index` counts from 0 and must be below `DoneDeal::count`, as it picks the label unchecked.
    // The key cap shows one more: index 0 gives "Must see" with key 1.
    explicit StackRow(int index) : Glib::ObjectBase("VelmoDoneStackRow"), key_(std::to_string(index + 1), KeyHint::Style::chip) {
        applyTextStyle(label_, TextStyle::threadSubject, false);
        label_.add_css_class(GtkTokenSheet::foregroundClass(ColorToken::textPrimary));
        label_.set_text(kStackLabels[static_cast<std::size_t>(index)]);
        // The label takes the spare width, which pushes the key cap to the row's far end.
        label_.set_hexpand(true);
        label_.set_halign(Gtk::Align::START);
        key_.set_valign(Gtk::Align::CENTER);
        key_.set_margin_start(8);
        row_.append(label_);
        row_.append(key_);
        row_.set_margin_start(16);
        row_.set_margin_end(16);
        row_.set_valign(Gtk::Align::CENTER);
        setChild(&row_);
        set_size_request(kRowWidth, kRowHeight);
    }
    // `row_` is a member, destroyed after this body, so it is detached while the widget is still
    // whole.
    ~StackRow() override { setChild(nullptr); }

protected:
    void snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) override {
        raisedSurface(*this, snapshot, Elevation::card, 12, [&] { snapshot_child(row_, snapshot); });
    }

private:
    Gtk::Box row_{Gtk::Orientation::HORIZONTAL, 8};
    Gtk::Label label_;
    KeyHint key_;
};

}  // namespace

// Counts the rows whose landing time has been reached; a landing exactly at `elapsed` counts. With
// reduced motion all rows are dealt at once, from time 0.
int DoneDeal::dealtAt(double elapsed) const noexcept {
    if (elapsed < 0) return 0;
    if (reduceMotion) return count;
    int dealt = 0;
    for (int row = 0; row < count; ++row) dealt += landing(row) <= elapsed ? 1 : 0;
    return dealt;
}

Animation DoneDeal::rowAnimation() const noexcept {
    // The moment spring as `Motion::momentAnimation` gives it, stretched by this deal's slowdown.
    if (reduceMotion || Motion::reducesMotion()) return Motion::reducedAnimation();
    // Only the response is stretched: a slowdown of 2 doubles it, while the damping fraction, and
    // so the spring's character, stays the same.
    return Animation::spring(Motion::moment.response() * slowdown, Motion::moment.dampingFraction());
}

// `elapsed` is the time since this row's own landing; empty means still waiting, which is progress
// 0. Row 2 halfway, at 0.5, gets opacity 0.5, offset 0.5 * -64 * 2 = -64 and scale 0.98. Only
// opacity is clamped, so a spring that overshoots 1 carries the row slightly past its place and
// size.
DealtRowLook DealtRowLook::of(int row, std::optional<double> elapsed, const DoneDeal& deal) noexcept {
    const double progress = elapsed ? deal.rowAnimation().progress(*elapsed) : 0;
    DealtRowLook look;
    look.opacity = std::clamp(progress, 0.0, 1.0);
    if (deal.reduceMotion) return look;  // in place and at full size: only the fade
    // Waiting rows lie stacked behind the rows above them and slightly smaller.
    look.offset = (1 - progress) * kWaitingStep * row;
    look.scale = 0.96 + 0.04 * progress;
    return look;
}

// The three rows, each at its place moved by the deal; earlier rows lie above later ones.
class DoneMoment::Stacks : public Gtk::Widget {
public:
    explicit Stacks(const std::array<DealtRowLook, DoneDeal::count>& looks)
        : Glib::ObjectBase("VelmoDoneStacks"), looks_(looks) {
        for (int i = 0; i < DoneDeal::count; ++i) {
            rows_[static_cast<std::size_t>(i)] = std::make_unique<StackRow>(i);
            rows_[static_cast<std::size_t>(i)]->set_parent(*this);
        }
        gtk_accessible_update_state(GTK_ACCESSIBLE(gobj()), GTK_ACCESSIBLE_STATE_HIDDEN, TRUE, -1);
        set_halign(Gtk::Align::CENTER);
    }
    ~Stacks() override {
        // GTK children must be unparented before their parent is finalized, so this comes before
        // `rows_` is destroyed.
        for (auto& row : rows_) row->unparent();
    }

    // Must be called after each change to the looks. Opacity is set on the row itself, but offset
    // and scale live in the allocation transform, hence the new allocation.
    void refresh() {
        for (std::size_t i = 0; i < rows_.size(); ++i) rows_[i]->set_opacity(looks_[i].opacity);
        queue_allocate();
        queue_draw();
    }

protected:
    Gtk::SizeRequestMode get_request_mode_vfunc() const override { return Gtk::SizeRequestMode::CONSTANT_SIZE; }
    void measure_vfunc(Gtk::Orientation orientation, int, int& minimum, int& natural, int& minimumBaseline,
                       int& naturalBaseline) const override {
        // Three rows give 3 * 56 + 2 * 8 = 184 high and 280 wide. Offsets and scales are left out,
        // so the page around the rows holds still during the deal.
        minimum = natural = orientation == Gtk::Orientation::HORIZONTAL
                                ? kRowWidth
                                : DoneDeal::count * kRowHeight + (DoneDeal::count - 1) * kRowSpacing;
        minimumBaseline = naturalBaseline = -1;
    }
    void size_allocate_vfunc(int width, int, int) override {
        for (std::size_t i = 0; i < rows_.size(); ++i) {
            const DealtRowLook& look = looks_[i];
            const float x = static_cast<float>(width - kRowWidth) / 2;
            const float y = static_cast<float>(i) * (kRowHeight + kRowSpacing) + static_cast<float>(look.offset);
            // Scaled about the row's centre.
            const graphene_point_t to{x + kRowWidth / 2.0F, y + kRowHeight / 2.0F};
            const graphene_point_t back{-kRowWidth / 2.0F, -kRowHeight / 2.0F};
            // Each call consumes the transform passed in, and the allocation takes the last one,
            // so nothing is unreferenced here.
            GskTransform* transform = gsk_transform_translate(nullptr, &to);
            transform = gsk_transform_scale(transform, static_cast<float>(look.scale), static_cast<float>(look.scale));
            transform = gsk_transform_translate(transform, &back);
            gtk_widget_allocate(GTK_WIDGET(rows_[i]->gobj()), kRowWidth, kRowHeight, -1, transform);
        }
    }
    void snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) override {
        // What is drawn last lies on top, so going backwards leaves row 0 uppermost.
        for (auto row = rows_.rbegin(); row != rows_.rend(); ++row) snapshot_child(**row, snapshot);
    }

private:
    // A reference to the array `DoneMoment` writes, so that array must outlive this widget.
    const std::array<DealtRowLook, DoneDeal::count>& looks_;
    std::array<std::unique_ptr<StackRow>, DoneDeal::count> rows_;
};

DoneMoment::DoneMoment(OnboardingModel& onboarding, bool reduceMotion, bool followsFrameClock)
    : Glib::ObjectBase("VelmoDoneMoment"),
      Gtk::Box(Gtk::Orientation::VERTICAL, 24),
      onboarding_(onboarding),
      deal_{.reduceMotion = reduceMotion, .slowdown = Motion::momentSlowdown()},
      followsFrameClock_(followsFrameClock),
      stacks_(std::make_unique<Stacks>(looks_)),
      enterKey_("Enter", KeyHint::Style::onAccent) {
    set_halign(Gtk::Align::FILL);
    set_valign(Gtk::Align::CENTER);
    set_hexpand(true);
    set_vexpand(true);

    title_.set_text("Your inbox is ready");
    applyTextStyle(title_, TextStyle::display, false);
    title_.add_css_class(GtkTokenSheet::foregroundClass(ColorToken::textPrimary));
    line_.set_text("Three stacks, in your spaces.");
    applyTextStyle(line_, TextStyle::rowSubject, false);
    line_.add_css_class(GtkTokenSheet::foregroundClass(ColorToken::textSecondary));
    heading_.append(title_);
    heading_.append(line_);
    heading_.set_halign(Gtk::Align::CENTER);
    // Heard as one sentence pair, not as two labels.
    const std::string heading = title_.get_text() + ". " + line_.get_text();
    gtk_accessible_update_property(GTK_ACCESSIBLE(heading_.gobj()), GTK_ACCESSIBLE_PROPERTY_LABEL, heading.c_str(), -1);
    gtk_accessible_update_state(GTK_ACCESSIBLE(title_.gobj()), GTK_ACCESSIBLE_STATE_HIDDEN, TRUE, -1);
    gtk_accessible_update_state(GTK_ACCESSIBLE(line_.gobj()), GTK_ACCESSIBLE_STATE_HIDDEN, TRUE, -1);
    append(heading_);

    append(*stacks_);

    buttonTitle_.set_text(onboarding_.primaryTitle());
    buttonLabel_.append(buttonTitle_);
    buttonLabel_.append(enterKey_);
    button_ = std::make_unique<StyledButton>(PrimaryButtonStyle{}, buttonLabel_);
    // The button's content also holds the key cap; this name keeps "Enter" out of what is read
    // aloud.
    gtk_accessible_update_property(GTK_ACCESSIBLE(button_->button().gobj()), GTK_ACCESSIBLE_PROPERTY_LABEL,
                                   buttonTitle_.get_text().c_str(), -1);
    button_->button().set_focus_on_click(false);
    button_->set_halign(Gtk::Align::CENTER);
    // Plainly, so the window fades from the moment to the inbox as when the deal completes.
    button_->signalClicked().connect([this] { onboarding_.complete(); });
    append(*button_);
    stacks_->refresh();
}

DoneMoment::~DoneMoment() {
    // The tick callback holds a raw pointer to this object, so it must not outlive it.
    if (tickId_ != 0) gtk_widget_remove_tick_callback(GTK_WIDGET(gobj()), tickId_);
    remove(*button_);
    button_.reset();
}

void DoneMoment::on_map() {
    Gtk::Box::on_map();
    if (!followsFrameClock_ || tickId_ != 0 || cancelled_) return;
    tickId_ = gtk_widget_add_tick_callback(
        GTK_WIDGET(gobj()),
        [](GtkWidget*, GdkFrameClock* clock, gpointer self) -> gboolean {
            auto* moment = static_cast<DoneMoment*>(self);
            // Frame time is in microseconds: 2,500,000 becomes 2.5 seconds.
            moment->advanceTo(static_cast<double>(gdk_frame_clock_get_frame_time(clock)) / 1e6);
            const bool goesOn = !moment->completed_ && !moment->cancelled_;
            // Returning `G_SOURCE_REMOVE` drops the callback, so its id is cleared here to keep
            // unmap and the destructor from removing it again.
            if (!goesOn) moment->tickId_ = 0;
            return goesOn ? G_SOURCE_CONTINUE : G_SOURCE_REMOVE;
        },
        this, nullptr);
}

void DoneMoment::on_unmap() {
    // Taken off screen: the deal is over for good and never completes the onboarding.
    if (shownAt_ || followsFrameClock_) cancelled_ = true;
    if (tickId_ != 0) {
        gtk_widget_remove_tick_callback(GTK_WIDGET(gobj()), tickId_);
        tickId_ = 0;
    }
    Gtk::Box::on_unmap();
}

// `seconds` may start anywhere, as the first call sets the zero point: readings of 10.0 and then
// 10.4 give an elapsed 0.4. Does nothing once cancelled or completed.
void DoneMoment::advanceTo(double seconds) {
    if (cancelled_ || completed_) return;
    if (!shownAt_) {
        shownAt_ = seconds;
        if (!deal_.reduceMotion) Feedback::shared()->play(FeedbackMoment::accountConnected, FeedbackInput::programmatic);
    }
    const double elapsed = seconds - *shownAt_;
    // The dealt count never falls, even if a smaller time comes in.
    dealt_ = std::max(dealt_, deal_.dealtAt(elapsed));
    for (int row = 0; row < DoneDeal::count; ++row) {
        const std::optional<double> since =
            row < dealt_ ? std::optional(elapsed - deal_.landing(row)) : std::nullopt;
        looks_[static_cast<std::size_t>(row)] = DealtRowLook::of(row, since, deal_);
    }
    stacks_->refresh();
    if (elapsed >= deal_.completion()) {
        // Set before the call, so an `advanceTo` made from within `complete()` returns at once
        // instead of completing twice.
        completed_ = true;
        onboarding_.complete();
    }
}

}  // namespace velmo
