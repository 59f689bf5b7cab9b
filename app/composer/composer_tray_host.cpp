/*
 * Keeps at most one open and one leaving tray panel on a layer over the composer. A change of the
 * model's tray retires the old panel or starts its removal, then builds the new one unplaced; the
 * next allocation finds its anchor, places it and lets it be drawn. Drawing reads each panel's
 * progress from its animator. Panels leave the layer at once but are destroyed only when the main
 * loop is idle, because the change may come from a click inside them.
 */
#include "app/composer/composer_tray_host.hpp"

#include <glibmm/main.h>
#include <gtk/gtk.h>
#include <gtkmm/gestureclick.h>
#include <gtkmm/snapshot.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "app/composer/composer_anchor_marks.hpp"
#include "app/design/desktop_motion.hpp"
#include "app/gtk/frame_animator.hpp"
#include "app/gtk/keyboard_form.hpp"
#include "app/trays/tray_panel.hpp"
#include "app/trays/tray_transition_drawing.hpp"
#include "app/trays/tray_triggers.hpp"
#include "ui/composer/composer_model.hpp"

namespace velmo {
namespace {

bool isSuggestions(const ComposerTray& tray) { return std::holds_alternative<ComposerTray::Suggestions>(tray.value); }

// The left and top edges belong to the area, the right and bottom ones do not: with x 10 and width
// 5, 14.9 is inside and 15 is outside.
bool areaHolds(const Gdk::Rectangle& area, double x, double y) {
    return x >= area.get_x() && y >= area.get_y() && x < area.get_x() + area.get_width() &&
           y < area.get_y() + area.get_height();
}

}  // namespace

// One panel on the layer with its appearance: 0 before it shows, 1 once shown.
struct ComposerTrayHost::Shown {
    explicit Shown(ComposerTray opened) : tray(std::move(opened)) {}
    // Ends the animator before the other fields, as its callback holds a pointer to this object.
    ~Shown() { progress.reset(); }
    Shown(const Shown&) = delete;
    Shown& operator=(const Shown&) = delete;

