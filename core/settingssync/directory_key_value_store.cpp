#include "core/settingssync/directory_key_value_store.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cerrno>
#include <utility>

#include "core/settingssync/detail/settings_sync_logger.hpp"
#include "core/settingssync/directory_key_value_file.hpp"
#include "core/settingssync/sync_entry.hpp"
#include "platform/defaults/user_defaults.hpp"
#include "platform/files/folder_files.hpp"
#include "platform/files/folder_watcher.hpp"
#include "platform/files/private_file.hpp"
#include "platform/log/logger.hpp"
#include "platform/text/utf8_text.hpp"

namespace velmo {
namespace {

constexpr std::string_view kFileSuffix = ".json";

// Settings sync's order of entries; canonically equivalent device names, which it cannot tell
// apart, fall back on their bytes so that every device still picks the same file.
bool directoryFileIsNewer(const SyncEntry& candidate, const SyncEntry& newest) {
    if (candidate.wins(newest)) return true;
    return !newest.wins(candidate) && candidate.device > newest.device;
}

// Why a folder was refused, in words for the log line that says sync is off.
std::string directoryRefusal(const std::error_code& code) {
    switch (code.value()) {
    case ELOOP: return "is a symbolic link";
    case EPERM: return "belongs to another user";
    case ENOTDIR: return "is not a folder";
    case ENOENT: return "does not exist";
    case EINVAL: return "is not an absolute path";
    default: return "cannot be used: " + code.message();
    }
}

std::int64_t millisecondsSince1970(WallTime time) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count();
}

}  // namespace

// What one scan has read so far against its limits.
struct DirectoryKeyValueStore::ScanBudget {
    ScanBudget(const ScanLimits& limits, std::string own, std::int64_t latestStamp)
        : limits(limits), own(std::move(own)), latestStamp(latestStamp),
          until(std::chrono::steady_clock::now() + limits.time) {}

    // Whether a file of the device may be opened; once the files or the time are spent nothing
    // more is, but a device over its own share leaves the others reading.
    bool mayOpen(const std::string& device) {
        if (device == own) {
            if (ownFiles < kMaxKeys) return true;
            return cutKey("it holds more files of this device than it has keys");
        }
        if (files >= limits.files) stop("it holds more files than one scan opens");
        else if (std::chrono::steady_clock::now() >= until) stop("reading it took longer than one scan may");
        return !stopped;
    }
    [[nodiscard]] std::size_t deviceLeft(const std::string& device) const {
        const auto read = deviceBytes.find(device);
        return limits.deviceBytes - std::min(read == deviceBytes.end() ? 0 : read->second, limits.deviceBytes);
    }
    // The most bytes the device's next file may have to be read.
    [[nodiscard]] std::size_t allowance(const std::string& device) const {
        std::size_t left = deviceLeft(device);
        if (device != own) left = std::min(left, limits.bytes - std::min(bytes, limits.bytes));
        return std::min(left, DirectoryKeyValueFile::kMaxBytes);
    }
    void charge(const std::string& device, std::size_t size) {
        ++(device == own ? ownFiles : files);
        if (device != own) bytes += size;
        deviceBytes[device] += size;
    }
    // A file left unread for a limit: the key being scanned keeps what the last scan found.
    bool cutKey(const char* reason) {
        // The first reason, which a flood gives alike at every scan: the log says it once.
        if (cut == nullptr) cut = reason;
        keyCut = true;
        return false;
    }
    void stop(const char* reason) {
        cutKey(reason);
        stopped = true;
    }

    const ScanLimits& limits;
    const std::string own;
    const std::int64_t latestStamp;
    const std::chrono::steady_clock::time_point until;
    std::size_t files = 0;
    std::size_t ownFiles = 0;
    std::size_t bytes = 0;
    std::map<std::string, std::size_t> deviceBytes;
    // Why something was left unread, for the log; none while everything was read.
    const char* cut = nullptr;
    bool keyCut = false;
    bool stopped = false;
    // A file was left for the scan's bytes, not its device's share: the next scan starts there.
    bool outOfBytes = false;
};

