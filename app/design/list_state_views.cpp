/*
 * Builds what a list shows in place of its rows: an empty state with an optional stamp and button,
 * a breathing skeleton while loading, and a failure message with a retry button. The stamp's
 * landing runs from the map signal through land() and a FrameAnimator into showLook(), which
 * drives the scaled holder. The skeleton waits on a timer, then show() reveals the rows and a
 * second animator supplies the opacity that snapshot_vfunc() reads at each draw. Callbacks capture
 * this, so the destructors stop the landing and cancel the wait.
 */
#include "app/design/list_state_views.hpp"

#include <glibmm/main.h>
#include <gtkmm/snapshot.h>

#include <algorithm>
#include <utility>

#include "app/design/brand_views.hpp"
#include "app/design/key_hint.hpp"
#include "app/design/morphing_text_view.hpp"
#include "app/design/styled_button.hpp"
#include "app/design/text_fonts.hpp"
#include "app/design/token_colors.hpp"
#include "app/gtk/frame_animator.hpp"
#include "ui/commands/key_stroke.hpp"
#include "ui/design/gtk_token_sheet.hpp"
#include "ui/design/layout.hpp"
#include "ui/design/motion.hpp"
#include "ui/design/spacing.hpp"
#include "ui/design/text_style.hpp"

