#include "app/shell/update_menu_item.hpp"

#include <gtkmm/application.h>

#include <utility>

#include "ui/update/app_updater.hpp"

namespace velmo {

UpdateMenuItem::UpdateMenuItem(Gtk::Application& application, Glib::RefPtr<Gio::Menu> section, int position)
    : section_(std::move(section)), position_(position), label_(checkTitle) {
    action_ = application.add_action("check-for-updates", [this] { activate(); });
    section_->insert(position_, label_, "app.check-for-updates");
    refresh();
}

void UpdateMenuItem::follow(std::shared_ptr<AppUpdater> updater) {
    changes_.clear();
    updater_ = std::move(updater);
    if (updater_) {
        changes_.push_back(updater_->phase.subscribe([this] { refresh(); }));
        changes_.push_back(updater_->canCheckForUpdates.subscribe([this] { refresh(); }));
    }
    refresh();
}

void UpdateMenuItem::refresh() {
    const bool ready = updater_ && updater_->phase->kind == AppUpdater::Phase::Kind::ready;
    const bool canCheck = updater_ && updater_->state() == AppUpdater::State::on && *updater_->canCheckForUpdates;
    const std::string label = ready ? restartTitle : checkTitle;
    if (label != label_) {
        label_ = label;
        section_->remove(position_);
        section_->insert(position_, label_, "app.check-for-updates");
    }
    action_->set_enabled(ready || canCheck);
}

void UpdateMenuItem::activate() {
    if (!updater_) return;
    if (updater_->phase->kind == AppUpdater::Phase::Kind::ready) updater_->restartToUpdate();
    else updater_->check();
}

}  // namespace velmo
