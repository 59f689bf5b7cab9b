/*
 * Converts DeviceSettings to and from JSON and hashes it. Encoding and decoding each fill a local
 * first and hand it over in the last statement, so an exception leaves the caller's object as it
 * was. The key strings in the two directions must match, because a key that is missing on reading
 * just yields the default without an error or a log entry.
 */
#include "ui/settings/device_settings.hpp"

#include <nlohmann/json.hpp>

#include "platform/hash/hash_fields.hpp"
#include "ui/settings/detail/settings_field.hpp"

namespace velmo {

void to_json(nlohmann::json& json, const DeviceSettings& settings) {
    auto object = nlohmann::json::object();
    object["appearance"] = settings.appearance;
    object["appIcon"] = settings.appIcon;
    object["rowDensity"] = settings.rowDensity;
    object["showsListBesideThread"] = settings.showsListBesideThread;
    object["loadsRemoteImages"] = settings.loadsRemoteImages;
    object["imageSenders"] = settings.imageSenders;
    object["hidesFromScreenSharing"] = settings.hidesFromScreenSharing;
    object["screenSharingDefaultIsOff"] = settings.screenSharingDefaultIsOff;
    object["isWritingHelpEnabled"] = settings.isWritingHelpEnabled;
    object["writingHelpDisclosed"] = settings.writingHelpDisclosed;
    // An empty optional leaves its key out instead of writing null; reading treats both alike.
    if (settings.sidebar) object["sidebar"] = *settings.sidebar;
    // The conversion of the widths can throw std::domain_error, at which point `json` has not been
    // touched yet.
    object["columns"] = settings.columns;
    object["playsSounds"] = settings.playsSounds;
    object["playsHaptics"] = settings.playsHaptics;
    object["swipesOnRows"] = settings.swipesOnRows;
    object["dictationLanguages"] = settings.dictationLanguages;
    object["checksForUpdates"] = settings.checksForUpdates;
    if (settings.whatsNewSeenVersion) object["whatsNewSeenVersion"] = *settings.whatsNewSeenVersion;
    json = std::move(object);
}

void from_json(const nlohmann::json& json, DeviceSettings& settings) {
    constexpr std::string_view record = "device";
    detail::requireSettingsObject(json, record);
    // Starts out with every default, so a field that readSettingsField leaves alone ends up at its
    // default and not at whatever `settings` held before.
    DeviceSettings read;
    const auto field = [&](const char* key, auto& value) { detail::readSettingsField(json, record, key, value); };
    field("appearance", read.appearance);
    field("appIcon", read.appIcon);
    field("rowDensity", read.rowDensity);
    field("showsListBesideThread", read.showsListBesideThread);
    field("loadsRemoteImages", read.loadsRemoteImages);
    field("imageSenders", read.imageSenders);
    // Hiding was once on by default without asking; only a record that says so since hiding
    // became opt-in keeps it.
    bool hides = false;
    // Starts as false, unlike the member's default of true, so that a record without the key is
    // recognised as an old one.
    bool defaultIsOff = false;
    field("hidesFromScreenSharing", hides);
    field("screenSharingDefaultIsOff", defaultIsOff);
    // A stored {hides: true} without the marker gives true && false, so hiding is off. Once the
    // user turns it on and it is saved, both keys are true and it stays on.
    read.hidesFromScreenSharing = hides && defaultIsOff;
    read.screenSharingDefaultIsOff = true;
    field("isWritingHelpEnabled", read.isWritingHelpEnabled);
    field("writingHelpDisclosed", read.writingHelpDisclosed);
    field("sidebar", read.sidebar);
    field("columns", read.columns);
    field("playsSounds", read.playsSounds);
    field("playsHaptics", read.playsHaptics);
    field("swipesOnRows", read.swipesOnRows);
    field("dictationLanguages", read.dictationLanguages);
    field("checksForUpdates", read.checksForUpdates);
    field("whatsNewSeenVersion", read.whatsNewSeenVersion);
    settings = std::move(read);
}

}  // namespace velmo

// Has to agree with the defaulted operator==: equal settings must give equal hashes. A new field
// can be left out without breaking that, but it then adds nothing to telling records apart.
std::size_t std::hash<velmo::DeviceSettings>::operator()(const velmo::DeviceSettings& settings) const noexcept {
    using velmo::rawValue;
    return velmo::hashFields(
        rawValue(settings.appearance), rawValue(settings.appIcon), rawValue(settings.rowDensity),
        settings.showsListBesideThread, settings.loadsRemoteImages, settings.imageSenders,
        settings.hidesFromScreenSharing, settings.screenSharingDefaultIsOff, settings.isWritingHelpEnabled,
        settings.writingHelpDisclosed, settings.sidebar, settings.columns, settings.playsSounds, settings.playsHaptics,
        settings.swipesOnRows, settings.dictationLanguages, settings.checksForUpdates, settings.whatsNewSeenVersion);
}