namespace velmo {
namespace {

constexpr int kEdgePadding = static_cast<int>(Spacing::s8);
constexpr double kStampHeight = 36;

void pad(Gtk::Widget& widget, int points) {
    widget.set_margin_top(points);
    widget.set_margin_bottom(points);
    widget.set_margin_start(points);
    widget.set_margin_end(points);
}

void paint(Gtk::Widget& widget, ColorToken token) { widget.add_css_class(GtkTokenSheet::foregroundClass(token)); }

void hideFromAssistiveTechnologies(Gtk::Widget& widget) {
    gtk_accessible_update_state(GTK_ACCESSIBLE(widget.gobj()), GTK_ACCESSIBLE_STATE_HIDDEN, TRUE, -1);
}

// The role is set on the widget class rather than on an instance; SkeletonList passes this
// function to Glib::ExtraClassInit so that it runs while its class is set up.
void skeletonClassInit(void* klass, void*) {
    gtk_widget_class_set_accessible_role(GTK_WIDGET_CLASS(klass), GTK_ACCESSIBLE_ROLE_GROUP);
}

void appendBar(GtkSnapshot* snapshot, const GdkRGBA& colour, double x, double y, double width) {
    GskRoundedRect shape;
    graphene_rect_t bounds;
    graphene_rect_init(&bounds, static_cast<float>(x), static_cast<float>(y), static_cast<float>(width),
                       static_cast<float>(SkeletonRow::barHeight));
    gsk_rounded_rect_init_from_rect(&shape, &bounds, static_cast<float>(Radius::skeleton));
    // The colour node is a plain rectangle, so the rounded corners come from the clip around it.
    // The push needs its pop, or whatever is drawn next would be clipped to this bar.
    gtk_snapshot_push_rounded_clip(snapshot, &shape);
    gtk_snapshot_append_color(snapshot, &colour, &bounds);
    gtk_snapshot_pop(snapshot);
}

}  // namespace

void ScaledHolder::setScale(double scale) {
    if (scale_ == scale) return;
    scale_ = scale;
    // The scale is applied as a transform during allocation, so a new allocation is enough. The
    // requested size stays the same and neighbours do not move while the mark animates.
    queue_allocate();
}

void ScaledHolder::size_allocate_vfunc(int width, int height, int baseline) {
    Gtk::Widget* content = child();
    if (content == nullptr) return;
    // Scaled about the centre: move to the centre, scale, move back.
    const auto halfWidth = static_cast<float>(width) / 2;
    const auto halfHeight = static_cast<float>(height) / 2;
    graphene_point_t centre;
    graphene_point_init(&centre, halfWidth, halfHeight);
    graphene_point_t back;
    graphene_point_init(&back, -halfWidth, -halfHeight);
    // A point passes through these steps in reverse order of the calls. At width 100 and scale
    // 0.5, x = 0 becomes -50, then -25, then 25, and x = 100 ends at 75, so the middle stays put.
    // Each call consumes the transform it is given, and gtk_widget_allocate() takes over the last
    // one, so nothing is released here.
    GskTransform* transform = gsk_transform_translate(nullptr, &centre);
    transform = gsk_transform_scale(transform, static_cast<float>(scale_), static_cast<float>(scale_));
    transform = gsk_transform_translate(transform, &back);
    gtk_widget_allocate(content->gobj(), width, height, baseline, transform);
}

EmptyStateView::EmptyStateView(std::string title, std::optional<std::string> detail,
                               std::optional<std::string> actionTitle, std::function<void()> action,
                               std::optional<Stamp> stamp, bool reduced)
    : Gtk::Box(Gtk::Orientation::VERTICAL, static_cast<int>(Spacing::s4)),
      stampValue_(std::move(stamp)),
      reduced_(reduced),
      action_(std::move(action)),
      texts_(Gtk::Orientation::VERTICAL, static_cast<int>(Spacing::s2)),
      title_(title),
      detail_(detail.value_or("")) {
    pad(*this, kEdgePadding);
    set_hexpand(true);
    set_vexpand(true);
    set_valign(Gtk::Align::CENTER);
    set_halign(Gtk::Align::CENTER);

    // Without a stamp, landing_ and stampHolder_ stay empty; land() and the destructor test for
    // that.
    if (stampValue_) {
        landing_.emplace(stampValue_->lands);
        mark_ = std::make_unique<MarkView>(Mark{kStampHeight});
        paint(*mark_, ColorToken::mocha);
        stampHolder_ = std::make_unique<ScaledHolder>();
        stampHolder_->setChild(mark_.get());
        stampHolder_->set_halign(Gtk::Align::CENTER);
        hideFromAssistiveTechnologies(*stampHolder_);
        hideFromAssistiveTechnologies(*mark_);
        // The starting look is applied before the holder is first drawn, so the mark does not
        // flash at its final look before the landing begins.
        const StampLanding::Look look = landing_->look(reduced_);
        stampHolder_->setScale(look.scale);
        stampHolder_->set_opacity(look.opacity);
        append(*stampHolder_);
        // Mapping can happen more than once, and land() runs each time; appear() decides whether
        // there is anything to animate.
        signal_map().connect([this] { land(); });
    }

    // Title and detail read as one element: the texts group names itself after them.
    title_.set_wrap(true);
    title_.set_justify(Gtk::Justification::CENTER);
    applyTextStyle(title_, TextStyle::display);
    paint(title_, ColorToken::textPrimary);
    texts_.append(title_);
    // The group's name joins both texts with a line break: "No mail" and "Enjoy the quiet" become
    // one name of two lines. The two labels are then hidden from assistive technologies, or they
    // would be read a second time.
    std::string accessibleText = title;
    if (detail) {
        detail_.set_wrap(true);
        detail_.set_justify(Gtk::Justification::CENTER);
        applyTextStyle(detail_, TextStyle::rowSubject, true);
        paint(detail_, ColorToken::textSecondary);
        texts_.append(detail_);
        accessibleText += "\n" + *detail;
    }
    hideFromAssistiveTechnologies(title_);
    hideFromAssistiveTechnologies(detail_);
    gtk_accessible_update_property(GTK_ACCESSIBLE(texts_.gobj()), GTK_ACCESSIBLE_PROPERTY_LABEL,
                                   accessibleText.c_str(), -1);
    append(texts_);

    // The button needs both a title and a callable action. A title alone gives no button, so the
    // click handler never invokes an empty function.
    if (actionTitle && action_) {
        button_ = std::make_unique<StyledButton>(ContentButtonStyle{true}, *actionTitle);
        button_->set_halign(Gtk::Align::CENTER);
        button_->signalClicked().connect([this] { action_(); });
        append(*button_);
    }
}

EmptyStateView::~EmptyStateView() {
    // The animator goes first because its callback writes to stampHolder_. The holder then lets go
    // of the mark, so that neither refers to the other while the members are destroyed.
    landingAnimator_.reset();
    if (stampHolder_) stampHolder_->setChild(nullptr);
}

void EmptyStateView::land() {
    if (!landing_ || !stampValue_) return;
    // Read before appear() is called, so the animation starts from the scale the mark had until
    // then.
    const double startScale = landing_->look(reduced_).scale;
    const std::optional<Animation> animation = landing_->appear(reduced_);
    if (!animation) return;
    // Runs as the landing starts, not when the animation ends, and is skipped when there is no
    // animation.
    if (stampValue_->onLanded) stampValue_->onLanded();
    // The animator runs from 0 to 1 as plain progress, and showLook() maps that to scale and
    // opacity. Assigning a new one drops the animator of an earlier landing.
    landingAnimator_ = std::make_unique<FrameAnimator>(*stampHolder_, 0.0,
                                                       [this, startScale](double p) { showLook(p, startScale); });
    landingAnimator_->animate(1.0, animation);
}

// From a start scale of 1.4, progress 0.5 gives scale 1.2 and opacity 0.5. Progress 1.1 gives
// scale 0.96, while the opacity is held at 1.
void EmptyStateView::showLook(double progress, double startScale) {
    // The spring may overshoot: the scale follows it, the opacity stops at 1.
    stampHolder_->setScale(startScale + (1 - startScale) * progress);
    stampHolder_->set_opacity(std::clamp(progress, 0.0, 1.0));
}

SkeletonList::Delay SkeletonList::mainLoopDelay() {
    // The delay runs once: returning false removes the timeout after its first call. Seconds
    // become whole milliseconds, so 0.25 waits 250. The connection is handed back so that the
    // caller can cancel the wait.
    return [](double seconds, std::function<void()> done) {
        return Glib::signal_timeout().connect(
            [done = std::move(done)] {
                done();
                return false;
            },
            static_cast<unsigned>(seconds * 1000));
    };
}

// The named ObjectBase gives this widget a GType of its own, which keeps the role set in
// skeletonClassInit off other widgets. The delay is passed in, so the wait need not come from the
// main loop.
SkeletonList::SkeletonList(bool reduced, const Delay& delay)
    : Glib::ObjectBase("VelmoSkeletonList"), Glib::ExtraClassInit(skeletonClassInit), reduced_(reduced) {
    set_hexpand(true);
    set_vexpand(true);
    // The skeleton draws bars and no text, so this name is what assistive technologies get. It is
    // set from the start, also during the wait when nothing is visible.
    gtk_accessible_update_property(GTK_ACCESSIBLE(gobj()), GTK_ACCESSIBLE_PROPERTY_LABEL, "Getting your mail", -1);
    // Created before the wait starts because show() uses it, even if a delay should call back at
    // once. Its callback ignores the value and asks for a redraw; shownOpacity() reads the value
    // when drawing.
    breathing_ = std::make_unique<FrameAnimator>(*this, 1.0, [this](double) { queue_draw(); });
    wait_ = delay(SkeletonRow::showDelay, [this] { show(); });
}

// The pending callback captures this, so it must not fire after the list is gone.
SkeletonList::~SkeletonList() { wait_.disconnect(); }

void SkeletonList::show() {
    // The rows appear at once, at full strength, and only then start to breathe.
    phase_ = SkeletonPhase{true, false};
    queue_draw();
    phase_ = SkeletonPhase::afterWait(reduced_);
    // Without dimming the animator is never started and keeps its initial 1.0, so the rows stand
    // still at full strength.
    if (phase_.isDimmed) breathing_->animate(SkeletonRow::dimmedOpacity, Motion::pulse());
}

// Before the wait is over this is 0, and snapshot_vfunc() then returns without drawing, although
// the animator already holds 1.0.
double SkeletonList::shownOpacity() const { return phase_.isShown ? breathing_->value() : 0.0; }

Gtk::SizeRequestMode SkeletonList::get_request_mode_vfunc() const { return Gtk::SizeRequestMode::CONSTANT_SIZE; }

void SkeletonList::measure_vfunc(Gtk::Orientation, int, int& minimum, int& natural, int& minimumBaseline,
                                 int& naturalBaseline) const {
    // Asks for no room at all: the expand flags let the list fill what it is given, and the fixed
    // number of rows cannot force its parent to grow.
    minimum = 0;
    natural = 0;
    minimumBaseline = -1;
    naturalBaseline = -1;
}

void SkeletonList::snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) {
    const double opacity = shownOpacity();
    if (opacity <= 0) return;
    GtkSnapshot* raw = snapshot->gobj();
    const GdkRGBA colour = *tokenColor(ColorToken::skeleton).gobj();
    const double width = get_width();
    // Opacities nest and multiply: with the breathing at 0.5, a row whose own opacity is 0.4 is
    // drawn at 0.2. The pop in the loop closes the row, and the last one closes this group.
    gtk_snapshot_push_opacity(raw, opacity);
    for (int i = 0; i < SkeletonRow::count; ++i) {
        const SkeletonRow row = SkeletonRow::at(i);
        const double top = SkeletonRow::topPadding + i * Layout::rowHeight;
        // Suppose the first bar runs from 20 to 200, the gap is 16, the trailing inset 20 and the
        // date's bar 40 wide. At a width of 600 the date starts at 540; at 250 the inset would put
        // it at 190, so the gap wins with 216 and the bar runs past the edge.
        const double leading = Layout::listLeadingInset;
        // The date's bar sits at the trailing inset, never closer than the gap to the first bar.
        const double dateX = std::max(leading + row.firstLineWidth + SkeletonRow::minimumGap,
                                      width - Layout::listTrailingInset - SkeletonRow::trailingBarWidth);
        gtk_snapshot_push_opacity(raw, row.opacity);
        appendBar(raw, colour, leading, top + SkeletonRow::firstLineTop, row.firstLineWidth);
        appendBar(raw, colour, dateX, top + SkeletonRow::firstLineTop, SkeletonRow::trailingBarWidth);
        appendBar(raw, colour, leading, top + SkeletonRow::secondLineTop, row.secondLineWidth);
        gtk_snapshot_pop(raw);
    }
    gtk_snapshot_pop(raw);
}

