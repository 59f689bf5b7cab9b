/*
 * Decides what a run syncs its settings through and builds the engine over it. make() collects the
 * targets first and opens a folder and makes an engine only after that, because opening asks the
 * targets for their keys and the engine is handed the finished target list. followChosenFolder()
 * repeats those last two steps over the same targets while the run goes on, then hands over from
 * the old engine to the new one in a spawned task. Calls and tasks share a mutex and a turn
 * counter, which decide whether a new engine may still start.
 */
#include "ui/session/settings_cloud.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <exception>
#include <utility>
#include <vector>

#include "core/settingssync/cloud_key_value_change.hpp"
#include "core/settingssync/directory_key_value_store.hpp"
#include "core/settingssync/in_memory_key_value_store.hpp"
#include "core/settingssync/settings_sync.hpp"
#include "core/settingssync/settings_sync_key.hpp"
#include "core/settingssync/store_settings_sync.hpp"
#include "core/auth/store_account_registry.hpp"
#include "core/store/system_labels.hpp"
#include "platform/defaults/user_defaults.hpp"
#include "platform/enums/raw_value.hpp"
#include "platform/files/inotify_folder_watcher.hpp"
#include "platform/log/logger.hpp"
#include "platform/log/thrown_type_name.hpp"
#include "platform/async/task.hpp"
#include "platform/random/random_uuid.hpp"
#include "ui/design/icon.hpp"
#include "ui/session/launch_options.hpp"
#include "ui/settings/cloud_settings_storage.hpp"
#include "ui/settings/defaults_settings_storage.hpp"
#include "ui/settings/in_memory_settings_storage.hpp"

