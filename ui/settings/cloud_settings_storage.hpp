#pragma once
#include <asio/awaitable.hpp>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/settingssync/settings_sync_target.hpp"
#include "core/settingssync/sync_local_side.hpp"
#include "core/settingssync/sync_mirror.hpp"
#include "ui/settings/settings_storage.hpp"

namespace velmo {

class UserDefaults;

// The settings storage whose synced settings follow the user to their other computers. To the
// settings model it keeps both records in an inner storage; to settings sync it is the target of
// the documents "address." + entry key, one per address with its "signature" and "shortName".
// Only the signatures and account names travel: the read-receipt switch and the device settings
// stay here. Shared by the main thread and the sync engine's loop: one lock guards the merge
// base and the streams, held across each read-modify-write of the synced settings.
class CloudSettingsStorage final : public SettingsStorage, public SettingsSyncTarget {
public:
    static constexpr std::string_view kDocumentPrefix = "address.";
    static constexpr std::string_view kSignatureField = "signature";
    static constexpr std::string_view kShortNameField = "shortName";
    // Where ordinary runs keep the mirror in the user's defaults.
    static constexpr std::string_view kMirrorKey = "settings.syncMirror";

    // Loads and saves this target's mirror; both callable from any thread.
    struct MirrorStorage {
        std::function<SyncMirror()> load;
        std::function<void(const SyncMirror&)> save;

        // A box of its own that starts empty: what scripted runs and tests keep.
        [[nodiscard]] static MirrorStorage inMemory();
        // The mirror's JSON under `key` in `defaults` (the standard defaults when null). Nothing
        // stored, or a value that does not read as a mirror, loads as the empty mirror; a mirror
        // that cannot be encoded is not stored (logged).
        [[nodiscard]] static MirrorStorage userDefaults(std::shared_ptr<UserDefaults> defaults,
                                                        std::string key = std::string(kMirrorKey));
    };

    // The addresses of the accounts known on this computer; empty when they cannot be read. An
    // asynchronous read, so that the sync loop never blocks a thread on the mail database.
    using KnownAddresses = std::function<asio::awaitable<std::vector<std::string>>()>;

    // Reads nothing yet.
    CloudSettingsStorage(std::shared_ptr<SettingsStorage> local, MirrorStorage mirror, KnownAddresses knownAddresses);
    ~CloudSettingsStorage() override;
    CloudSettingsStorage(const CloudSettingsStorage&) = delete;
    CloudSettingsStorage& operator=(const CloudSettingsStorage&) = delete;

    // --- The settings model's storage ---
    [[nodiscard]] DeviceSettings loadDevice() override;
    void saveDevice(const DeviceSettings& settings) override;
    // The inner storage's record, kept as the base of the next save's merge.
    [[nodiscard]] SyncedSettings loadSynced() override;
    // Merges the caller's edits since its last load over what is stored now (which may hold
    // another computer's changes), stores the result and nudges settings sync. Before any load
    // the value is stored as given. Throws the inner storage's error, keeping everything as it was.
    void saveSynced(const SyncedSettings& settings) override;
    // Every record a reconcile changed, from now on.
    [[nodiscard]] AsyncStream<SyncedSettings> syncedChanges() override;
    // The accounts on this computer changed: nudges settings sync, so that its next round reads
    // the known addresses again and applies what another computer wrote for a new one.
    void addressesChanged();

    // --- The sync target ---
    [[nodiscard]] bool handles(const std::string& document) const override;
    [[nodiscard]] SyncDocumentPolicy policy(const std::string& document) const override;
    // Merges the documents with the mirror and the stored synced settings. The settings are stored
    // first and the mirror only once they are, so a failed save leaves the old mirror and the next
    // round merges again instead of pushing values this computer never kept.
    [[nodiscard]] asio::awaitable<std::map<std::string, SyncDocument>> round(
        std::map<std::string, SyncDocument> documents, bool full, std::int64_t now, std::string device,
        SyncDeviceCopies copies) override;
    [[nodiscard]] asio::awaitable<void> reset() override;
    // The stream made last hears of every successful save of synced settings, folded into one
    // waiting element; an earlier stream is neither ended nor fed again.
    [[nodiscard]] AsyncStream<std::monostate> nudges() override;

    // The merge of a saving caller's map over the stored one, with the map it last loaded as the
    // base: the keys the caller changed, added or removed take its version, the others keep what
    // is stored now.
    [[nodiscard]] static std::map<std::string, std::string> merged(const std::map<std::string, std::string>& saved,
                                                                   const std::map<std::string, std::string>& stored,
                                                                   const std::map<std::string, std::string>& base);

    struct Shared;

private:
    std::shared_ptr<SettingsStorage> local_;
    MirrorStorage mirror_;
    KnownAddresses knownAddresses_;
    std::shared_ptr<Shared> shared_;
};

// The local side of the settings target during one reconcile: the synced settings being merged
// and, by document key, the address each document stands for.
class SettingsSide final : public SyncLocalSide {
public:
    // Every address of either map and every known one, normalized; two spellings of one address
    // keep one entry.
    SettingsSide(SyncedSettings synced, const std::vector<std::string>& knownAddresses);

    // "address." + key for every key, in ascending order of the key.
    [[nodiscard]] std::vector<std::string> documentNames() override;
    // "signature" and "shortName" of the document's address, each where present; empty for a
    // document of no known address.
    [[nodiscard]] std::map<std::string, std::string> localValues(const std::string& document) override;
    // Sets or (without a value) removes the address's signature or name; another field changes
    // nothing. False only for a document of no known address.
    bool apply(const std::optional<std::string>& value, const std::string& entry, const std::string& document) override;

    [[nodiscard]] const SyncedSettings& synced() const noexcept { return synced_; }
    [[nodiscard]] const std::map<std::string, std::string>& addresses() const noexcept { return addresses_; }

private:
    [[nodiscard]] const std::string* addressOf(const std::string& document) const;

    SyncedSettings synced_;
    std::map<std::string, std::string> addresses_;
};

}  // namespace velmo