    ComposerTray tray;
    std::unique_ptr<TrayPanel> view;
    ComposerTrayContent* content = nullptr;
    std::unique_ptr<FrameAnimator> progress;
    // The anchor's bounds at the last placing, which `needsPlacing` compares with the present
    // ones.
    std::optional<Rect> source;
    // Empty until an anchor was found, and again when it is lost; an unplaced panel is neither
    // drawn nor counted as showing.
    std::optional<Gdk::Rectangle> placed;
    ComposerTrayPlacement::Placed placement{};
    bool reduced = false;
    bool hasFocused = false;
};

ComposerTrayHost::ComposerTrayHost(std::shared_ptr<ComposerModel> model, RewriteTrayMaker makeRewrite)
    : Glib::ObjectBase("VelmoComposerTrayHost"), model_(std::move(model)), makeRewrite_(std::move(makeRewrite)) {
    catcher_ = Gtk::GestureClick::create();
    // 0 listens to every pointer button, not just the primary one.
    catcher_->set_button(0);
    catcher_->signal_pressed().connect([this](int, double x, double y) {
        if (!shown_ || !shown_->placed || areaHolds(*shown_->placed, x, y) || isSuggestions(shown_->tray)) return;
        // Claimed, so the press that closes the tray does not also act as another gesture's click.
        catcher_->set_state(Gtk::EventSequenceState::CLAIMED);
        (void)model_->dismiss();
    });
    add_controller(catcher_);
    markKeyboardForm(*this);
    subscriptions_.push_back(model_->tray.subscribe([this] { trayChanged(); }));
    // The model may already have a tray open, which no change would report.
    trayChanged();
}

ComposerTrayHost::~ComposerTrayHost() {
    // The subscription and the idle call both hold `this`, so they end before anything is taken
    // down.
    subscriptions_.clear();
    focusing_.disconnect();
    for (auto* shown : {&shown_, &leaving_}) {
        // Panels are children of this layer and must be unparented before it goes; retired ones
        // already were.
        if (*shown && (*shown)->view) (*shown)->view->unparent();
    }
    shown_.reset();
    leaving_.reset();
    retired_.clear();
}

void ComposerTrayHost::setContent(Gtk::Widget* content) {
    content_ = content;
    queue_allocate();
}

Gtk::Widget* ComposerTrayHost::panel() const noexcept { return shown_ ? shown_->view.get() : nullptr; }

ComposerTrayContent* ComposerTrayHost::content() const noexcept { return shown_ ? shown_->content : nullptr; }

Gtk::Widget* ComposerTrayHost::leavingPanel() const noexcept { return leaving_ ? leaving_->view.get() : nullptr; }

bool ComposerTrayHost::isShowingTray() const noexcept { return shown_ && shown_->placed; }

std::optional<Transition> ComposerTrayHost::transition() const {
    if (!shown_) return std::nullopt;
    // Full opacity at both ends means the suggestions come and go without a fade.
    if (isSuggestions(shown_->tray)) return Transition{.insertion = {.opacity = 1}, .removal = {.opacity = 1}};
    return Motion::trayTransition(shown_->reduced, shown_->placement.transitionAnchor);
}

std::optional<ComposerTrayPlacement::Placed> ComposerTrayHost::placement() const {
    if (!isShowingTray()) return std::nullopt;
    return shown_->placement;
}

void ComposerTrayHost::trayChanged() {
    const std::optional<ComposerTray>& open = model_->tray.get();
    // The same tray reported again keeps its panel, with its focus and progress.
    if (shown_ && open && shown_->tray == *open) return;
    if (shown_) {
        if (isSuggestions(shown_->tray) || isAnimationDisabled() || !shown_->placed) {
            // The suggestions, a panel never drawn, or a change without animation: it goes at once.
            retire(std::move(shown_));
        } else {
            // Closed or switched: the old panel plays its removal while a new one comes in.
            if (leaving_) retire(std::move(leaving_));
            // Only one panel leaves at a time: in a quick change from A to B to C, A is retired
            // when B begins to leave.
            leaving_ = std::move(shown_);
            // The fading panel no longer takes clicks meant for what is below or for the new
            // panel.
            leaving_->view->set_can_target(false);
            leaving_->progress->animate(0, Motion::exit());
        }
    }
    if (open) {
        shown_ = std::make_unique<Shown>(*open);
        shown_->view = makeComposerTrayPanel(model_, *open, makeRewrite_);
        // Null when the panel holds some other widget; the focus step then falls back to the panel
        // itself.
        shown_->content = dynamic_cast<ComposerTrayContent*>(&shown_->view->content());
        shown_->view->set_parent(*this);
        // Stays hidden until `place` has found an anchor.
        shown_->view->set_child_visible(false);
        shown_->reduced = desktopReducesMotion() || Motion::reducesMotion();
        // The address stays the same when ownership moves from `shown_` to `leaving_`, so the
        // callback can compare it.
        Shown* shown = shown_.get();
        shown->progress = std::make_unique<FrameAnimator>(*this, isSuggestions(*open) ? 1.0 : 0.0, [this, shown](double value) {
            queue_draw();
            // A value of 0 also occurs as a panel starts to appear, so only the leaving one is
            // retired. Retiring puts off the destruction, so the animator is not destroyed inside
            // its own callback.
            if (value <= 0 && leaving_.get() == shown) retire(std::move(leaving_));
        });
        if (!isSuggestions(*open)) {
            // The placement is not known yet; only the animation is taken from this transition,
            // and drawing later asks again with the real anchor.
            shown->progress->animate(1, Motion::trayTransition(shown->reduced, {}).insertion.animation);
        }
    }
    // False for a panel just opened, as it has no place yet; the allocation queued below sets it
    // again.
    setDrawsTray(isShowingTray());
    queue_allocate();
    queue_draw();
}

// None when no tray is open, no content is set or the content has no anchor for this tray.
std::optional<Rect> ComposerTrayHost::anchorRect() const {
    const std::optional<ComposerTray>& open = model_->tray.get();
    if (!open || content_ == nullptr) return std::nullopt;
    const auto anchors = collectComposerAnchors(*content_);
    Gtk::Widget* const* anchor = anchors.anchorFor(*open);
    if (anchor == nullptr) return std::nullopt;
    return anchorBounds(**anchor, *const_cast<ComposerTrayHost*>(this));
}

void ComposerTrayHost::place(Shown& shown, int width, int height) {
    shown.source = anchorRect();
    if (!shown.source) {
        // Without an anchor the panel is hidden but kept, and the next allocation tries again.
        shown.placed.reset();
        shown.view->set_child_visible(false);
        return;
    }
    int minimum = 0;
    int panelWidth = 0;
    int panelHeight = 0;
    int ignored = 0;
    shown.view->measure(Gtk::Orientation::HORIZONTAL, -1, minimum, panelWidth, ignored, ignored);
    // The height is asked for at the natural width just found, since wrapped text is taller in a
    // narrower panel.
    shown.view->measure(Gtk::Orientation::VERTICAL, panelWidth, minimum, panelHeight, ignored, ignored);
    shown.placement = ComposerTrayPlacement::place(
        *shown.source, {static_cast<double>(panelWidth), static_cast<double>(panelHeight)},
        {static_cast<double>(width), static_cast<double>(height)});
    // The origin is rounded to whole pixels, so 100.6 becomes 101; the measured size is kept as it
    // is.
    const Gdk::Rectangle area(static_cast<int>(std::lround(shown.placement.origin.x)),
                              static_cast<int>(std::lround(shown.placement.origin.y)), panelWidth, panelHeight);
    shown.placed = area;
    shown.view->set_child_visible(true);
    shown.view->size_allocate(area, -1);
    // Only the first placing moves the keyboard; later allocations leave the focus where the user
    // put it.
    if (!shown.hasFocused) {
        shown.hasFocused = true;
        // Once in place: the time field takes the keyboard, any other tray but the suggestions its
        // panel, so its title is read; the suggestions leave it in the recipient field.
        focusing_.disconnect();
        focusing_ = Glib::signal_idle().connect([this] {
            // Checked again because the tray may have closed or changed before the loop became
            // idle.
            if (!shown_ || !shown_->placed || isSuggestions(shown_->tray)) return false;
            if (!shown_->content || !shown_->content->takeKeyboard()) shown_->view->grab_focus();
            return false;
        });
    }
}

// Beside the suggestion tray the layer is not there for the pointer: the press reaches the
// composer. Its panel still takes the pointer, as a child of the layer.
bool ComposerTrayHost::contains_vfunc(double x, double y) const {
    if (!shown_ || !shown_->placed) return false;
    if (isSuggestions(shown_->tray)) return false;
    // With any other tray the whole layer takes the pointer, so a press outside the panel reaches
    // the catcher.
    return x >= 0 && y >= 0 && x < get_width() && y < get_height();
}

void ComposerTrayHost::retire(std::unique_ptr<Shown> shown) {
    if (!shown) return;
    // The panel may hold the row whose click is being handled: it leaves the layer now and is
    // destroyed once the main loop is idle.
    if (shown->view) shown->view->unparent();
    retired_.release(std::move(shown));
    queue_draw();
}

void ComposerTrayHost::size_allocate_vfunc(int width, int height, int) {
    // The leaving panel keeps its last place even if the layer's size or the anchor changed.
    if (leaving_ && leaving_->view && leaving_->placed) leaving_->view->size_allocate(*leaving_->placed, -1);
    if (shown_) place(*shown_, width, height);
    setDrawsTray(isShowingTray());
}

void ComposerTrayHost::drawShown(const Shown& shown, const Glib::RefPtr<Gtk::Snapshot>& snapshot, bool leaving) {
    if (!shown.view || !shown.placed || !shown.view->get_child_visible()) return;
    const double progress = shown.progress ? shown.progress->value() : 1;
    const Transition transition = Motion::trayTransition(shown.reduced, shown.placement.transitionAnchor);
    // A leaving panel uses the removal edge as its progress falls from where it stood to 0; an
    // arriving one uses the insertion edge as it rises to 1.
    const TransitionEdge& edge = leaving ? transition.removal : transition.insertion;
    snapshotTrayTransition(*this, *shown.view, *shown.placed, edge, progress, snapshot);
}

void ComposerTrayHost::snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) {
    // Drawn first, so the new panel lies over the one going away.
    if (leaving_) drawShown(*leaving_, snapshot, true);
    if (shown_) drawShown(*shown_, snapshot, false);
}

// True when the anchor moved, appeared or vanished since the last placing: bounds at y 40 then and
// 52 now need a new one, while no anchor both times does not.
bool ComposerTrayHost::needsPlacing() const { return shown_ && anchorRect() != shown_->source; }

}  // namespace velmo
