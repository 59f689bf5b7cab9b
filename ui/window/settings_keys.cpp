/*
 * Passes each keyboard request straight to the shared settings model, which holds all the state,
 * so every answer is the model's value at the time of the call.
 */
#include "ui/window/settings_keys.hpp"

#include "platform/async/task.hpp"
#include "ui/settings/settings_model.hpp"

namespace velmo {

SettingsModelKeys::SettingsModelKeys(std::shared_ptr<SettingsModel> settings) : settings_(std::move(settings)) {}

bool SettingsModelKeys::isOpen() const { return settings_->isOpen().get(); }

void SettingsModelKeys::open() { settings_->open(); }

void SettingsModelKeys::close() { settings_->close(); }

void SettingsModelKeys::setShowsFocusRing(bool shows) { settings_->showsFocusRing().set(shows); }

bool SettingsModelKeys::hasTray() const { return settings_->tray().get().has_value(); }

void SettingsModelKeys::confirmTray() {
    Task::spawn(settings_->mainExecutor(),
                [weak = std::weak_ptr<SettingsModel>(settings_)]() -> asio::awaitable<void> {
                    // The task holds the model weakly until it starts and does nothing if the
                    // model is gone by then; once locked, the model stays alive until the
                    // confirmation ends.
                    if (const auto settings = weak.lock()) co_await settings->confirmTray();
                });
}

void SettingsModelKeys::closeTray() { settings_->closeTray(); }

void SettingsModelKeys::moveSection(bool down) { settings_->moveSection(down); }

}  // namespace velmo