std::optional<std::filesystem::path> DirectoryKeyValueStore::chosenFolder(const UserDefaults& defaults) {
    const auto value = defaults.value("settings.syncFolder");
    if (!value || !value->is_string() || value->get_ref<const std::string&>().empty()) return std::nullopt;
    return std::filesystem::path(value->get<std::string>());
}

std::shared_ptr<DirectoryKeyValueStore> DirectoryKeyValueStore::open(Options options) {
    if (!DirectoryKeyValueFile::isSafeName(options.device)) {
        detail::settingsSyncLogger().error("Settings sync is off: the device id is not a safe file name.");
        return nullptr;
    }
    std::optional<SyncFolder> folder;
    try {
        folder.emplace(options.folder);
        makePrivateDirectory(folder->root() / "kv", true);
    } catch (const std::filesystem::filesystem_error& error) {
        detail::settingsSyncLogger().error("Settings sync is off: %{public}s %{private}s %{public}s.",
                                     error.path1() == options.folder ? "the sync folder" : "the folder",
                                     error.path1().string(), directoryRefusal(error.code()));
        return nullptr;
    }
    std::shared_ptr<DirectoryKeyValueStore> store(new DirectoryKeyValueStore(std::move(options), std::move(*folder)));
    {
        std::lock_guard lock(store->mutex_);
        try {
            store->cloudID_ = store->folder_.establishCloudID();
        } catch (const std::filesystem::filesystem_error& error) {
            // Without an id of its own the folder is one cloud until another program writes one.
            detail::settingsSyncLogger().error("Settings sync could not write the sync folder's cloud id: %{public}s.",
                                         error.code().message());
        }
        store->winners_ = store->scanLocked();
        for (const auto& [key, winner] : store->winners_) {
            if (winner.value) store->initialKeys_.push_back(key);
        }
    }
    store->startWatching();
    return store;
}

DirectoryKeyValueStore::DirectoryKeyValueStore(Options options, SyncFolder folder)
    : options_(std::move(options)),
      folder_(std::move(folder)),
      keysPath_(folder_.root() / "kv"),
      // The values a killed run of this computer was writing, one folder a key, as many folders
      // as a scan opens. Another computer's are its own to clear; this one's device name is in
      // no other computer's files.
      ownFiles_(keysPath_, [own = options_.device + std::string(kFileSuffix)](std::string_view name) { return name == own; },
                1, options_.limits.files) {
    for (const auto& key : options_.knownKeys) {
        if (DirectoryKeyValueFile::isSafeName(key)) knownKeys_.insert(key);
    }
}

DirectoryKeyValueStore::~DirectoryKeyValueStore() {
    for (const auto& task : tasks_) task.cancel();
    std::vector<AsyncStream<CloudKeyValueChange>::Continuation> listeners;
    {
        std::lock_guard lock(mutex_);
        listeners = std::exchange(listeners_, {});
    }
    for (const auto& listener : listeners) listener.finish();
}

void DirectoryKeyValueStore::startWatching() {
    std::weak_ptr<DirectoryKeyValueStore> weak = weak_from_this();
    const Sleep sleep = options_.sleep;
    const auto interval = options_.rescanInterval;
    tasks_.push_back(Task::spawn(options_.executor, [weak, sleep, interval]() -> asio::awaitable<void> {
        for (;;) {
            co_await sleep(interval);
            const auto store = weak.lock();
            if (!store) co_return;
            store->rescan();
        }
    }));
    if (!options_.watcher) return;
    auto changes = std::make_shared<AsyncStream<std::filesystem::path>>(options_.watcher->changes());
    tasks_.push_back(Task::spawn(options_.executor, [weak, changes]() -> asio::awaitable<void> {
        while (co_await changes->next()) {
            const auto store = weak.lock();
            if (!store) co_return;
            store->rescan();
        }
    }));
}

