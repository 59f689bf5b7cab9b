#include "app/trays/tray_host.hpp"

#include <glibmm/main.h>
#include <gtk/gtk.h>
#include <gtkmm/gestureclick.h>
#include <gtkmm/snapshot.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "app/design/desktop_motion.hpp"
#include "app/gtk/frame_animator.hpp"
#include "app/gtk/keyboard_form.hpp"
#include "app/trays/confirm_tray.hpp"
#include "app/trays/space_editor_tray.hpp"
#include "app/trays/todo_tray.hpp"
#include "app/trays/tray_content.hpp"
#include "app/trays/tray_transition_drawing.hpp"
#include "app/trays/tray_triggers.hpp"
#include "app/trays/triage_tray.hpp"
#include "app/trays/whats_new_tray.hpp"
#include "ui/design/motion.hpp"
#include "ui/inbox/inbox_model.hpp"
#include "ui/trays/tray_placement.hpp"

namespace velmo {
namespace {

bool isTodo(const InboxTray& tray) { return std::holds_alternative<InboxTray::Todo>(tray.value); }

bool holds(const Gdk::Rectangle& area, double x, double y) {
    return x >= area.get_x() && y >= area.get_y() && x < area.get_x() + area.get_width() &&
           y < area.get_y() + area.get_height();
}

// Whether `widget` is `within` or lies inside it.
bool isInside(GtkWidget* widget, GtkWidget* within) {
    return widget != nullptr && (widget == within || gtk_widget_is_ancestor(widget, within));
}

}  // namespace

std::unique_ptr<Gtk::Widget> makeTrayContent(const std::shared_ptr<InboxModel>& model, const InboxTray& tray) {
    if (const auto* removal = std::get_if<InboxTray::RemoveSpace>(&tray.value)) {
        return std::make_unique<RemoveSpaceTray>(model, removal->spaceID);
    }
    if (auto chooser = makeChooserTrayContent(model, tray)) return chooser;
    if (auto triage = makeTriageTray(model, tray)) return triage;
    if (auto editor = makeSpaceEditorTrayContent(model, tray)) return editor;
    if (auto news = makeWhatsNewTray(model, tray)) return news;
    if (auto todo = makeTodoTray(model, tray)) return todo;
    return nullptr;
}

// One tray view on the layer with its appearance: 0 before it shows, 1 once shown.
struct TrayHost::Shown {
    explicit Shown(InboxTray opened) : tray(std::move(opened)) { g_weak_ref_init(&previousFocus, nullptr); }
    ~Shown() {
        progress.reset();
        g_weak_ref_clear(&previousFocus);
    }
    Shown(const Shown&) = delete;
    Shown& operator=(const Shown&) = delete;

