#pragma once
#include <gtkmm/gestureclick.h>

#include <memory>
#include <vector>

#include "app/gtk/idle_release.hpp"
#include "app/trays/tray_layer.hpp"
#include "platform/format/locale.hpp"
#include "ui/observation/observer_list.hpp"

namespace velmo {

class AccountQuickSwitch;
class AccountQuickSwitchView;
class TrayPanel;

// The layer over the main window's content where the account quick switch shows while it is
// visible: a backdrop that is not read by assistive technology and, while a switch is active,
// cancels it on a click, and centred over it the 392 pt tray panel "Switch account" holding the
// accounts. It comes and goes at once. Main thread only.
class AccountQuickSwitchHost : public TrayLayer {
public:
    AccountQuickSwitchHost(std::shared_ptr<AccountQuickSwitch> switcher, Locale locale);
    ~AccountQuickSwitchHost() override;
    AccountQuickSwitchHost(const AccountQuickSwitchHost&) = delete;
    AccountQuickSwitchHost& operator=(const AccountQuickSwitchHost&) = delete;

    // The panel and its accounts while the switch shows; none otherwise.
    [[nodiscard]] TrayPanel* panel() const noexcept { return panel_.get(); }
    [[nodiscard]] AccountQuickSwitchView* view() const noexcept { return view_; }

protected:
    void size_allocate_vfunc(int width, int height, int baseline) override;
    void snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) override;
    [[nodiscard]] bool needsPlacing() const override { return false; }

private:
    void visibleChanged();

    std::shared_ptr<AccountQuickSwitch> switcher_;
    Locale locale_;
    std::unique_ptr<TrayPanel> panel_;
    AccountQuickSwitchView* view_ = nullptr;
    IdleRelease<TrayPanel> retired_;
    Glib::RefPtr<Gtk::GestureClick> backdrop_;
    std::vector<Subscription> subscriptions_;
};

}  // namespace velmo
