#include "app/trays/tray_host.hpp"

#include <glibmm/main.h>
#include <gtk/gtk.h>
#include <gtkmm/gestureclick.h>
#include <gtkmm/snapshot.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "app/design/desktop_motion.hpp"
#include "app/gtk/focus_handoff.hpp"
#include "app/gtk/frame_animator.hpp"
#include "app/gtk/keyboard_form.hpp"
#include "app/trays/tray_transition_drawing.hpp"

namespace velmo {
namespace {

// The widget class's own focus move, which the layer's goes round with.
using LayerFocusMove = gboolean (*)(GtkWidget*, GtkDirectionType);
LayerFocusMove widgetFocus = nullptr;

// The controls of `widget` that Tab stops on, in the order they are laid out in, `widget` itself
// left out: each tray view taking the focus hands it to a control of its own.
void collectStops(GtkWidget* widget, std::vector<GtkWidget*>& stops) {
    for (GtkWidget* child = gtk_widget_get_first_child(widget); child != nullptr; child = gtk_widget_get_next_sibling(child)) {
        if (!gtk_widget_is_drawable(child) || !gtk_widget_is_sensitive(child) || !gtk_widget_get_can_focus(child)) continue;
        if (gtk_widget_get_focusable(child)) stops.push_back(child);
        collectStops(child, stops);
    }
}

bool holds(const Gdk::Rectangle& area, double x, double y) {
    return x >= area.get_x() && y >= area.get_y() && x < area.get_x() + area.get_width() &&
           y < area.get_y() + area.get_height();
}

}  // namespace

// One tray view on the layer with its appearance: 0 before it shows, 1 once shown.
struct TrayHost::Shown {
    explicit Shown(TrayHostPolicy::Opened opened) : view(std::move(opened.view)), isOpen(std::move(opened.isOpen)), isPassive(opened.isPassive) {
        g_weak_ref_init(&previousFocus, nullptr);
    }
    ~Shown() {
        progress.reset();
        g_weak_ref_clear(&previousFocus);
    }
    Shown(const Shown&) = delete;
    Shown& operator=(const Shown&) = delete;