    InboxTray tray;
    std::unique_ptr<Gtk::Widget> view;
    std::unique_ptr<FrameAnimator> progress;
    // What it was placed by and where, in the layer's coordinates; none while it has no place.
    std::optional<Rect> source;
    std::optional<Gdk::Rectangle> placed;
    UnitPoint anchor{};
    bool reduced = false;
    bool hasFocused = false;
    // Where the keyboard was before the tray opened, to go back to when it closes.
    GWeakRef previousFocus;
};

TrayHost::TrayHost(std::shared_ptr<InboxModel> model, TrayContentMaker makeContent)
    : Glib::ObjectBase("VelmoTrayHost"), model_(std::move(model)), makeContent_(std::move(makeContent)) {
    catcher_ = Gtk::GestureClick::create();
    catcher_->set_button(0);
    catcher_->signal_pressed().connect([this](int, double x, double y) {
        if (!shown_ || !shown_->placed || holds(*shown_->placed, x, y)) return;
        catcher_->set_state(Gtk::EventSequenceState::CLAIMED);
        model_->trays.closeTray();
    });
    add_controller(catcher_);
    markKeyboardForm(*this);
    // Only the open tray and the rows' rectangle decide the layer: typing into a tray's field
    // changes neither.
    subscriptions_.push_back(model_->trays.tray.subscribe([this] { trayChanged(); }));
    subscriptions_.push_back(model_->trays.trayOrigin.subscribe([this] { queue_allocate(); }));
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

void TrayHost::trayChanged() {
    const std::optional<InboxTray>& open = model_->trays.tray.get();
    if (shown_ && open && shown_->tray == *open) return;

    GtkWidget* focusBefore = nullptr;
    if (GtkRoot* root = gtk_widget_get_root(gobj())) focusBefore = gtk_root_get_focus(root);
    GObject* previous = nullptr;
    if (shown_) {
        // The keyboard goes back where it was before the first of the trays shown in a row.
        previous = G_OBJECT(g_weak_ref_get(&shown_->previousFocus));
        if (open) {
            // Switching: the old panel goes at once, the new one plays its entrance.
            retire(std::move(shown_));
        } else {
            if (leaving_) retire(std::move(leaving_));
            leaving_ = std::move(shown_);
            restoreFocus(*leaving_);
            if (leaving_->view && leaving_->placed) {
                leaving_->view->set_can_target(false);
                leaving_->progress->animate(0, Motion::exit());
            } else {
                retire(std::move(leaving_));
            }
        }
    } else if (focusBefore != nullptr) {
        previous = G_OBJECT(g_object_ref(focusBefore));
    }

    if (open) {
        shown_ = std::make_unique<Shown>(*open);
        g_weak_ref_set(&shown_->previousFocus, previous);
        ++builds_;
        shown_->view = makeContent_(model_, *open);
        if (shown_->view) {
            Shown* shown = shown_.get();
            shown->view->set_parent(*this);
            shown->view->set_child_visible(false);
            shown->reduced = desktopReducesMotion();
            shown->progress = std::make_unique<FrameAnimator>(*this, 0.0, [this, shown](double value) {
                queue_draw();
                if (value <= 0 && leaving_.get() == shown) retire(std::move(leaving_));
            });
            shown->progress->animate(1, Motion::trayTransition(shown->reduced, {}).insertion.animation);
        }
    }
    if (previous != nullptr) g_object_unref(previous);
    setDrawsTray(isShowingTray());
    queue_allocate();
    queue_draw();
}

std::optional<Rect> TrayHost::placementSource() const {
    const std::optional<InboxTray>& open = model_->trays.tray.get();
    if (!open) return std::nullopt;
    auto* self = const_cast<TrayHost*>(this);
    const Rect whole{{0, 0}, {static_cast<double>(get_width()), static_cast<double>(get_height())}};
    const auto anchors = content_ != nullptr ? collectTrayAnchors(*content_) : TrayAnchorsOf<Gtk::Widget*>{};
    if (isTodo(*open)) {
        if (anchors.canvas) {
            if (const auto bounds = anchorBounds(**anchors.canvas, *self)) return bounds;
        }
        return whole;
    }
    if (const auto& origin = model_->trays.trayOrigin.get()) return origin;
    if (Gtk::Widget* const* trigger = anchors.triggerOf(*open)) return anchorBounds(**trigger, *self);
    return std::nullopt;
}

void TrayHost::place(Shown& shown, int width, int height) {
    shown.source = placementSource();
    if (!shown.view) return;
    if (!shown.source) {
        shown.placed.reset();
        shown.view->set_child_visible(false);
        return;
    }
    const Size host{static_cast<double>(width), static_cast<double>(height)};
    if (!isTodo(shown.tray)) {
        if (auto* reader = dynamic_cast<TrayRoomReader*>(shown.view.get())) {
            reader->setRoomBelow(TrayPlacement::roomBelow(*shown.source, host.height));
        }
    }
    int minimum = 0;
    int trayWidth = 0;
    int trayHeight = 0;
    int ignored = 0;
    shown.view->measure(Gtk::Orientation::HORIZONTAL, -1, minimum, trayWidth, ignored, ignored);
    shown.view->measure(Gtk::Orientation::VERTICAL, trayWidth, minimum, trayHeight, ignored, ignored);
    const Size tray{static_cast<double>(trayWidth), static_cast<double>(trayHeight)};
    const auto placed = isTodo(shown.tray) ? TrayPlacement::todo(*shown.source, tray, host)
                                           : TrayPlacement::anchored(*shown.source, tray, host);
    const Gdk::Rectangle area(static_cast<int>(std::lround(placed.origin.x)),
                              static_cast<int>(std::lround(placed.origin.y)), trayWidth, trayHeight);
    shown.placed = area;
    shown.anchor = placed.transitionAnchor;
    shown.view->set_child_visible(true);
    shown.view->size_allocate(area, -1);

    // The window's pointer handling reads the frame in the window's coordinates.
    if (GtkRoot* root = gtk_widget_get_root(gobj())) {
        const graphene_point_t corner{static_cast<float>(area.get_x()), static_cast<float>(area.get_y())};
        graphene_point_t inWindow;
        if (gtk_widget_compute_point(gobj(), GTK_WIDGET(root), &corner, &inWindow)) {
            model_->trays.trayFrame = Rect{{inWindow.x, inWindow.y}, tray};
        }
    }
    if (!shown.hasFocused) focusTray();
}

void TrayHost::focusTray() {
    focusing_.disconnect();
    // After the layout: the view takes the focus once it is in place.
    focusing_ = Glib::signal_idle().connect([this] {
        if (!shown_ || !shown_->view || !shown_->placed || shown_->hasFocused) return false;
        shown_->hasFocused = true;
        Gtk::Widget& view = *shown_->view;
        if (view.get_focusable()) {
            view.grab_focus();
        } else {
            view.child_focus(Gtk::DirectionType::TAB_FORWARD);
        }
        return false;
    });
}

void TrayHost::restoreFocus(Shown& closing) {
    GtkRoot* root = gtk_widget_get_root(gobj());
    if (root == nullptr || !closing.view) return;
    GtkWidget* focus = gtk_root_get_focus(root);
    // Only when the keyboard is still in the tray: a choice may have sent it elsewhere.
    if (focus != nullptr && !isInside(focus, closing.view->gobj())) return;
    auto* previous = static_cast<GtkWidget*>(g_weak_ref_get(&closing.previousFocus));
    if (previous == nullptr) return;
    if (gtk_widget_get_root(previous) == root && gtk_widget_is_drawable(previous) && gtk_widget_is_sensitive(previous)) {
        gtk_widget_grab_focus(previous);
    }
    g_object_unref(previous);
}

void TrayHost::retire(std::unique_ptr<Shown> shown) {
    if (!shown) return;
    // The view may be the one whose click is being handled: it leaves the layer now and is
    // destroyed once the main loop is idle.
    if (shown->view) shown->view->unparent();
    retired_.release(std::move(shown));
    queue_draw();
}

void TrayHost::size_allocate_vfunc(int width, int height, int) {
    if (leaving_ && leaving_->view && leaving_->placed) leaving_->view->size_allocate(*leaving_->placed, -1);
    if (shown_) place(*shown_, width, height);
    setDrawsTray(isShowingTray());
}

void TrayHost::drawShown(const Shown& shown, const Glib::RefPtr<Gtk::Snapshot>& snapshot, bool leaving) {
    if (!shown.view || !shown.placed || !shown.view->get_child_visible()) return;
    const double progress = shown.progress ? shown.progress->value() : 1;
    const Transition transition = Motion::trayTransition(shown.reduced, shown.anchor);
    const TransitionEdge& edge = leaving ? transition.removal : transition.insertion;
    snapshotTrayTransition(*this, *shown.view, *shown.placed, edge, progress, snapshot);
}

void TrayHost::snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) {
    if (leaving_) drawShown(*leaving_, snapshot, true);
    if (shown_) drawShown(*shown_, snapshot, false);
}

bool TrayHost::needsPlacing() const { return shown_ && shown_->view && placementSource() != shown_->source; }

}  // namespace velmo
