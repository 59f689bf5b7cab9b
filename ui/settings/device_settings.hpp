#pragma once
#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "ui/design/layout.hpp"
#include "ui/design/window_layout.hpp"
#include "ui/settings/app_icon_setting.hpp"
#include "ui/settings/appearance_setting.hpp"

namespace velmo {

// What belongs to this computer and stays on it. `DeviceSettings()` holds every default.
struct DeviceSettings {
    AppearanceSetting appearance = AppearanceSetting::system;
    AppIconSetting appIcon = AppIconSetting::system;
    Layout::RowDensity rowDensity = Layout::RowDensity::twoLine;
    // The thread list stays visible beside an open thread.
    bool showsListBesideThread = true;
    // Remote images in mail are loaded for every sender.
    bool loadsRemoteImages = false;
    // Senders whose remote images are always loaded, as normalized addresses, each once.
    std::vector<std::string> imageSenders{};
    // The windows are kept out of screen sharing, recordings and other programs' screenshots.
    bool hidesFromScreenSharing = false;
    // Always true in memory and so in every record written. A stored record without it predates
    // hiding being off by default, and its hiding is not taken over (see from_json).
    bool screenSharingDefaultIsOff = true;
    bool isWritingHelpEnabled = true;
    // Texts recorded as disclosed for writing help, each at most once.
    std::vector<std::string> writingHelpDisclosed{};
    // The sidebar style last chosen in the main window.
    std::optional<WindowLayout::Sidebar> sidebar{};
    // Column widths last chosen in the main window.
    WindowLayout::ColumnWidths columns{};
    bool playsSounds = true;
    bool playsHaptics = true;
    bool swipesOnRows = true;
    // The dictation language chosen per key, as its code: "en" or "de".
    std::map<std::string, std::string> dictationLanguages{};
    bool checksForUpdates = true;
    // The version whose release notes the user has seen.
    std::optional<std::string> whatsNewSeenVersion{};

    bool operator==(const DeviceSettings&) const = default;
};

// A JSON object keyed by field name. Every key is written except `sidebar` and
// `whatsNewSeenVersion` when they are none; "columns" is always an object. A column width that is
// not finite throws std::domain_error.
void to_json(nlohmann::json& json, const DeviceSettings& settings);
// Starts from the defaults and reads each key that is present. A missing key or null keeps the
// default, unknown keys are ignored, and a value that cannot be read keeps its field's default
// while the others are kept (the key is logged). Hiding from screen sharing holds only when both
// `hidesFromScreenSharing` and `screenSharingDefaultIsOff` are stored as true;
// `screenSharingDefaultIsOff` is always true afterwards. Only a value that is not an object fails,
// with the JSON library's type_error.
void from_json(const nlohmann::json& json, DeviceSettings& settings);

}  // namespace velmo

template <>
struct std::hash<velmo::DeviceSettings> {
    std::size_t operator()(const velmo::DeviceSettings& settings) const noexcept;
};
