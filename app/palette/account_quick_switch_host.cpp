/*
 * Builds the account panel when the switcher becomes visible and takes it down when it stops being
 * so, driven by a subscription to isVisible. While the panel exists it is the host's child,
 * measured and centred on allocation. The panel owns the view, and view_ is a plain pointer into
 * it that is set and cleared together with panel_. A press outside the panel is claimed here and
 * cancels an active switch.
 */
#include "app/palette/account_quick_switch_host.hpp"

#include <gtk/gtk.h>
#include <gtkmm/snapshot.h>

#include <utility>

#include "app/gtk/frame_animator.hpp"
#include "app/palette/account_quick_switch_view.hpp"
#include "app/trays/tray_panel.hpp"
#include "ui/inbox/account_quick_switch.hpp"
#include "ui/palette/palette_geometry.hpp"

namespace velmo {

AccountQuickSwitchHost::AccountQuickSwitchHost(std::shared_ptr<AccountQuickSwitch> switcher, Locale locale)
    : Glib::ObjectBase("VelmoAccountQuickSwitchHost"), switcher_(std::move(switcher)), locale_(std::move(locale)) {
    backdrop_ = Gtk::GestureClick::create();
    // Button 0 makes the gesture answer to all mouse buttons.
    backdrop_->set_button(0);
    backdrop_->signal_pressed().connect([this](int, double x, double y) {
        if (!panel_) return;
        graphene_rect_t bounds;
        const graphene_point_t point{static_cast<float>(x), static_cast<float>(y)};
        // The press is in the host's coordinates, so the panel's bounds are computed relative to
        // the host. A press inside them is left unclaimed for the panel's own widgets.
        if (gtk_widget_compute_bounds(GTK_WIDGET(panel_->gobj()), GTK_WIDGET(gobj()), &bounds) &&
            graphene_rect_contains_point(&bounds, &point)) {
            return;
        }
        backdrop_->set_state(Gtk::EventSequenceState::CLAIMED);
        // Only a switch under way is cancelled; a panel left showing otherwise stays.
        withoutAnimation([this] {
            if (switcher_->isActive.get()) switcher_->cancel();
        });
    });
    add_controller(backdrop_);
    subscriptions_.push_back(switcher_->isVisible.subscribe([this] { visibleChanged(); }));
    // The subscription reports changes; this call covers a switcher that is already visible.
    visibleChanged();
}

AccountQuickSwitchHost::~AccountQuickSwitchHost() {
    // Dropped first, so that no change of visibility reaches the host while its panel is being
    // taken down.
    subscriptions_.clear();
    if (panel_) panel_->unparent();
    panel_.reset();
    retired_.clear();
}

void AccountQuickSwitchHost::visibleChanged() {
    const bool visible = switcher_->isVisible.get();
    if (visible && !panel_) {
        // The height may still be 0 before the first allocation; size_allocate_vfunc() passes the
        // real one on.
        auto view = std::make_unique<AccountQuickSwitchView>(switcher_, get_height(), locale_);
        view_ = view.get();
        panel_ = trayPanel(std::move(view), "Switch account", PaletteGeometry::kQuickSwitchWidth);
        panel_->widensForContent();
        panel_->set_parent(*this);
    } else if (!visible && panel_) {
        panel_->unparent();
        view_ = nullptr;
        // The panel must be unparented and view_ cleared before ownership passes to retired_. From
        // here on panel_ is null, which the tray flag below and the allocation rely on.
        retired_.release(std::move(panel_));
    }
    setDrawsTray(panel_ != nullptr);
    queue_allocate();
    queue_draw();
}

void AccountQuickSwitchHost::size_allocate_vfunc(int width, int height, int baseline) {
    if (!panel_) return;
    // Comes before measuring, because the list's height request, and so the panel's natural
    // height, depends on the host's height.
    view_->setHostHeight(height);
    int minimum = 0;
    int naturalWidth = 0;
    int naturalHeight = 0;
    int ignored = 0;
    panel_->measure(Gtk::Orientation::HORIZONTAL, -1, minimum, naturalWidth, ignored, ignored);
    panel_->measure(Gtk::Orientation::VERTICAL, naturalWidth, minimum, naturalHeight, ignored, ignored);
    panel_->size_allocate(Gtk::Allocation((width - naturalWidth) / 2, (height - naturalHeight) / 2, naturalWidth,
                                          naturalHeight),
                          baseline);
}

void AccountQuickSwitchHost::snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) {
    if (panel_) snapshot_child(*panel_, snapshot);
}

}  // namespace velmo