std::optional<std::string> DirectoryKeyValueStore::data(const std::string& key) const {
    std::lock_guard lock(mutex_);
    const auto found = winners_.find(key);
    if (found == winners_.end()) return std::nullopt;
    return found->second.value;
}

std::vector<CloudDeviceValue> DirectoryKeyValueStore::deviceValues(const std::string& key) const {
    std::lock_guard lock(mutex_);
    const auto found = winners_.find(key);
    if (found == winners_.end()) return {};
    return found->second.files;
}

std::vector<std::string> DirectoryKeyValueStore::keys() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> keys;
    for (const auto& [key, winner] : winners_) {
        if (winner.value) keys.push_back(key);
    }
    return keys;
}

bool DirectoryKeyValueStore::synchronize() {
    rescan();
    return true;
}

AsyncStream<CloudKeyValueChange> DirectoryKeyValueStore::changes() {
    auto [stream, continuation] = AsyncStream<CloudKeyValueChange>::make();
    std::lock_guard lock(mutex_);
    if (!std::exchange(initialTold_, true) && !initialKeys_.empty()) {
        continuation.yield(CloudKeyValueChange{.reason = CloudKeyValueChange::Reason::initialSync, .keys = initialKeys_});
    }
    listeners_.push_back(continuation);
    return std::move(stream);
}