    std::unique_ptr<Gtk::Widget> view;
    std::function<bool()> isOpen;
    bool isPassive = false;
    std::unique_ptr<FrameAnimator> progress;
    // What it was placed by and where, in the layer's coordinates; none while it has no place.
    std::optional<Rect> source;
    std::optional<Gdk::Rectangle> placed;
    TrayPlacement::Placed placement{};
    bool reduced = false;
    bool hasFocused = false;
    // Where the keyboard was before the tray opened, to go back to when it closes.
    GWeakRef previousFocus;
};

TrayHost::TrayHost(std::unique_ptr<TrayHostPolicy> policy)
    : Glib::ObjectBase("VelmoTrayHost"), Glib::ExtraClassInit(classInit), policy_(std::move(policy)), manner_(policy_->manner()) {
    catcher_ = Gtk::GestureClick::create();
    catcher_->set_button(0);
    catcher_->signal_pressed().connect([this](int, double x, double y) {
        if (!catchesPointer() || shown_->isPassive) return;
        if (shown_->view && shown_->placed && holds(*shown_->placed, x, y)) return;
        catcher_->set_state(Gtk::EventSequenceState::CLAIMED);
        policy_->dismiss();
    });
    add_controller(catcher_);
    if (manner_.isKeyboardForm) markKeyboardForm(*this);
    subscriptions_ = policy_->observe({
        .trayChanged = [this] { trayChanged(); },
        .moved = [this] { queue_allocate(); },
        .remake = [this] { remake(); },
    });
    trayChanged();
}

TrayHost::~TrayHost() {
    subscriptions_.clear();
    focusing_.disconnect();
    for (auto* shown : {&shown_, &leaving_}) {
        if (*shown && (*shown)->view) (*shown)->view->unparent();
    }
    shown_.reset();
    leaving_.reset();
    retired_.clear();
}

void TrayHost::setContent(Gtk::Widget* content) {
    content_ = content;
    queue_allocate();
}

Gtk::Widget* TrayHost::trayView() const noexcept { return shown_ ? shown_->view.get() : nullptr; }

Gtk::Widget* TrayHost::leavingView() const noexcept { return leaving_ ? leaving_->view.get() : nullptr; }

bool TrayHost::isShowingTray() const noexcept { return shown_ && shown_->view && shown_->placed; }

bool TrayHost::catchesPointer() const noexcept {
    if (!shown_) return false;
    if (!shown_->view) return manner_.catchesWithoutView && shown_->source.has_value();
    return shown_->placed.has_value();
}

std::optional<Gdk::Rectangle> TrayHost::trayArea() const noexcept { return shown_ ? shown_->placed : std::nullopt; }

std::optional<TrayPlacement::Placed> TrayHost::placement() const {
    if (!isShowingTray()) return std::nullopt;
    return shown_->placement;
}

std::optional<Transition> TrayHost::transition() const {
    if (!shown_) return std::nullopt;
    if (shown_->isPassive) return Transition{.insertion = {.opacity = 1}, .removal = {.opacity = 1}};
    return Motion::trayTransition(shown_->reduced, shown_->placement.transitionAnchor);
}

void TrayHost::trayChanged() {
    const bool open = policy_->hasOpenTray();
    if (shown_ && open && shown_->isOpen()) return;

    GtkWidget* focusBefore = nullptr;
    if (GtkRoot* root = gtk_widget_get_root(gobj())) focusBefore = gtk_root_get_focus(root);
    GObject* previous = nullptr;
    if (shown_) {
        previous = G_OBJECT(g_weak_ref_get(&shown_->previousFocus));
        releaseKeyboard(*shown_, !open && manner_.returnsFocus);
        const bool plays = !open || manner_.switchingPlaysRemoval;
        if (!plays || shown_->isPassive || !shown_->view || !shown_->placed) {
            retire(std::move(shown_));
        } else {
            if (leaving_) retire(std::move(leaving_));
            leaving_ = std::move(shown_);
            leaving_->view->set_can_target(false);
            // Without animation the animator lands at once and the view goes with it.
            leaving_->progress->animate(0, *manner_.closing);
        }
    } else if (focusBefore != nullptr) {
        previous = G_OBJECT(g_object_ref(focusBefore));
    }

    if (open) {
        ++builds_;
        shown_ = std::make_unique<Shown>(policy_->open());
        g_weak_ref_set(&shown_->previousFocus, previous);
        if (shown_->view) {
            Shown* shown = shown_.get();
            shown->view->set_parent(*this);
            shown->view->set_child_visible(false);
            shown->reduced = desktopReducesMotion() || Motion::reducesMotion();
            shown->progress = std::make_unique<FrameAnimator>(*this, shown->isPassive ? 1.0 : 0.0, [this, shown](double value) {
                queue_draw();
                if (value <= 0 && leaving_.get() == shown) retire(std::move(leaving_));
            });
            if (!shown->isPassive) {
                shown->progress->animate(1, Motion::trayTransition(shown->reduced, {}).insertion.animation);
            }
        }
    }
    if (previous != nullptr) g_object_unref(previous);
    setDrawsTray(catchesPointer());
    queue_allocate();
    queue_draw();
}

void TrayHost::remake() {
    if (!shown_) return;
    releaseKeyboard(*shown_, false);
    retire(std::move(shown_));
    trayChanged();
}

void TrayHost::place(Shown& shown, int width, int height) {
    shown.source = policy_->hasOpenTray() ? policy_->source(content_, *this) : std::nullopt;
    if (!shown.view) return;
    if (!shown.source) {
        shown.placed.reset();
        shown.view->set_child_visible(false);
        return;
    }
    const Size host{static_cast<double>(width), static_cast<double>(height)};
    policy_->beforeMeasure(*shown.view, *shown.source, host);
    int minimum = 0;
    int trayWidth = 0;
    int trayHeight = 0;
    int ignored = 0;
    shown.view->measure(Gtk::Orientation::HORIZONTAL, -1, minimum, trayWidth, ignored, ignored);
    shown.view->measure(Gtk::Orientation::VERTICAL, trayWidth, minimum, trayHeight, ignored, ignored);
    const Size tray{static_cast<double>(trayWidth), static_cast<double>(trayHeight)};
    shown.placement = policy_->place(*shown.source, tray, host);
    const Gdk::Rectangle area(static_cast<int>(std::lround(shown.placement.origin.x)),
                              static_cast<int>(std::lround(shown.placement.origin.y)), trayWidth, trayHeight);
    shown.placed = area;
    shown.view->set_child_visible(true);
    shown.view->size_allocate(area, -1);

    // The window's pointer handling reads the frame in the window's coordinates.
    if (GtkRoot* root = gtk_widget_get_root(gobj())) {
        const graphene_point_t corner{static_cast<float>(area.get_x()), static_cast<float>(area.get_y())};
        graphene_point_t inWindow;
        if (gtk_widget_compute_point(gobj(), GTK_WIDGET(root), &corner, &inWindow)) {
            policy_->placed(Rect{{inWindow.x, inWindow.y}, tray});
        }
    }
    if (!shown.hasFocused && !shown.isPassive) focusTray();
}

void TrayHost::focusTray() {
    focusing_.disconnect();
    // After the layout: the view takes the focus once it is in place.
    focusing_ = Glib::signal_idle().connect([this] {
        if (!shown_ || !shown_->view || !shown_->placed || shown_->hasFocused) return false;
        shown_->hasFocused = true;
        Gtk::Widget& view = *shown_->view;
        if (manner_.keepsViewsFocus) {
            if (Gtk::Widget* focus = rootFocus(get_root()); focus != nullptr && focus->is_ancestor(view)) return false;
        }
        if (policy_->focusInside(view)) return false;
        if (view.get_focusable()) {
            view.grab_focus();
        } else {
            view.child_focus(Gtk::DirectionType::TAB_FORWARD);
        }
        return false;
    });
}

void TrayHost::releaseKeyboard(Shown& leaving, bool givesBack) {
    if (!leaving.view) return;
    auto* previous = givesBack ? static_cast<GtkWidget*>(g_weak_ref_get(&leaving.previousFocus)) : nullptr;
    (void)giveKeyboardBack(*leaving.view, previous);
    if (previous != nullptr) g_object_unref(previous);
}

void TrayHost::retire(std::unique_ptr<Shown> shown) {
    if (!shown) return;
    // The view may be the one whose click is being handled: it leaves the layer now and is
    // destroyed once the main loop is idle.
    if (shown->view) {
        // A keyboard left in the leaving view would stay on a widget outside the window, and keys
        // (Ctrl+Q among them) would reach nothing.
        dropFocusWithin(*shown->view);
        shown->view->unparent();
    }
    retired_.release(std::move(shown));
    queue_draw();
}

void TrayHost::size_allocate_vfunc(int width, int height, int) {
    if (leaving_ && leaving_->view && leaving_->placed) leaving_->view->size_allocate(*leaving_->placed, -1);
    if (shown_) place(*shown_, width, height);
    setDrawsTray(catchesPointer());
}

void TrayHost::drawShown(const Shown& shown, const Glib::RefPtr<Gtk::Snapshot>& snapshot, bool leaving) {
    if (!shown.view || !shown.placed || !shown.view->get_child_visible()) return;
    const double progress = shown.progress ? shown.progress->value() : 1;
    const Transition transition = Motion::trayTransition(shown.reduced, shown.placement.transitionAnchor);
    const TransitionEdge& edge = leaving ? transition.removal : transition.insertion;
    snapshotTrayTransition(*this, *shown.view, *shown.placed, edge, progress, snapshot);
}

void TrayHost::snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) {
    if (leaving_) drawShown(*leaving_, snapshot, true);
    if (shown_) drawShown(*shown_, snapshot, false);
}

