/*
 * Puts a layer over a local settings storage so that the model's edits and the values of sync
 * rounds meet in one record. A save from the model is merged against the record last handed out
 * and then nudges the sync; a round reconciles documents with the settings and the stored mirror,
 * saves the outcome and sends changed settings to the observers. Both read, merge and write under
 * the mutex in Shared, so neither overwrites the other halfway. Streams are signalled after the
 * mutex is released.
 */
#include "ui/settings/cloud_settings_storage.hpp"

#include <nlohmann/json.hpp>

#include <exception>
#include <set>
#include <utility>

#include "core/settingssync/settings_sync_key.hpp"
#include "core/settingssync/sync_document_policy.hpp"
#include "core/settingssync/sync_reconciler.hpp"
#include "platform/defaults/user_defaults.hpp"
#include "platform/log/logger.hpp"

namespace velmo {
namespace {

const Logger& cloudSettingsLog() {
    static const Logger logger("Velmo", "SettingsSync");
    return logger;
}

bool hasPrefix(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

void setOrRemove(std::map<std::string, std::string>& map, const std::string& key, const std::optional<std::string>& value) {
    if (value) map[key] = *value;
    else map.erase(key);
}

}  // namespace

// Held through a shared pointer so that a stream's termination handler can keep a weak reference
// and find out whether the storage still exists.
struct CloudSettingsStorage::Shared {
    std::mutex mutex;
    // The record last handed to the model or stored for it: the base of the next save's merge.
    std::optional<SyncedSettings> handedOut;
    std::map<std::uint64_t, AsyncStream<SyncedSettings>::Continuation> observers;
    std::uint64_t nextObserver = 0;
    std::optional<AsyncStream<std::monostate>::Continuation> localChange;
};

// --- Mirror storages ---

CloudSettingsStorage::MirrorStorage CloudSettingsStorage::MirrorStorage::inMemory() {
    struct Box {
        std::mutex mutex;
        SyncMirror mirror;
    };
    auto box = std::make_shared<Box>();
    return MirrorStorage{
        .load =
            [box] {
                const std::lock_guard lock(box->mutex);
                return box->mirror;
            },
        .save =
            [box](const SyncMirror& mirror) {
                const std::lock_guard lock(box->mutex);
                box->mirror = mirror;
            },
    };
}

CloudSettingsStorage::MirrorStorage CloudSettingsStorage::MirrorStorage::userDefaults(std::shared_ptr<UserDefaults> defaults,
                                                                                      std::string key) {
    if (!defaults) defaults = DefaultsFile::standard();
    return MirrorStorage{
        .load =
            [defaults, key] {
                // A missing value is the ordinary first start and goes unlogged; one that does not
                // parse is logged. Both give an empty mirror.
                const std::optional<nlohmann::json> stored = defaults->value(key);
                if (!stored) return SyncMirror{};
                if (auto mirror = SyncMirror::fromJSON(*stored)) return std::move(*mirror);
                cloudSettingsLog().error("The stored settings mirror under %{public}s does not read; starting from an empty one",
                                         std::string_view(key));
                return SyncMirror{};
            },
        .save =
            [defaults, key](const SyncMirror& mirror) {
                nlohmann::json encoded;
                // dump() throws on text that is not valid UTF-8. Leaving here keeps the mirror
                // stored before.
                try {
                    encoded = mirror.json();
                    // The defaults file writes the text; a value that cannot become text is kept out.
                    (void)encoded.dump();
                } catch (const nlohmann::json::exception& error) {
                    cloudSettingsLog().error("The settings mirror could not be encoded and was not stored: %{public}s",
                                             std::string_view(error.what()));
                    return;
                }
                defaults->setValue(key, encoded);
            },
    };
}

// --- The storage ---

CloudSettingsStorage::CloudSettingsStorage(std::shared_ptr<SettingsStorage> local, MirrorStorage mirror,
                                           KnownAddresses knownAddresses)
    : local_(std::move(local)),
      mirror_(std::move(mirror)),
      knownAddresses_(std::move(knownAddresses)),
      shared_(std::make_shared<Shared>()) {}

CloudSettingsStorage::~CloudSettingsStorage() {
    std::map<std::uint64_t, AsyncStream<SyncedSettings>::Continuation> observers;
    {
        const std::lock_guard lock(shared_->mutex);
        // Taken out under the lock but finished after it: the termination handler locks the same
        // mutex and erases from the same map, which must not happen inside the lock or the loop.
        observers = std::exchange(shared_->observers, {});
    }
    // The model's reading loop ends with the storage it reads.
    for (const auto& [id, observer] : observers) observer.finish();
}

DeviceSettings CloudSettingsStorage::loadDevice() { return local_->loadDevice(); }

void CloudSettingsStorage::saveDevice(const DeviceSettings& settings) { local_->saveDevice(settings); }

SyncedSettings CloudSettingsStorage::loadSynced() {
    const std::lock_guard lock(shared_->mutex);
    SyncedSettings loaded = local_->loadSynced();
    // Remembered as the base, so that the next save can tell the model's edits from values it
    // merely carried along.
    shared_->handedOut = loaded;
    return loaded;
}

// A three-way merge by key: what the model changed since the base wins, removals included, and the
// rest stays as stored. With base a=1, b=2, saved a=1, b=3 and stored a=9, b=2, c=4, the result is
// a=9, b=3, c=4.
std::map<std::string, std::string> CloudSettingsStorage::merged(const std::map<std::string, std::string>& saved,
                                                                const std::map<std::string, std::string>& stored,
                                                                const std::map<std::string, std::string>& base) {
    std::map<std::string, std::string> result = stored;
    std::set<std::string> keys;
    for (const auto& [key, value] : saved) keys.insert(key);
    for (const auto& [key, value] : base) keys.insert(key);
    for (const std::string& key : keys) {
        const auto inSaved = saved.find(key);
        const auto inBase = base.find(key);
        const bool savedHas = inSaved != saved.end();
        const bool baseHas = inBase != base.end();
        // Each key comes from saved or base, so equal flags mean that both have it; with equal
        // values the model changed nothing.
        if (savedHas == baseHas && (!savedHas || inSaved->second == inBase->second)) continue;
        if (savedHas) result[key] = inSaved->second;
        else result.erase(key);
    }
    return result;
}

void CloudSettingsStorage::saveSynced(const SyncedSettings& settings) {
    std::optional<AsyncStream<std::monostate>::Continuation> signal;
    {
        const std::lock_guard lock(shared_->mutex);
        const SyncedSettings current = local_->loadSynced();
        SyncedSettings result = settings;
        // Without a base there is nothing to compare with, and the record is stored as given.
        // Fields other than these three are taken from the model in either case.
        if (const auto& base = shared_->handedOut) {
            result.signatures = merged(settings.signatures, current.signatures, base->signatures);
            result.accountNames = merged(settings.accountNames, current.accountNames, base->accountNames);
            result.asksForReadReceipts = settings.asksForReadReceipts != base->asksForReadReceipts
                                             ? settings.asksForReadReceipts
                                             : current.asksForReadReceipts;
        }
        local_->saveSynced(result);
        shared_->handedOut = std::move(result);
        signal = shared_->localChange;
    }
    if (signal) signal->yield(std::monostate{});
}

// Stores nothing; the nudge is enough because each round asks for the known addresses anew.
void CloudSettingsStorage::addressesChanged() {
    std::optional<AsyncStream<std::monostate>::Continuation> signal;
    {
        const std::lock_guard lock(shared_->mutex);
        signal = shared_->localChange;
    }
    if (signal) signal->yield(std::monostate{});
}

// The stream starts with the next change a round brings in; the current record comes from
// loadSynced().
AsyncStream<SyncedSettings> CloudSettingsStorage::syncedChanges() {
    auto [stream, producer] = AsyncStream<SyncedSettings>::make();
    std::uint64_t id = 0;
    {
        const std::lock_guard lock(shared_->mutex);
        id = shared_->nextObserver++;
        shared_->observers.emplace(id, producer);
    }
    // A strong pointer would close a cycle, since Shared holds the producer and the producer its
    // handler. The weak one also lets a stream outlive the storage.
    producer.onTermination([weak = std::weak_ptr<Shared>(shared_), id] {
        const auto shared = weak.lock();
        if (!shared) return;
        const std::lock_guard lock(shared->mutex);
        shared->observers.erase(id);
    });
    return std::move(stream);
}

bool CloudSettingsStorage::handles(const std::string& document) const { return hasPrefix(document, kDocumentPrefix); }

SyncDocumentPolicy CloudSettingsStorage::policy(const std::string&) const { return SyncDocumentPolicy::standard; }

// The reconciler works on the mirror and on a SettingsSide over the loaded settings, and names the
// documents to push. Those are returned from the mirror, so the caller gets their reconciled
// state.
asio::awaitable<std::map<std::string, SyncDocument>> CloudSettingsStorage::round(std::map<std::string, SyncDocument> documents,
                                                                                 bool full, std::int64_t now,
                                                                                 std::string device, SyncDeviceCopies copies) {
    // Read before the lock: it waits on the mail database.
    std::vector<std::string> known;
    if (knownAddresses_) known = co_await knownAddresses_();

    std::map<std::string, SyncDocument> written;
    std::optional<SyncedSettings> changed;
    std::vector<AsyncStream<SyncedSettings>::Continuation> observers;
    {
        const std::lock_guard lock(shared_->mutex);
        SyncMirror mirror = mirror_.load();
        const SyncedSettings loaded = local_->loadSynced();
        SettingsSide side(loaded, known);
        const std::set<std::string> push = SyncReconciler::reconcile(mirror, side, documents, full, now, device, copies);
        // The base stays as the model last saw it, so its next save keeps what came in here: with
        // base 1, stored 2 and saved 1, the merge leaves 2.
        if (side.synced() != loaded) {
            // Neither the merge base nor a nudge: this is no edit of the model's.
            local_->saveSynced(side.synced());
            changed = side.synced();
        }
        // Saved also when the settings are unchanged, since the reconciler may have altered the
        // mirror alone.
        mirror_.save(mirror);
        for (const std::string& name : push) {
            if (const auto document = mirror.documents.find(name); document != mirror.documents.end()) {
                written.emplace(name, document->second);
            }
        }
        // Copied so that the yields can happen without the lock, which an observer may need for
        // its own load or save.
        for (const auto& [id, observer] : shared_->observers) observers.push_back(observer);
    }
    if (changed) {
        for (const auto& observer : observers) observer.yield(*changed);
    }
    co_return written;
}

asio::awaitable<void> CloudSettingsStorage::reset() {
    mirror_.save(SyncMirror{});
    co_return;
}

// Room for one nudge is enough, as several saves before the next read call for a single round. A
// second call replaces the producer, and later nudges go to the newer stream.
AsyncStream<std::monostate> CloudSettingsStorage::nudges() {
    auto [stream, producer] = AsyncStream<std::monostate>::makeKeepingNewest(1);
    {
        const std::lock_guard lock(shared_->mutex);
        shared_->localChange = producer;
    }
    return std::move(stream);
}

// --- The local side ---

SettingsSide::SettingsSide(SyncedSettings synced, const std::vector<std::string>& knownAddresses)
    : synced_(std::move(synced)) {
    // Known addresses count even without a signature or a name; apply() would otherwise turn down
    // a document that brings their first one.
    std::set<std::string> addresses;
    for (const auto& [address, signature] : synced_.signatures) addresses.insert(address);
    for (const auto& [address, name] : synced_.accountNames) addresses.insert(address);
    for (const std::string& address : knownAddresses) addresses.insert(normalizedAddress(address));
    addresses.erase(std::string());
    // A second spelling of one address maps to the same key; the first in order is kept.
    for (const std::string& address : addresses) addresses_.try_emplace(SettingsSyncKey::entryKey(address), address);
}

std::vector<std::string> SettingsSide::documentNames() {
    std::vector<std::string> names;
    names.reserve(addresses_.size());
    for (const auto& [key, address] : addresses_) names.push_back(std::string(CloudSettingsStorage::kDocumentPrefix) + key);
    return names;
}

// Points into addresses_, so it is good only while this object lives. Null for a foreign prefix or
// an address not gathered in the constructor.
const std::string* SettingsSide::addressOf(const std::string& document) const {
    if (!hasPrefix(document, CloudSettingsStorage::kDocumentPrefix)) return nullptr;
    const auto found = addresses_.find(document.substr(CloudSettingsStorage::kDocumentPrefix.size()));
    return found == addresses_.end() ? nullptr : &found->second;
}

// A field without an entry is left out, not given as empty text, so the two stay distinct.
std::map<std::string, std::string> SettingsSide::localValues(const std::string& document) {
    std::map<std::string, std::string> values;
    const std::string* address = addressOf(document);
    if (!address) return values;
    if (const auto signature = synced_.signatures.find(*address); signature != synced_.signatures.end()) {
        values.emplace(CloudSettingsStorage::kSignatureField, signature->second);
    }
    if (const auto name = synced_.accountNames.find(*address); name != synced_.accountNames.end()) {
        values.emplace(CloudSettingsStorage::kShortNameField, name->second);
    }
    return values;
}

// The result tells whether the document belongs to a gathered address; an entry of another name
// changes nothing and still gives true.
bool SettingsSide::apply(const std::optional<std::string>& value, const std::string& entry, const std::string& document) {
    const std::string* address = addressOf(document);
    if (!address) return false;
    if (entry == CloudSettingsStorage::kSignatureField) setOrRemove(synced_.signatures, *address, value);
    else if (entry == CloudSettingsStorage::kShortNameField) setOrRemove(synced_.accountNames, *address, value);
    return true;
}

}  // namespace velmo