void DirectoryKeyValueStore::set(std::optional<std::string> data, const std::string& key) {
    if (!DirectoryKeyValueFile::isSafeName(key)) {
        detail::settingsSyncLogger().error("Settings sync did not write a key that is not a safe file name.");
        return;
    }
    std::lock_guard lock(mutex_);
    const int keysFolder = ::open(keysPath_.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    const auto current = keysFolder >= 0 ? scanKeyLocked(keysFolder, key) : std::nullopt;
    if (keysFolder >= 0) ::close(keysFolder);
    if (!data && !current) {
        winners_.erase(key);
        return;
    }
    // After every file of the key, so that a device whose clock runs behind still writes the newest.
    std::int64_t stamp = millisecondsSince1970(options_.now());
    if (current && current->stamp >= stamp) stamp = current->stamp == INT64_MAX ? INT64_MAX : current->stamp + 1;
    const DirectoryKeyValueFile file{.stamp = stamp, .device = options_.device, .value = data};
    const std::string bytes = file.encoded();
    if (!fitsQuotaLocked(key, data, bytes.size())) {
        tellLocked(CloudKeyValueChange{.reason = CloudKeyValueChange::Reason::quotaViolation, .keys = {key}});
        return;
    }
    try {
        makePrivateDirectory(keysPath_, true);
        makePrivateDirectory(keysPath_ / key, true);
        ownFiles_.replace(std::filesystem::path(key) / (options_.device + std::string(kFileSuffix)), bytes);
    } catch (const std::filesystem::filesystem_error& error) {
        detail::settingsSyncLogger().error("Settings sync could not write kv/%{public}s: %{public}s.", key,
                                     error.code().message());
        return;
    }
    if (options_.watcher) options_.watcher->watch(keysPath_ / key);
    // A key this device writes is one it knows; as many as it may hold.
    if (knownKeys_.size() < options_.knownKeys.size() + kMaxKeys) knownKeys_.insert(key);
    std::vector<CloudDeviceValue> files = current ? std::move(current->files) : std::vector<CloudDeviceValue>{};
    std::erase_if(files, [&](const CloudDeviceValue& file) { return file.device == options_.device; });
    files.push_back(CloudDeviceValue{.device = options_.device, .writtenAt = stamp, .data = data});
    winners_[key] = Winner{
        .stamp = stamp, .device = options_.device, .value = std::move(data), .files = std::move(files), .round = round_};
}

bool DirectoryKeyValueStore::fitsQuotaLocked(const std::string& key, const std::optional<std::string>& data,
                                             std::size_t fileBytes) const {
    if (fileBytes > DirectoryKeyValueFile::kMaxBytes) return false;
    std::size_t total = data ? key.size() + data->size() : 0;
    std::size_t count = data ? 1 : 0;
    // Only this device's values: another device's keys are its quota's, and would let it fill ours.
    for (const auto& [other, winner] : winners_) {
        if (other == key) continue;
        const auto own = std::find_if(winner.files.begin(), winner.files.end(),
                                      [this](const CloudDeviceValue& file) { return file.device == options_.device; });
        if (own == winner.files.end() || !own->data) continue;
        total += other.size() + own->data->size();
        ++count;
    }
    return total <= kMaxTotalBytes && count <= kMaxKeys;
}

std::optional<std::string> DirectoryKeyValueStore::cloudIDLocked() {
    if (auto id = folder_.cloudID()) return id;
    // The folder was emptied or its id removed: what is there from now on is a new cloud.
    try {
        folder_ = SyncFolder(options_.folder);
        return folder_.establishCloudID();
    } catch (const std::filesystem::filesystem_error& error) {
        reportLocked("cloud-id", "the sync folder cannot be made again", error.code().message());
        return std::nullopt;
    }
}

void DirectoryKeyValueStore::rescan() {
    std::lock_guard lock(mutex_);
    std::optional<std::string> cloudID = cloudIDLocked();
    Winners found = scanLocked();
    if (cloudID != cloudID_) {
        // Another cloud now fills the folder: everything in it is news, our own writes included.
        cloudID_ = std::move(cloudID);
        winners_ = std::move(found);
        CloudKeyValueChange change{.reason = CloudKeyValueChange::Reason::accountChange, .keys = {}};
        for (const auto& [key, winner] : winners_) {
            if (winner.value) change.keys.push_back(key);
        }
        tellLocked(change);
        return;
    }
    CloudKeyValueChange change{.reason = CloudKeyValueChange::Reason::serverChange, .keys = {}};
    std::set<std::string> keys;
    for (const auto& [key, winner] : found) keys.insert(key);
    for (const auto& [key, winner] : winners_) keys.insert(key);
    for (const auto& key : keys) {
        const auto before = winners_.find(key);
        const auto after = found.find(key);
        const std::optional<std::string> old = before != winners_.end() ? before->second.value : std::nullopt;
        const std::optional<std::string> now = after != found.end() ? after->second.value : std::nullopt;
        // Our own writes are known already: set() put them here.
        if (old != now) change.keys.push_back(key);
    }
    winners_ = std::move(found);
    if (!change.keys.empty()) tellLocked(change);
}

DirectoryKeyValueStore::Winners DirectoryKeyValueStore::scanLocked() {
    Winners winners;
    const int keysFolder = ::open(keysPath_.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (keysFolder < 0) {
        if (errno != ENOENT) reportLocked("kv", "it is not a folder of this user");
        return winners;
    }
    if (options_.watcher) {
        options_.watcher->watch(folder_.root());
        options_.watcher->watch(keysPath_);
    }
    ScanBudget budget = budgetLocked();
    // The keys read in full; the others keep what the last scan found once something was left unread.
    std::set<std::string> settled;
    // The keys this scan came to, with the round of the folder it was in.
    std::map<std::string, std::uint64_t> reached;
    const auto read = [&](const std::string& key, std::uint64_t round) {
        budget.keyCut = false;
        if (auto winner = scanKeyLocked(keysFolder, key, budget)) {
            winner->round = round;
            winners.emplace(key, std::move(*winner));
        }
        if (!budget.keyCut) settled.insert(key);
        reached.emplace(key, round);
        if (options_.watcher) options_.watcher->watch(keysPath_ / key);
    };
    for (const auto& key : knownKeys_) {
        if (budget.stopped) break;
        read(key, round_);
    }
    const FolderListing listing = folderEntriesFrom(keysFolder, resumeAt_, options_.limits.files);
    if (listing.entries.size() == options_.limits.files) budget.cutKey("it holds more keys than one scan lists");
    // The listed keys that had their turn; the next scan goes on after them. The keys after one
    // left for the scan's bytes are still read where their files fit, and read again next time.
    std::size_t done = 0;
    bool behind = false;
    for (std::size_t index = 0; index < listing.entries.size() && !budget.stopped; ++index) {
        const std::string& key = listing.entries[index].name;
        const std::uint64_t round = listing.end && index >= *listing.end ? round_ + 1 : round_;
        if (!DirectoryKeyValueFile::isSafeName(key)) reportLocked("kv/" + shownFileName(key), "its name is no key");
        else if (!knownKeys_.contains(key)) read(key, round);
        behind = behind || budget.stopped || budget.outOfBytes;
        if (!behind) done = index + 1;
    }
    ::close(keysFolder);
    // A key that alone is more than a scan reads keeps what it had, and the cut still moves on.
    if (done == 0 && !listing.entries.empty()) done = 1;
    if (done > 0) {
        const bool wentRound = listing.end && done >= *listing.end;
        if (wentRound) ++round_;
        resumeAt_ = wentRound && done == *listing.end ? 0 : listing.entries[done - 1].next;
    }
    if (budget.cut != nullptr) {
        reportCutLocked(budget.cut);
        std::vector<std::pair<std::string, Winner>> kept;
        for (const auto& [key, last] : winners_) {
            if (settled.contains(key)) continue;
            const auto turn = reached.find(key);
            // Not come to in a whole round of the folder since it was last: gone from it.
            if (turn == reached.end() && !knownKeys_.contains(key) && last.round + 1 < round_) continue;
            kept.emplace_back(key, last);
            if (turn != reached.end()) kept.back().second.round = turn->second;
        }
        // Of the keys this computer does not know, what other devices wrote is held up to its
        // limit, the newest read first: the scans going round a flood bring no more of it here.
        std::size_t held = 0;
        for (const auto& [key, winner] : winners) {
            if (!knownKeys_.contains(key)) held += othersBytesLocked(winner);
        }
        std::stable_sort(kept.begin(), kept.end(), [](const auto& a, const auto& b) { return a.second.round > b.second.round; });
        for (auto& [key, winner] : kept) {
            if (!knownKeys_.contains(key)) {
                const std::size_t bytes = othersBytesLocked(winner);
                if (held + bytes > options_.limits.heldBytes) continue;
                held += bytes;
            }
            winners.insert_or_assign(key, std::move(winner));
        }
    }
    return winners;
}

std::size_t DirectoryKeyValueStore::othersBytesLocked(const Winner& winner) const {
    std::size_t bytes = 0;
    for (const auto& file : winner.files) {
        if (file.device != options_.device && file.data) bytes += file.data->size();
    }
    return bytes;
}

DirectoryKeyValueStore::ScanBudget DirectoryKeyValueStore::budgetLocked() const {
    const auto ahead = std::chrono::duration_cast<std::chrono::milliseconds>(kMostStampAhead).count();
    return ScanBudget(options_.limits, options_.device, millisecondsSince1970(options_.now()) + ahead);
}

std::optional<DirectoryKeyValueStore::Winner> DirectoryKeyValueStore::scanKeyLocked(int keysFolder,
                                                                                  const std::string& key) {
    ScanBudget budget = budgetLocked();
    return scanKeyLocked(keysFolder, key, budget);
}

std::optional<DirectoryKeyValueStore::Winner> DirectoryKeyValueStore::scanKeyLocked(int keysFolder,
                                                                                  const std::string& key,
                                                                                  ScanBudget& budget) {
    const std::string where = "kv/" + key;
    const int folder = ::openat(keysFolder, key.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder < 0) {
        if (errno == ELOOP || errno == ENOTDIR) reportLocked(where, "it is a link or not a folder");
        return std::nullopt;
    }
    struct stat status {};
    if (::fstat(folder, &status) != 0 || status.st_uid != ::geteuid()) {
        reportLocked(where, "it belongs to another user");
        ::close(folder);
        return std::nullopt;
    }
    std::vector<std::string> names = folderEntries(folder, options_.limits.files);
    if (names.size() == options_.limits.files) budget.cutKey("a key of it holds more files than one scan lists");
    // This device's file first, so that what other devices put here cannot use up its reading.
    const std::string ownName = options_.device + std::string(kFileSuffix);
    std::stable_partition(names.begin(), names.end(), [&ownName](const std::string& name) { return name == ownName; });
    std::optional<SyncEntry> newest;
    std::vector<CloudDeviceValue> files;
    for (const auto& name : names) {
        // Temporary files of a replacement in progress, and whatever else a sync program leaves.
        if (!name.ends_with(kFileSuffix)) continue;
        const std::string file = where + "/" + name;
        const std::string device = name.substr(0, name.size() - kFileSuffix.size());
        if (!DirectoryKeyValueFile::isSafeName(device)) {
            reportLocked(where + "/" + shownFileName(name), "its name is no device id");
            continue;
        }
        if (!budget.mayOpen(device)) {
            if (budget.stopped) break;
            continue;
        }
        const std::size_t allowance = budget.allowance(device);
        const SharedFileRead read = readSharedFileAt(folder, name, allowance);
        if (read.problem != nullptr && read.size > allowance && read.size <= DirectoryKeyValueFile::kMaxBytes) {
            budget.charge(device, 0);
            if (read.size > budget.deviceLeft(device)) {
                budget.cutKey("one device's files are more than a scan reads of one");
            } else {
                budget.cutKey("its files are more than one scan reads");
                budget.outOfBytes = true;
            }
            continue;
        }
        budget.charge(device, read.bytes ? read.bytes->size() : 0);
        if (read.problem != nullptr) {
            reportLocked(file, read.problem, read.signature);
            continue;
        }
        if (!read.bytes) continue;
        auto decoded = DirectoryKeyValueFile::decoded(*read.bytes);
        if (!decoded) {
            reportLocked(file, "it is not a settings sync file", read.signature);
            continue;
        }
        if (decoded->device != device) {
            reportLocked(file, "it names another device than its file name", read.signature);
            continue;
        }
        if (decoded->stamp > budget.latestStamp) {
            reportLocked(file, "its stamp is more than a day ahead of this computer's clock", read.signature);
            continue;
        }
        const SyncEntry candidate{.stamp = decoded->stamp, .device = decoded->device, .value = decoded->value};
        if (!newest || directoryFileIsNewer(candidate, *newest)) newest = candidate;
        files.push_back(CloudDeviceValue{.device = decoded->device, .writtenAt = decoded->stamp, .data = std::move(decoded->value)});
    }
    ::close(folder);
    if (!newest) return std::nullopt;
    return Winner{.stamp = newest->stamp,
                  .device = std::move(newest->device),
                  .value = std::move(newest->value),
                  .files = std::move(files)};
}

void DirectoryKeyValueStore::reportLocked(const std::string& file, const char* reason, const std::string& state) {
    // Once per file and state of it, not at every rescan; one entry per file, however often it changes.
    std::string seen = state + "\n" + reason;
    auto& last = reported_[file];
    if (last == seen) return;
    last = std::move(seen);
    detail::settingsSyncLogger().error("Settings sync skipped %{public}s: %{public}s.", file, reason);
}

void DirectoryKeyValueStore::reportCutLocked(const char* reason) {
    // Once per reason: a flooded folder would otherwise say it at every rescan.
    if (!reported_.emplace(std::string("\n") + reason, reason).second) return;
    detail::settingsSyncLogger().error(
        "Settings sync read only part of the sync folder, as %{public}s; the rest reads as last read.", reason);
}

void DirectoryKeyValueStore::tellLocked(const CloudKeyValueChange& change) {
    std::erase_if(listeners_, [&](const auto& listener) { return !listener.yield(change); });
}

}  // namespace velmo
