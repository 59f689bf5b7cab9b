// The settings model's changes of this computer's settings and the reads derived from them.
#include <algorithm>

#include "platform/log/logger.hpp"
#include "platform/text/utf8_text.hpp"
#include "ui/settings/detail/settings_model_log.hpp"
#include "ui/settings/settings_model.hpp"
#include "ui/settings/settings_storage.hpp"

namespace velmo {

// Edits a copy, saves it and only then publishes it, so a SettingsStorageError leaves device_ at
// its old value and sets Failure::save. The other setters here go through this method.
void SettingsModel::changeDevice(const std::function<void(DeviceSettings&)>& edit) {
    DeviceSettings next = device_.get();
    edit(next);
    // An edit without effect ends here: nothing is saved, and a save failure already shown stays.
    if (next == device_.get()) return;
    try {
        storage_->saveDevice(next);
    } catch (const SettingsStorageError&) {
        detail::settingsModelLog().error("This computer's settings could not be saved");
        failure_.set(Failure::save);
        return;
    }
    device_.set(std::move(next));
    // Clears only its own kind of failure; Failure::memory, for one, outlives a successful save
    // here.
    if (failure_.get() == Failure::save) failure_.set(std::nullopt);
}

void SettingsModel::setWindowLayout(std::optional<WindowLayout::Sidebar> sidebar, WindowLayout::ColumnWidths columns) {
    changeDevice([&](DeviceSettings& next) {
        next.sidebar = sidebar;
        next.columns = columns;
    });
}

void SettingsModel::allowRemoteImages(std::string_view sender) {
    // Not const, because the edit moves it into the list; changeDevice calls the edit exactly
    // once.
    std::string address = normalizedAddress(sender);
    const auto& listed = device_->imageSenders;
    if (address.empty() || std::find(listed.begin(), listed.end(), address) != listed.end()) return;
    changeDevice([&](DeviceSettings& next) { next.imageSenders.push_back(std::move(address)); });
}

void SettingsModel::disallowRemoteImages(std::string_view sender) {
    const std::string address = normalizedAddress(sender);
    // An address that is not listed leaves the copy equal to the record, so nothing is saved.
    changeDevice([&](DeviceSettings& next) { std::erase(next.imageSenders, address); });
}

void SettingsModel::markWritingHelpDisclosed(std::string key) {
    if (hasDisclosedWritingHelp(key)) return;
    changeDevice([&](DeviceSettings& next) { next.writingHelpDisclosed.push_back(std::move(key)); });
}

bool SettingsModel::hasDisclosedWritingHelp(std::string_view key) const {
    const auto& disclosed = device_->writingHelpDisclosed;
    return std::find(disclosed.begin(), disclosed.end(), key) != disclosed.end();
}

void SettingsModel::setDictationLanguage(DictationLanguage language, const std::optional<std::string>& accountID) {
    if (!accountID) return;
    changeDevice([&](DeviceSettings& next) { next.dictationLanguages[*accountID] = std::string(rawValue(language)); });
}

DictationLanguage SettingsModel::dictationLanguage(const std::optional<std::string>& accountID) const {
    if (accountID) {
        const auto& stored = device_->dictationLanguages;
        if (const auto found = stored.find(*accountID); found != stored.end()) {
            // A code this build does not speak falls back to the user's languages.
            if (const auto language = fromRaw<DictationLanguage>(found->second)) return *language;
        }
    }
    // Qualified because the member of the same name hides the free function. The languages are
    // asked for on each call, so a change in them shows on the next read.
    return velmo::dictationLanguage(preferredLanguages_());
}

RemoteImagePermissions SettingsModel::remoteImagePermissions() const {
    const auto& senders = device_->imageSenders;
    return RemoteImagePermissions({}, std::set<std::string>(senders.begin(), senders.end()));
}

bool SettingsModel::allowsRemoteImages(std::string_view messageID, const std::optional<std::string>& sender) const {
    // The general setting is tested before the list, so it admits even a message without a sender.
    if (device_->loadsRemoteImages) return true;
    return remoteImagePermissions().allowsImages(messageID, sender);
}

}  // namespace velmo