// Beside a passive tray the layer is not there for the pointer: the press reaches the content.
// Its view still takes the pointer, as a child of the layer.
bool TrayHost::contains_vfunc(double x, double y) const {
    if (!catchesPointer() || shown_->isPassive) return false;
    return x >= 0 && y >= 0 && x < get_width() && y < get_height();
}

void TrayHost::classInit(void* klass, void*) {
    auto* widgetClass = GTK_WIDGET_CLASS(klass);
    widgetFocus = widgetClass->focus;
    widgetClass->focus = focusMove;
}

// Tab from a tray's last control goes round to its first, and Shift+Tab the other way: the tray
// stays open over the content, and a keyboard gone behind it would leave the tray drawn with a
// ring of its own beside the one on the control it reached. The arrows stay in it too.
gboolean TrayHost::focusMove(GtkWidget* layer, GtkDirectionType direction) {
    auto* host = dynamic_cast<TrayHost*>(Glib::ObjectBase::_get_current_wrapper(G_OBJECT(layer)));
    Gtk::Widget* shown = host != nullptr && host->isShowingTray() && !host->shown_->isPassive ? host->shown_->view.get() : nullptr;
    if (shown == nullptr || gtk_widget_get_focus_child(layer) != shown->gobj()) return widgetFocus(layer, direction);
    GtkWidget* view = shown->gobj();
    const bool forward = direction == GTK_DIR_TAB_FORWARD;
    if (!forward && direction != GTK_DIR_TAB_BACKWARD) {
        (void)gtk_widget_child_focus(view, direction);
        return TRUE;
    }
    // The tray's own round rather than GTK's move, which ends while the focus is within the view
    // and lands on a view's own choice of field where the view takes the focus itself.
    std::vector<GtkWidget*> stops;
    collectStops(view, stops);
    if (stops.empty()) {
        gtk_widget_grab_focus(view);
        return TRUE;
    }
    GtkRoot* root = gtk_widget_get_root(layer);
    GtkWidget* focus = gtk_root_get_focus(root);
    const auto at = std::find_if(stops.rbegin(), stops.rend(), [focus](GtkWidget* stop) {
        return focus == stop || (focus != nullptr && gtk_widget_is_ancestor(focus, stop));
    });
    const auto count = static_cast<std::ptrdiff_t>(stops.size());
    // Before the first stop going forward, after the last going back, where the focus is on none.
    std::ptrdiff_t index = at != stops.rend() ? count - 1 - (at - stops.rbegin()) : (forward ? -1 : count);
    // A stop may hand the focus on to one inside it (a field's text): one that leaves it where it
    // was is passed.
    for (std::ptrdiff_t step = 1; step <= count; ++step) {
        index = ((forward ? index + 1 : index - 1) % count + count) % count;
        gtk_widget_grab_focus(stops[static_cast<std::size_t>(index)]);
        if (gtk_root_get_focus(root) != focus) break;
    }
    return TRUE;
}

bool TrayHost::needsPlacing() const {
    if (!shown_ || (!shown_->view && !manner_.catchesWithoutView)) return false;
    auto& layer = const_cast<TrayHost&>(*this);
    const auto source = policy_->hasOpenTray() ? policy_->source(content_, layer) : std::nullopt;
    return source != shown_->source;
}

}  // namespace velmo