namespace velmo {
namespace {

const Logger& settingsCloudLog() {
    static const Logger logger("Velmo", "SettingsSync");
    return logger;
}

// The icon names a synced space may carry here: those the space editor offers.
SyncSpaceIcons syncSpaceIcons() {
    SyncSpaceIcons icons;
    for (const Icon icon : spaceChoices()) icons.names.emplace(rawValue(icon));
    icons.fallback = std::string(rawValue(fallbackIcon));
    return icons;
}

std::shared_ptr<FolderWatcher> kernelWatcher() {
    try {
        return std::make_shared<InotifyFolderWatcher>();
    } catch (const std::exception& error) {
        // The store still rescans at its interval without one.
        settingsCloudLog().error("The sync folder is not watched: %{public}s", std::string_view(error.what()));
        return nullptr;
    }
}

// The emails of the account rows in row order; none when there is no store or the read fails.
asio::awaitable<std::vector<std::string>> readKnownAddresses(std::optional<Store> store) {
    if (!store) co_return std::vector<std::string>{};
    std::vector<std::string> emails;
    try {
        StoreAccountRegistry registry(*store);
        const std::vector<SignedInAccount> accounts = co_await registry.accounts();
        for (const SignedInAccount& account : accounts) emails.push_back(account.email);
    } catch (const std::exception&) {
        // No account address is known this round; the settings' own addresses still sync.
        const std::string kind = thrownTypeName(std::current_exception());
        settingsCloudLog().error("The accounts could not be read for settings sync: %{public}s", std::string_view(kind));
        // A failure part way through leaves no partial list: the caller gets either every
        // account's address or none.
        emails.clear();
    }
    co_return emails;
}

CloudSettingsStorage::KnownAddresses knownAddresses(std::optional<Store> store) {
    // The coroutine takes the store by value, so its frame owns a copy across the co_await. This
    // lambda is a plain function and may be destroyed while a read is still suspended.
    return [store = std::move(store)] { return readKnownAddresses(store); };
}

}  // namespace

std::int64_t SettingsCloud::milliseconds(WallTime time) {
    // The double keeps the fraction for the rounding to see: 1500 microseconds become 1.5 and give
    // 2, 1499 become 1.499 and give 1. Integer milliseconds would cut both to 1.
    const std::chrono::duration<double, std::milli> since = time.time_since_epoch();
    return static_cast<std::int64_t>(std::round(since.count()));
}

std::string SettingsCloud::ordinaryDevice(UserDefaults& defaults) {
    const std::string key(kDeviceKey);
    // Only the type is checked. A stored value that is not a string counts as none and is
    // overwritten below.
    if (const auto stored = defaults.value(key); stored && stored->is_string()) return stored->get<std::string>();
    std::string made = randomUUID();
    // The parameter is unsigned because std::tolower is undefined for a negative char.
    std::ranges::transform(made, made.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    std::erase(made, '-');
    // Without its dashes a UUID has 32 digits; the first 12 are its first two groups, of 8 and 4.
    made.resize(12);
    defaults.setValue(key, made);
    return made;
}

std::shared_ptr<SettingsStorage> standardSettingsStorage(const LaunchOptions& options,
                                                         const std::shared_ptr<UserDefaults>& defaults) {
    if (!options.keepsOffUserData) return std::make_shared<DefaultsSettingsStorage>(defaults);
    // The stored settings are read once and copied, so whatever the model saves later reaches only
    // the memory storage. Of the copy, only the sidebar and the columns are cleared.
    DefaultsSettingsStorage stored(defaults);
    DeviceSettings device = stored.loadDevice();
    device.sidebar.reset();
    device.columns = {};
    return std::make_shared<InMemorySettingsStorage>(std::move(device), stored.loadSynced());
}

SettingsCloud SettingsCloud::make(const LaunchOptions& options, const std::optional<Store>& store, Environment environment) {
    // The gaps are filled before anything else, since the storages below and openChosenFolder()
    // use the defaults without checking for null.
    if (!environment.defaults) environment.defaults = DefaultsFile::standard();
    if (!environment.clock) environment.clock = systemClock();
    const bool scripted = options.isScripted;

    SettingsCloud made;
    made.isScripted_ = scripted;
    if (scripted) {
        made.cloud = std::make_shared<InMemoryKeyValueStore>();
        made.device = "scripted-" + randomUpperCaseUUID();
    }

    // An ordinary run has its targets without a folder too, so that a folder chosen later syncs
    // them without a restart.
    if (store) {
        made.store = std::make_shared<StoreSettingsSync>(*store, SystemLabels::gmail(), syncSpaceIcons());
        made.targets_.push_back(made.store);
    }
    // This condition has to match the one in makeSettingsModel(), which uses the cloud storage
    // only when neither option is set.
    if (!options.settingsFixture && !options.density) {
        // A scripted run never reads or writes the mirror of the user's defaults.
        auto mirror = scripted ? CloudSettingsStorage::MirrorStorage::inMemory()
                               : CloudSettingsStorage::MirrorStorage::userDefaults(environment.defaults);
        // The two halves are chosen by different options: the storage by keepsOffUserData, the
        // mirror by isScripted.
        made.settings = std::make_shared<CloudSettingsStorage>(standardSettingsStorage(options, environment.defaults),
                                                               std::move(mirror), knownAddresses(store));
        made.targets_.push_back(made.settings);
    }
    // Moved only now, because the lines above still read the parameter, while openChosenFolder()
    // and makeEngine() read the member.
    made.environment_ = std::move(environment);
    // A fresh value is returned instead of the one being built, so a scripted run without targets
    // also gives up its cloud and device id.
    if (made.targets_.empty()) return {};
    if (!scripted) made.openChosenFolder();
    if (made.cloud) made.makeEngine();
    return made;
}

std::vector<std::string> SettingsCloud::knownKeys() const {
    std::vector<std::string> documents;
    std::vector<std::string> addresses;
    if (store) {
        try {
            // Both lists are taken from one result after the call has returned, so a throw leaves
            // both empty.
            StoreSettingsSync::NamesNow names = store->namesNow();
            documents = std::move(names.documents);
            addresses = std::move(names.addresses);
        } catch (const std::exception&) {
            // The folder store still comes to these keys in its turns through the folder.
            const std::string kind = thrownTypeName(std::current_exception());
            settingsCloudLog().error("The sync folder's known keys could not be read: %{public}s", std::string_view(kind));
        }
    }
    if (settings) {
        // The settings passed here are empty; what varies is the addresses, which come from the
        // store and are none without it.
        for (auto& name : SettingsSide(SyncedSettings{}, addresses).documentNames()) documents.push_back(std::move(name));
    }
    std::vector<std::string> keys;
    for (const auto& document : documents) {
        std::string key = SettingsSyncKey::key(document);
        // A key of exactly kMaxKeyBytes is kept, a longer one is left out.
        if (key.size() <= SettingsSyncKey::kMaxKeyBytes) keys.push_back(std::move(key));
    }
    return keys;
}

void SettingsCloud::openChosenFolder() {
    const auto folder = DirectoryKeyValueStore::chosenFolder(*environment_.defaults);
    if (!folder) return;
    // The id is made only after a folder was found, so a run without one writes no id to the
    // defaults. It must be set before the store is opened with it.
    device = ordinaryDevice(*environment_.defaults);
    cloud = DirectoryKeyValueStore::open({.folder = *folder,
                                          .device = device,
                                          .now = environment_.clock,
                                          .sleep = systemSleep(),
                                          .watcher = environment_.watcher ? environment_.watcher : kernelWatcher(),
                                          .executor = environment_.files,
                                          .knownKeys = knownKeys()});
}

// Does not call start(). followChosenFolder() does so in its task once the old queue is done;
// make() returns without calling it.
void SettingsCloud::makeEngine() {
    sync = SettingsSync::make(environment_.engine,
                              {.cloud = cloud,
                               .targets = targets_,
                               .device = device,
                               .now = [clock = environment_.clock] { return milliseconds(clock()); }});
    settingsCloudLog().info("Settings sync as %{public}s", std::string_view(device));
}

void SettingsCloud::followChosenFolder() {
    if (isScripted_ || targets_.empty()) return;
    const std::shared_ptr<SettingsSync> before = std::exchange(sync, nullptr);
    std::uint64_t turn = 0;
    {
        // Under the lock the last engine's start waits on, so that it never listens once stopped.
        std::lock_guard lock(follows_->mutex);
        // Choosing folder A takes turn 1 and then B turn 2. If A's task reaches its check after
        // that, 1 no longer equals 2 and A's engine is not started.
        turn = ++follows_->turn;
        if (before) before->stop();
    }
    // Needed because openChosenFolder() leaves the cloud as it is when no folder is named; the
    // check below would then build an engine over the old folder.
    cloud.reset();
    openChosenFolder();
    if (cloud) makeEngine();
    else settingsCloudLog().info("Settings sync is off");
    const std::shared_ptr<SettingsSync> after = sync;
    Task::spawn(environment_.engine, [before, after, follows = follows_, turn]() -> asio::awaitable<void> {
        // One round at a time per target: the old engine finishes what it had queued first.
        if (before) co_await before->waitForQueue();
        if (!after) co_return;
        // Another cloud: what the last folder merged is no base for this one's documents.
        CloudKeyValueChange forget{.reason = CloudKeyValueChange::Reason::accountChange, .keys = {}};
        co_await after->deliver(std::move(forget));
        // A folder chosen again meanwhile has stopped this engine before it ever listened.
        std::lock_guard lock(follows->mutex);
        // The check and the start share one lock, or another call could stop this engine between
        // them. No co_await may come while the lock is held: the coroutine could resume on another
        // thread, and a mutex must be unlocked by the thread that locked it.
        if (follows->turn == turn) after->start();
    });
}

}  // namespace velmo
