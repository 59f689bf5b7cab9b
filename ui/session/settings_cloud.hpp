#pragma once
#include <asio/any_io_executor.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/store/store.hpp"
#include "platform/async/clock.hpp"

namespace velmo {

class CloudKeyValueStore;
class CloudSettingsStorage;
class FolderWatcher;
class SettingsStorage;
class SettingsSync;
class SettingsSyncTarget;
class StoreSettingsSync;
class UserDefaults;
struct LaunchOptions;

// The run's settings-sync parts, made while the session is built: which cloud store is used,
// which targets exist, this computer's device id and the engine over them. The targets exist in
// every run that may sync; the cloud, the device id and the engine only while a folder is in use
// (or, in a scripted run, always), over at least one target.
struct SettingsCloud {
    // This computer's device id in the standard defaults, made at the first ordinary run with sync on.
    static constexpr std::string_view kDeviceKey = "VelmoSettingsSyncDevice";

    std::shared_ptr<SettingsSync> sync;
    // The mail database's target; absent without a mail store.
    std::shared_ptr<StoreSettingsSync> store;
    // The settings model's storage; absent when the model does not keep the standard settings.
    std::shared_ptr<CloudSettingsStorage> settings;
    // What the engine syncs through and the id it writes as; absent and empty with sync off.
    std::shared_ptr<CloudKeyValueStore> cloud;
    std::string device;

    struct Environment {
        // The standard defaults: the sync folder's name, the device id, the settings and the mirror.
        std::shared_ptr<UserDefaults> defaults;
        // Where the engine's loop runs.
        asio::any_io_executor engine;
        // Where the folder store's file work runs: the blocking pool's.
        asio::any_io_executor files;
        // The system clock when empty.
        Clock clock{};
        // The folder store's watcher; the kernel's when empty (none when it gives none).
        std::shared_ptr<FolderWatcher> watcher{};
    };

    // Never fails: every problem turns sync off. A scripted run syncs through an in-process cloud
    // of its own as "scripted-" and a new UUID, with its settings mirror in memory; an ordinary one
    // through the folder named under "settings.syncFolder", else not at all. `store` is the account
    // stack's mail database (absent with fake accounts or none). A settings fixture or a forced row
    // density gives no settings target.
    [[nodiscard]] static SettingsCloud make(const LaunchOptions& options, const std::optional<Store>& store,
                                            Environment environment);

    // The folder named in the defaults now takes over, without a restart: the engine over the last
    // one stops and, once it has finished its queued jobs, one over the new folder starts with the
    // same targets, its first round forgetting what the last folder merged. No folder, or one the
    // store refuses, leaves sync off; a scripted run keeps its own cloud. Main thread.
    void followChosenFolder();

    // The keys the targets ask for now, which the folder store reads before any other: the mail
    // database's documents and those of its accounts' addresses. Reads the database at once, so
    // only where the folder is opened; a database that cannot be read names none of its own (logged).
    [[nodiscard]] std::vector<std::string> knownKeys() const;

    // Milliseconds since 1970 of the time, rounded to the nearest (halves away from zero).
    [[nodiscard]] static std::int64_t milliseconds(WallTime time);
    // The device id stored under kDeviceKey, whatever form it has; else 12 lower-case hexadecimal
    // digits of a new UUID, stored there.
    [[nodiscard]] static std::string ordinaryDevice(UserDefaults& defaults);

private:
    void openChosenFolder();
    void makeEngine();

    std::vector<std::shared_ptr<SettingsSyncTarget>> targets_;
    Environment environment_{};
    bool isScripted_ = false;
    // Counts the folders followed, so that only the newest engine starts listening.
    struct Follows {
        std::mutex mutex;
        std::uint64_t turn = 0;
    };
    std::shared_ptr<Follows> follows_ = std::make_shared<Follows>();
};

// Where the settings model keeps the standard settings: the user's defaults, or, for a run that
// keeps off the user's data, a copy in memory of what they hold, opened in the standard window
// layout so that a check sees the same window whatever the user last dragged.
[[nodiscard]] std::shared_ptr<SettingsStorage> standardSettingsStorage(const LaunchOptions& options,
                                                                       const std::shared_ptr<UserDefaults>& defaults);

}  // namespace velmo
