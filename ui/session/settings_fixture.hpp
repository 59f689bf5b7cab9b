#pragma once
// The session's one builder of the settings model: which storage it keeps its settings in (the
// synced one, the user's defaults, or memory for a canned state or a forced row density), which
// notification control it gets, and the samples of the canned "filled" state.
#include <asio/any_io_executor.hpp>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/assist/writing_note.hpp"
#include "core/assist/writing_note_level.hpp"

namespace velmo {

class CloudSettingsStorage;
class MailNotifications;
class NotificationControlling;
class SettingsModel;
class UserDefaults;
struct LaunchOptions;

// What the "filled" settings state shows: sample senders whose images load, signatures, account
// names and writing notes. Made once, on first use.
struct SettingsFixtureSamples {
    struct Note {
        WritingNoteLevel level;
        WritingNote note;
    };

    [[nodiscard]] static const std::vector<std::string>& imageSenders();
    [[nodiscard]] static const std::map<std::string, std::string>& signatures();
    [[nodiscard]] static const std::map<std::string, std::string>& accountNames();
    // The brief of each sample account's note, by account id.
    [[nodiscard]] static const std::map<std::string, std::string>& accountBriefs();
    // The three notes the session stores at start, each without an update time.
    [[nodiscard]] static const std::vector<Note>& notes();
};

struct SettingsModelPlace {
    // The standard defaults the model's settings are read from.
    std::shared_ptr<UserDefaults> defaults;
    asio::any_io_executor main;
};

// The run's settings model. Without a fixture or density: over `cloud` when given, else the
// standard storage; with a density alone: in memory from the stored settings, with that density;
// with a fixture: in memory from the defaults (the samples for "filled"), every save failing with
// notSaved for "failing". The control is `control`, else the engine's of `notifications`, else
// none; "systemOff" always takes the desktop-off control over the engine (none without it).
[[nodiscard]] std::shared_ptr<SettingsModel> makeSettingsModel(const LaunchOptions& options,
                                                               const std::shared_ptr<MailNotifications>& notifications,
                                                               std::shared_ptr<NotificationControlling> control,
                                                               std::shared_ptr<CloudSettingsStorage> cloud,
                                                               const SettingsModelPlace& place);

}  // namespace velmo
