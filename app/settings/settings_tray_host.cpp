#include "app/settings/settings_tray_host.hpp"

#include <glibmm/main.h>
#include <gtk/gtk.h>
#include <gtkmm/gestureclick.h>
#include <gtkmm/root.h>
#include <gtkmm/snapshot.h>

#include <algorithm>
#include <cmath>

#include "app/design/desktop_motion.hpp"
#include "app/gtk/focus_handoff.hpp"
#include "app/settings/label_action_tray.hpp"
#include "app/gtk/frame_animator.hpp"
#include "app/trays/tray_transition_drawing.hpp"
#include "app/trays/tray_triggers.hpp"
#include "platform/async/task.hpp"
#include "ui/design/motion.hpp"
#include "ui/settings/settings_window_layout.hpp"

namespace velmo {
namespace {

using Tray = SettingsModel::Tray;

GQuark settingsAnchorQuark() {
    static const GQuark quark = g_quark_from_static_string("velmo-settings-tray-anchor");
    return quark;
}

void collect(GtkWidget* widget, std::unordered_map<Tray, Gtk::Widget*>& found) {
    if (const auto* marks = static_cast<std::vector<Tray>*>(g_object_get_qdata(G_OBJECT(widget), settingsAnchorQuark()))) {
        for (const Tray& tray : *marks) found.insert_or_assign(tray, Glib::wrap(widget, false));
    }
    for (GtkWidget* child = gtk_widget_get_first_child(widget); child != nullptr;
         child = gtk_widget_get_next_sibling(child)) {
        collect(child, found);
    }
}

bool trayAreaHolds(const Gdk::Rectangle& area, double x, double y) {
    return x >= area.get_x() && y >= area.get_y() && x < area.get_x() + area.get_width() &&
           y < area.get_y() + area.get_height();
}

}  // namespace

void settingsTrayAnchor(Gtk::Widget& widget, const Tray& tray) {
    GObject* object = G_OBJECT(widget.gobj());
    auto* marks = static_cast<std::vector<Tray>*>(g_object_get_qdata(object, settingsAnchorQuark()));
    if (marks == nullptr) {
        marks = new std::vector<Tray>;
        g_object_set_qdata_full(object, settingsAnchorQuark(), marks, +[](gpointer data) { delete static_cast<std::vector<Tray>*>(data); });
    }
    if (std::find(marks->begin(), marks->end(), tray) == marks->end()) marks->push_back(tray);
    widget.queue_allocate();
}

std::unordered_map<Tray, Gtk::Widget*> collectSettingsTrayAnchors(Gtk::Widget& within) {
    std::unordered_map<Tray, Gtk::Widget*> found;
    collect(within.gobj(), found);
    return found;
}

std::string RemoveAccountTray::detail(const AccountSummary& account) {
    return account.email + " and its mail leave this computer. Everything stays in Gmail.";
}

RemoveAccountTray::RemoveAccountTray(const AccountSummary& account, std::shared_ptr<SettingsModel> settings)
    : ConfirmTray(
          "Remove this account?", detail(account), "Remove account",
          [weak = std::weak_ptr<SettingsModel>(settings)] {
              if (const auto held = weak.lock()) withoutAnimation([&] { held->closeTray(); });
          },
          [weak = std::weak_ptr<SettingsModel>(settings)] {
              const auto held = weak.lock();
              if (!held) return;
              Task::spawn(held->mainExecutor(), [held]() -> asio::awaitable<void> { co_await held->confirmTray(); });
          }) {}

std::unique_ptr<Gtk::Widget> makeSettingsTray(const std::shared_ptr<SettingsModel>& settings, const Tray& tray,
                                              const std::shared_ptr<GmailLabelsModel>& labels) {
    if (tray.kind == Tray::Kind::label) {
        if (!labels) return nullptr;
        return std::make_unique<LabelActionTray>(labels, settings);
    }
    const auto& accounts = settings->accounts().get();
    const auto listed =
        std::find_if(accounts.begin(), accounts.end(), [&](const AccountSummary& account) { return account.id == tray.id; });
    if (listed == accounts.end()) return nullptr;
    return std::make_unique<RemoveAccountTray>(*listed, settings);
}

struct SettingsTrayHost::Shown {
    explicit Shown(Tray opened) : tray(std::move(opened)) {}
    Tray tray;
    std::unique_ptr<Gtk::Widget> view;
    std::unique_ptr<FrameAnimator> progress;
    std::optional<Rect> source;
    std::optional<Gdk::Rectangle> placed;
    UnitPoint anchor{};
    bool reduced = false;
    bool hasFocused = false;
};

SettingsTrayHost::SettingsTrayHost(std::shared_ptr<SettingsModel> settings, std::shared_ptr<GmailLabelsModel> labels)
    : SettingsTrayHost(std::move(settings), [labels = std::move(labels)](const std::shared_ptr<SettingsModel>& model,
                                                                          const Tray& tray) {
          return makeSettingsTray(model, tray, labels);
      }) {}

SettingsTrayHost::SettingsTrayHost(std::shared_ptr<SettingsModel> settings, SettingsTrayMaker makeTray)
    : Glib::ObjectBase("VelmoSettingsTrayHost"), settings_(std::move(settings)), makeTray_(std::move(makeTray)) {
    catcher_ = Gtk::GestureClick::create();
    catcher_->set_button(0);
    catcher_->signal_pressed().connect([this](int, double x, double y) {
        if (!catches_) return;
        if (shown_ && shown_->placed && shown_->view && trayAreaHolds(*shown_->placed, x, y)) return;
        catcher_->set_state(Gtk::EventSequenceState::CLAIMED);
        withoutAnimation([&] { settings_->closeTray(); });
    });
    add_controller(catcher_);
    subscriptions_.push_back(settings_->tray().subscribe([this] { trayChanged(); }));
    // A tray for an account shows once the account is listed, and goes when it leaves; a label
    // tray follows the labels model itself.
    subscriptions_.push_back(settings_->accounts().subscribe([this] {
        if (!shown_ || shown_->tray.kind != Tray::Kind::removeAccount) return;
        retire(std::move(shown_));
        trayChanged();
    }));
    trayChanged();
}

SettingsTrayHost::~SettingsTrayHost() {
    subscriptions_.clear();
    focusing_.disconnect();
    for (auto* shown : {&shown_, &leaving_}) {
        if (*shown && (*shown)->view) (*shown)->view->unparent();
    }
    shown_.reset();
    leaving_.reset();
    retired_.clear();
}

void SettingsTrayHost::setContent(Gtk::Widget* content) {
    content_ = content;
    queue_allocate();
}

Gtk::Widget* SettingsTrayHost::trayView() const noexcept { return shown_ ? shown_->view.get() : nullptr; }

std::optional<Gdk::Rectangle> SettingsTrayHost::trayArea() const noexcept {
    return shown_ ? shown_->placed : std::nullopt;
}

void SettingsTrayHost::trayChanged() {
    const std::optional<Tray>& open = settings_->tray().get();
    if (shown_ && open && shown_->tray == *open) return;
    if (shown_) {
        if (open) {
            retire(std::move(shown_));
        } else {
            if (leaving_) retire(std::move(leaving_));
            leaving_ = std::move(shown_);
            if (leaving_->view && leaving_->placed) {
                leaving_->view->set_can_target(false);
                // The quick ease-out of a closing tray.
                leaving_->progress->animate(0, Motion::fadeAnimation());
            } else {
                retire(std::move(leaving_));
            }
        }
    }
    if (open) {
        shown_ = std::make_unique<Shown>(*open);
        shown_->view = makeTray_(settings_, *open);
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
    refreshCatching();
    queue_allocate();
    queue_draw();
}

std::optional<Rect> SettingsTrayHost::anchorRect() const {
    const std::optional<Tray>& open = settings_->tray().get();
    if (!open || content_ == nullptr) return std::nullopt;
    const auto anchors = collectSettingsTrayAnchors(*content_);
    const auto found = anchors.find(*open);
    if (found == anchors.end()) return std::nullopt;
    return anchorBounds(*found->second, *const_cast<SettingsTrayHost*>(this));
}

void SettingsTrayHost::refreshCatching() {
    catches_ = settings_->tray().get().has_value() && anchorRect().has_value();
    setDrawsTray(catches_);
}

void SettingsTrayHost::place(Shown& shown, int width, int height) {
    shown.source = anchorRect();
    if (!shown.view) return;
    if (!shown.source) {
        shown.placed.reset();
        shown.view->set_child_visible(false);
        return;
    }
    int minimum = 0;
    int trayWidth = 0;
    int trayHeight = 0;
    int ignored = 0;
    shown.view->measure(Gtk::Orientation::HORIZONTAL, -1, minimum, trayWidth, ignored, ignored);
    shown.view->measure(Gtk::Orientation::VERTICAL, trayWidth, minimum, trayHeight, ignored, ignored);
    const auto placed = SettingsWindowLayout::trayPlacement(
        *shown.source, {static_cast<double>(trayWidth), static_cast<double>(trayHeight)},
        {static_cast<double>(width), static_cast<double>(height)});
    const Gdk::Rectangle area(static_cast<int>(std::lround(placed.origin.x)),
                              static_cast<int>(std::lround(placed.origin.y)), trayWidth, trayHeight);
    shown.placed = area;
    shown.anchor = placed.transitionAnchor;
    shown.view->set_child_visible(true);
    shown.view->size_allocate(area, -1);
    if (!shown.hasFocused) {
        focusing_.disconnect();
        focusing_ = Glib::signal_idle().connect([this] {
            if (!shown_ || !shown_->view || !shown_->placed || shown_->hasFocused) return false;
            shown_->hasFocused = true;
            // A tray that took the keyboard itself (a label tray into its field) keeps it there.
            if (Gtk::Widget* focus = rootFocus(get_root()); focus != nullptr && focus->is_ancestor(*shown_->view)) {
                return false;
            }
            if (shown_->view->get_focusable()) {
                shown_->view->grab_focus();
            } else {
                shown_->view->child_focus(Gtk::DirectionType::TAB_FORWARD);
            }
            return false;
        });
    }
}

void SettingsTrayHost::retire(std::unique_ptr<Shown> shown) {
    if (!shown) return;
    if (shown->view) shown->view->unparent();
    retired_.release(std::move(shown));
    queue_draw();
}

void SettingsTrayHost::size_allocate_vfunc(int width, int height, int) {
    if (leaving_ && leaving_->view && leaving_->placed) leaving_->view->size_allocate(*leaving_->placed, -1);
    if (shown_) place(*shown_, width, height);
    refreshCatching();
}

void SettingsTrayHost::draw(const Shown& shown, const Glib::RefPtr<Gtk::Snapshot>& snapshot, bool leaving) {
    if (!shown.view || !shown.placed || !shown.view->get_child_visible()) return;
    const double progress = shown.progress ? shown.progress->value() : 1;
    const Transition transition = Motion::trayTransition(shown.reduced, shown.anchor);
    snapshotTrayTransition(*this, *shown.view, *shown.placed, leaving ? transition.removal : transition.insertion,
                           progress, snapshot);
}

void SettingsTrayHost::snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) {
    if (leaving_) draw(*leaving_, snapshot, true);
    if (shown_) draw(*shown_, snapshot, false);
}

bool SettingsTrayHost::needsPlacing() const {
    const bool wouldCatch = settings_->tray().get().has_value() && anchorRect().has_value();
    if (wouldCatch != catches_) return true;
    return shown_ && shown_->view && anchorRect() != shown_->source;
}

}  // namespace velmo