// Members are initialised in the order the class declares them, not the order written here, so
// words_ has to be declared before headline_ and assurance_, which read it. Missing words fall
// back to the mail texts as a complete set.
FailedStateView::FailedStateView(bool isRetrying, std::function<void()> retry, std::optional<Words> words)
    : Gtk::Box(Gtk::Orientation::VERTICAL, static_cast<int>(Spacing::s4)),
      retry_(std::move(retry)),
      words_(words ? std::move(*words)
                   : Words{"Couldn\u2019t load your mail.", "Nothing is lost. Try again in a moment.", "Try again",
                           "Trying again"}),
      messages_(Gtk::Orientation::VERTICAL, static_cast<int>(Spacing::s1)),
      headline_(words_.headline),
      assurance_(words_.assurance),
      label_(Gtk::Orientation::HORIZONTAL, static_cast<int>(Spacing::s2)) {
    pad(*this, kEdgePadding);
    set_hexpand(true);
    set_vexpand(true);
    set_valign(Gtk::Align::CENTER);
    set_halign(Gtk::Align::CENTER);

    // The row subject's sans at 15 points: no text style of its own.
    applyTextStyleSized(headline_, TextStyle::rowSubject, 15);
    paint(headline_, ColorToken::textPrimary);
    applyTextStyle(assurance_, TextStyle::rowSubject);
    paint(assurance_, ColorToken::textSecondary);
    messages_.append(headline_);
    messages_.append(assurance_);
    append(messages_);

    text_ = std::make_unique<MorphingTextView>(isRetrying ? words_.busyAction : words_.action);
    // The hint names the key as the desktop's shortcuts do.
    hint_ = std::make_unique<KeyHint>(KeyStroke{InboxKey::special(InboxKey::Special::return_)}.hint(),
                                      KeyHint::Style::onAccent);
    label_.set_valign(Gtk::Align::CENTER);
    label_.append(*text_);
    label_.append(*hint_);
    button_ = std::make_unique<StyledButton>(PrimaryButtonStyle{}, label_);
    button_->set_halign(Gtk::Align::CENTER);
    button_->signalClicked().connect([this] { retry_(); });
    append(*button_);
    // The text was already chosen above; this call also sets the button's sensitivity and
    // accessible name, so the first state and later changes share one path.
    setRetrying(isRetrying);
}

FailedStateView::~FailedStateView() = default;

void FailedStateView::setRetrying(bool isRetrying) {
    // The text is set first because the accessible name below is read back from text_. Turning the
    // button insensitive while retrying keeps a second click from starting another retry.
    text_->setText(isRetrying ? words_.busyAction : words_.action);
    button_->button().set_sensitive(!isRetrying);
    gtk_accessible_update_property(GTK_ACCESSIBLE(button_->button().gobj()), GTK_ACCESSIBLE_PROPERTY_LABEL,
                                   text_->text().c_str(), -1);
}

}  // namespace velmo
