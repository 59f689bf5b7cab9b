#include "app/palette/command_palette_host.hpp"

#include <glibmm/main.h>
#include <gtkmm/snapshot.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "app/gtk/after_first_row.hpp"
#include "app/gtk/focus_handoff.hpp"
#include "app/gtk/frame_animator.hpp"
#include "app/gtk/keyboard_form.hpp"
#include "app/palette/command_palette_view.hpp"
#include "ui/inbox/inbox_model.hpp"
#include "ui/palette/command_palette_model.hpp"
#include "ui/palette/palette_geometry.hpp"

namespace velmo {

CommandPaletteHost::CommandPaletteHost(std::shared_ptr<CommandPaletteModel> palette, std::shared_ptr<InboxModel> inbox,
                                       Settle settle)
    : Glib::ObjectBase("VelmoCommandPaletteHost"), palette_(std::move(palette)), inbox_(std::move(inbox)) {
    g_weak_ref_init(&keyboardBefore_, nullptr);
    markKeyboardForm(*this);
    backdrop_ = Gtk::GestureClick::create();
    backdrop_->set_button(0);
    backdrop_->signal_pressed().connect([this](int, double x, double y) {
        if (!view()) return;
        const Rect& frame = palette_->frame;
        if (x >= frame.origin.x && x < frame.origin.x + frame.size.width && y >= frame.origin.y &&
            y < frame.origin.y + frame.size.height) {
            return;
        }
        backdrop_->set_state(Gtk::EventSequenceState::CLAIMED);
        withoutAnimation([this] { palette_->close(); });
    });
    add_controller(backdrop_);
    subscriptions_.push_back(palette_->isOpen.subscribe([this] { openChanged(); }));
    if (inbox_) {
        subscriptions_.push_back(inbox_->sidebar.subscribe([this] {
            if (palette_->isOpen.get()) palette_->rebuildSections(true);
        }));
    }
    openChanged();
    if (settle) {
        settle([alive = std::weak_ptr<bool>(alive_), this] {
            if (alive.lock()) buildAhead();
        });
    }
}

CommandPaletteHost::~CommandPaletteHost() {
    ahead_.disconnect();
    layOutTurn_.disconnect();
    subscriptions_.clear();
    if (view_) view_->unparent();
    view_.reset();
    g_weak_ref_clear(&keyboardBefore_);
}

CommandPaletteView* CommandPaletteHost::view() const noexcept {
    return view_ && view_->get_visible() && !layingOut_ ? view_.get() : nullptr;
}

CommandPaletteHost::Settle CommandPaletteHost::afterTheStart() {
    return [](std::function<void()> work) {
        afterFirstRowOr(std::chrono::seconds(2), [work = std::move(work)] {
            Glib::signal_timeout().connect_once(work, static_cast<unsigned>(kSettleTime.count()));
        });
    };
}

void CommandPaletteHost::buildAhead() {
    if (ahead_.connected()) return;
    // Below redraws and the loop's other idle work: a frame or a key never waits for a slice
    // beyond the one running.
    ahead_ = Glib::signal_idle().connect(sigc::mem_fun(*this, &CommandPaletteHost::buildAheadSlice), Glib::PRIORITY_LOW);
}

bool CommandPaletteHost::buildAheadSlice() {
    if (!view_) {
        makeView(false);
        return true;
    }
    const auto until = std::chrono::steady_clock::now() + kSliceBudget;
    while (view_->makePlaceAhead(kPlacesAhead)) {
        if (std::chrono::steady_clock::now() >= until) return true;
    }
    // Only a host on screen gets frames to lay out in.
    if (!palette_->isOpen.get() && get_mapped()) {
        layingOut_ = true;
        view_->beginLayingOutAhead();
        view_->set_visible(true);
        queue_allocate();
    }
    return false;
}

void CommandPaletteHost::layOutAheadTurn() {
    // A turn after a frame's layout: what it showed is styled and measured; a turn that finds
    // nothing left to show ends.
    if (!view_->showPlacesAhead(kPlacesLaidOutPerFrame)) {
        endLayingOutAhead();
        return;
    }
    queue_allocate();
}

void CommandPaletteHost::endLayingOutAhead() {
    if (!layingOut_) return;
    layOutTurn_.disconnect();
    layingOut_ = false;
    view_->set_visible(false);
    view_->endLayingOutAhead();
}

void CommandPaletteHost::makeView(bool shown) {
    view_ = std::make_unique<CommandPaletteView>(palette_, PaletteGeometry::listMaxHeight(get_height()));
    view_->set_visible(shown);
    view_->set_parent(*this);
}

void CommandPaletteHost::openChanged() {
    const bool open = palette_->isOpen.get();
    // An opening ends the layout ahead, whose panel is then shown afresh.
    if (open) endLayingOutAhead();
    const bool opens = open && !view();
    if (opens) {
        GtkRoot* root = gtk_widget_get_root(gobj());
        g_weak_ref_set(&keyboardBefore_, root != nullptr ? gtk_root_get_focus(root) : nullptr);
    }
    if (open && !view_) {
        makeView(true);
    } else if (view_ && view_->get_visible() != open) {
        if (!open) {
            auto* before = static_cast<GtkWidget*>(g_weak_ref_get(&keyboardBefore_));
            (void)giveKeyboardBack(*view_, before);
            if (before != nullptr) g_object_unref(before);
        }
        // Hidden, the panel keeps its rows, their styles and measured texts for the next opening;
        // a click's row stays alive, as the panel is never destroyed under its handler.
        view_->set_visible(open);
    }
    if (!open) palette_->frame = {};
    setDrawsTray(open);
    queue_allocate();
    queue_draw();
}

void CommandPaletteHost::size_allocate_vfunc(int width, int height, int baseline) {
    if (!view_ || !view_->get_visible()) return;
    view_->setListMaxHeight(PaletteGeometry::listMaxHeight(height));
    const int panelWidth = static_cast<int>(std::floor(PaletteGeometry::panelWidth(width)));
    int minimum = 0;
    int natural = 0;
    int ignored = 0;
    view_->measure(Gtk::Orientation::VERTICAL, panelWidth, minimum, natural, ignored, ignored);
    const int x = (width - panelWidth) / 2;
    const int y = static_cast<int>(PaletteGeometry::kPanelTop);
    view_->size_allocate(Gtk::Allocation(x, y, panelWidth, natural), baseline);
    if (layingOut_) {
        // After the frame's drawing, below redraws, as the build's slices run.
        if (!layOutTurn_.connected()) {
            layOutTurn_ = Glib::signal_idle().connect(
                [this] {
                    layOutAheadTurn();
                    return false;
                },
                Glib::PRIORITY_LOW);
        }
        return;
    }
    // The host covers the window's content from its top left: the key monitor's space.
    palette_->frame = Rect{{static_cast<double>(x), static_cast<double>(y)},
                           {static_cast<double>(panelWidth), static_cast<double>(natural)}};
}

void CommandPaletteHost::snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) {
    if (view()) snapshot_child(*view_, snapshot);
}

}  // namespace velmo
