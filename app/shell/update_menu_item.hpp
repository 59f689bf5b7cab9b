#pragma once
#include <giomm/menu.h>
#include <giomm/simpleaction.h>

#include <memory>
#include <string>
#include <vector>

#include "ui/observation/observer_list.hpp"

namespace Gtk {
class Application;
}

namespace velmo {

class AppUpdater;

// The application action "app.check-for-updates" and its item in the main menu: "Restart to
// update" while a downloaded update waits, which restarts into it; otherwise "Check for updates…",
// which checks, and is insensitive whenever the updater cannot check (updates off, a check under
// way, no updater yet). Main thread only.
class UpdateMenuItem {
public:
    static constexpr const char* checkTitle = "Check for updates\u2026";
    static constexpr const char* restartTitle = "Restart to update";

    // The item goes at `position` of `section`.
    UpdateMenuItem(Gtk::Application& application, Glib::RefPtr<Gio::Menu> section, int position);
    UpdateMenuItem(const UpdateMenuItem&) = delete;
    UpdateMenuItem& operator=(const UpdateMenuItem&) = delete;

    // Follows this updater from now on; none leaves the item insensitive.
    void follow(std::shared_ptr<AppUpdater> updater);

    [[nodiscard]] const std::string& label() const noexcept { return label_; }
    [[nodiscard]] bool isEnabled() const { return action_->get_enabled(); }

private:
    void refresh();
    void activate();

    Glib::RefPtr<Gio::Menu> section_;
    int position_;
    Glib::RefPtr<Gio::SimpleAction> action_;
    std::shared_ptr<AppUpdater> updater_;
    std::string label_;
    std::vector<Subscription> changes_;
};

}  // namespace velmo
