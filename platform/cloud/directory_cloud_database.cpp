/*
 * Keeps a cloud in a shared folder as journals: each device adds numbered JSON files to its own
 * folder and only reads the others'. Saving a zone, fetching and modifying each take the mutex,
 * scan all journals anew, and work on the entries in memory. A record is never stored as such:
 * folding all entries for its name gives the winning save, or nothing when deletions cover every
 * save. A change token holds, for each device, the last sequence already fetched. Methods ending
 * in Locked need the mutex held by their caller.
 */
#include "platform/cloud/directory_cloud_database.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <utility>

#include "platform/files/folder_files.hpp"
#include "platform/files/private_file.hpp"
#include "platform/log/logger.hpp"

namespace velmo {
namespace {

const Logger& cloudLogger() {
    static const Logger logger("velmo", "cloud");
    return logger;
}

constexpr std::string_view kSuffix = ".json";

// The sequence a journal file's name gives: "<1 to 18 digits, no leading zero>.json".
std::optional<std::int64_t> sequenceOf(std::string_view name) {
    if (!name.ends_with(kSuffix)) return std::nullopt;
    const auto digits = name.substr(0, name.size() - kSuffix.size());
    // Eighteen digits always fit a signed 64-bit number. Refusing a leading zero gives each
    // sequence one name: "7.json" counts, "07.json" does not.
    if (digits.empty() || digits.size() > 18 || digits.front() == '0') return std::nullopt;
    std::int64_t seq = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), seq);
    // from_chars stops at the first character that is no digit, so the end check is what refuses
    // "12a.json".
    if (error != std::errc{} || end != digits.data() + digits.size()) return std::nullopt;
    return seq;
}

// A file not yet renamed into place: our own replacement's "<seq>.json.XXXXXX", or a sync tool's
// hidden ".…tmp" copy.
bool isTemporary(std::string_view name) {
    const auto suffix = name.rfind(".json.");
    // The 12 is ".json." plus six characters. In "7.json.Ab12Cd" the suffix starts at 1 and the
    // length is 13, and "7.json" gives a sequence, so the file is skipped without a report.
    if (suffix != std::string_view::npos && name.size() == suffix + 12 && sequenceOf(name.substr(0, suffix + 5))) return true;
    return name.starts_with(".") && name.find("tmp") != std::string_view::npos;
}

}  // namespace

// Returns null when the device id or the folder cannot be used. The id is checked first because it
// becomes a folder name below.
std::shared_ptr<DirectoryCloudDatabase> DirectoryCloudDatabase::open(Options options) {
    if (!CloudJournalEntry::isSafeName(options.device)) {
        cloudLogger().error("To-do sync is off: the device id is not a safe file name.");
        return nullptr;
    }
    try {
        SyncFolder folder(options.folder);
        makePrivateDirectory(folder.root() / "todos", true);
        makePrivateDirectory(folder.root() / "todos" / "devices", true);
        makePrivateDirectory(folder.root() / "todos" / "devices" / options.device, true);
        // A missing cloud id is logged, and opening goes on without it.
        if (!folder.establishCloudID()) cloudLogger().error("To-do sync could not read or make the sync folder's cloud id.");
        std::shared_ptr<DirectoryCloudDatabase> database(new DirectoryCloudDatabase(std::move(options), std::move(folder)));
        std::lock_guard lock(database->mutex_);
        // The first scan runs at once, so problems() has its answer before any fetch.
        database->scanLocked();
        return database;
    } catch (const std::filesystem::filesystem_error& error) {
        cloudLogger().error("To-do sync is off: %{private}s cannot be used: %{public}s.", error.path1().string(),
                            error.code().message());
        return nullptr;
    }
}

DirectoryCloudDatabase::DirectoryCloudDatabase(Options options, SyncFolder folder)
    : options_(std::move(options)),
      folder_(std::move(folder)),
      journals_(folder_.root() / "todos" / "devices"),
      // Entries a killed run of this computer was writing into its own journal.
      ownJournal_(journals_ / options_.device, [](std::string_view name) { return sequenceOf(name).has_value(); }) {}

std::optional<std::string> DirectoryCloudDatabase::identity() { return folder_.cloudID(); }

// The problem list is rebuilt by each scan, but the log speaks only when the reason or the
// signature differs from what was last said of this file. A broken file met at every rescan is
// thus logged once, and again when its signature changes.
void DirectoryCloudDatabase::reportLocked(const std::string& file, const std::string& reason, const std::string& signature) {
    problems_.push_back(file + ": " + reason);
    auto& said = reported_[file];
    const std::string now = reason + "|" + signature;
    if (said == now) return;
    said = now;
    cloudLogger().error("To-do sync skipped %{public}s: %{public}s.", file, reason);
}

void DirectoryCloudDatabase::scanLocked() {
    // Everything is read again, so pointers into the earlier entries end here.
    journalsRead_.clear();
    problems_.clear();
    // O_NOFOLLOW together with O_DIRECTORY refuses a link in place of the devices folder.
    const int devices = ::open(journals_.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (devices < 0) {
        reportLocked("todos/devices", "it is not a folder of this user", std::to_string(errno));
        return;
    }
    for (const auto& device : folderEntries(devices)) {
        if (isTemporary(device)) continue;
        if (!CloudJournalEntry::isSafeName(device)) {
            reportLocked("todos/devices/" + shownFileName(device), "its name is no device id", {});
            continue;
        }
        scanDeviceLocked(devices, device);
    }
    ::close(devices);
}

void DirectoryCloudDatabase::scanDeviceLocked(int devicesFolder, const std::string& device) {
    const std::string where = "todos/devices/" + shownFileName(device);
    // The name is looked up in the folder already open, so the whole path is not walked again.
    const int folder = ::openat(devicesFolder, device.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder < 0) {
        // A folder that went away after the listing is passed over in silence; only a link or
        // something that is no folder is reported.
        if (errno == ELOOP || errno == ENOTDIR) reportLocked(where, "it is a link or not a folder", {});
        return;
    }
    // Sorts by number, since a listing has no useful order and by name "10.json" would come before
    // "2.json". An empty value marks a file that is there but could not be read.
    std::map<std::int64_t, std::optional<CloudJournalEntry>> files;
    for (const auto& name : folderEntries(folder)) {
        if (isTemporary(name)) continue;
        const std::string file = where + "/" + shownFileName(name);
        const auto seq = sequenceOf(name);
        if (!seq) {
            reportLocked(file, "its name is no journal sequence", {});
            continue;
        }
        const SharedFileRead read = readSharedFileAt(folder, name, kMaxFileBytes);
        if (read.problem != nullptr) {
            reportLocked(file, read.problem, read.signature);
            files.emplace(*seq, std::nullopt);
            continue;
        }
        if (!read.bytes) continue;  // gone meanwhile
        std::string problem;
        auto entry = CloudJournalEntry::decoded(*read.bytes, &problem);
        if (!entry) reportLocked(file, problem, read.signature);
        files.emplace(*seq, std::move(entry));
    }
    ::close(folder);
    // Makes a list even for a device with nothing readable, so callers check for empty before they
    // use back().
    auto& entries = journalsRead_[device];
    std::int64_t expected = 1;
    for (auto& [seq, entry] : files) {
        // Stops at the first gap or unreadable file. With files 1, 2 and 4, only 1 and 2 count.
        // Taking 4 now would move a reader's token to 4, and file 3 would be passed over when it
        // arrives later.
        if (seq != expected || !entry) break;
        entries.push_back(Entry{.device = device, .seq = seq, .value = std::move(*entry)});
        ++expected;
    }
}

bool DirectoryCloudDatabase::hasZoneLocked(const std::string& zone) const {
    // A zone made by any device counts for all of them.
    for (const auto& [device, entries] : journalsRead_) {
        for (const auto& entry : entries) {
            if (entry.value.kind == CloudJournalEntry::Kind::zone && entry.value.zone == zone) return true;
        }
    }
    return false;
}

// Works out what a record is now from all devices' entries for its name. The pointers lead into
// journalsRead_, so nothing may be added to it during the fold.
DirectoryCloudDatabase::Folded DirectoryCloudDatabase::foldLocked(const std::string& name) const {
    std::vector<const Entry*> saves;
    std::vector<const Entry*> deletions;
    for (const auto& [device, entries] : journalsRead_) {
        for (const auto& entry : entries) {
            if (entry.value.kind == CloudJournalEntry::Kind::save && entry.value.record.name == name) saves.push_back(&entry);
            if (entry.value.kind == CloudJournalEntry::Kind::remove && entry.value.name == name) deletions.push_back(&entry);
        }
    }
    Folded folded;
    folded.entries = static_cast<std::int64_t>(saves.size() + deletions.size());
    const Entry* newest = nullptr;
    for (const Entry* save : saves) {
        // A deletion covers only the saves its writer had read. With seen {there: 3} it hides save
        // 3 of "there", but not save 4 nor any save of a device it does not list, so an edit made
        // without knowledge of the deletion survives it.
        const bool seenByDeletion = std::any_of(deletions.begin(), deletions.end(), [&](const Entry* deletion) {
            const auto position = deletion->value.seen.find(save->device);
            return position != deletion->value.seen.end() && position->second >= save->seq;
        });
        if (seenByDeletion) continue;
        const auto& candidate = save->value.record;
        // The order function decides first. Between saves it ranks equal, the greater device id
        // wins, then the greater sequence: "there" 2 beats "here" 5. Computers that hold the same
        // entries and use the same order thus agree on the winner.
        const bool wins = newest == nullptr || options_.order(candidate, newest->value.record) ||
                          (!options_.order(newest->value.record, candidate) &&
                           std::tie(save->device, save->seq) > std::tie(newest->device, newest->seq));
        if (wins) newest = save;
    }
    if (newest != nullptr) {
        folded.record = newest->value.record;
        // The tag counts all entries for the name, covered saves and deletions included: two saves
        // and one deletion give "3". Any new entry changes it, which is how modify notices a stale
        // copy.
        folded.record->tag = std::to_string(folded.entries);
    }
    return folded;
}

void DirectoryCloudDatabase::appendLocked(CloudJournalEntry entry) {
    auto& own = journalsRead_[options_.device];
    // A file of ours past the last one read (one we could not read back) is never overwritten.
    const auto folder = journals_ / options_.device;
    // With 1 and 2 read back and a file 3 that could not be, counting starts at 3, finds it taken
    // and writes 4. symlink_status makes even a dangling link count as taken.
    std::int64_t seq = own.empty() ? 1 : own.back().seq + 1;
    while (std::filesystem::exists(std::filesystem::symlink_status(folder / (std::to_string(seq) + ".json")))) ++seq;
    // The file is written before the entry joins the list, so a write that throws leaves the
    // memory as it was.
    ownJournal_.replace(std::to_string(seq) + ".json", entry.encoded());
    // Later folds in the same call see the entry without another scan.
    own.push_back(Entry{.device = options_.device, .seq = seq, .value = std::move(entry)});
}

void DirectoryCloudDatabase::saveZone(const std::string& zone) {
    std::lock_guard lock(mutex_);
    scanLocked();
    // Makes a repeated call harmless, which the engine relies on when it sends a zone again after
    // a failure.
    if (hasZoneLocked(zone)) return;
    appendLocked(CloudJournalEntry{.kind = CloudJournalEntry::Kind::zone, .zone = zone, .record = {}, .name = {}, .seen = {}});
}

CloudFetchResult DirectoryCloudDatabase::fetchChanges(const CloudChangeToken& token) {
    std::lock_guard lock(mutex_);
    scanLocked();
    CloudFetchResult result;
    // Starting from the caller's token keeps the position of a device whose journal is not found
    // in this scan.
    result.token = token;
    std::set<std::string> changed;
    std::vector<std::string> order;
    for (const auto& [device, entries] : journalsRead_) {
        // This device's own entries are not news to it, though they still take part in the fold
        // below.
        if (device == options_.device) continue;
        const auto known = token.find(device);
        // Sequences start at 1, so 0 brings a device's whole journal.
        const std::int64_t after = known == token.end() ? 0 : known->second;
        for (const auto& entry : entries) {
            if (entry.seq <= after) continue;
            const std::string& name = entry.value.kind == CloudJournalEntry::Kind::save ? entry.value.record.name : entry.value.name;
            // Several new entries for one record lead to one fold, placed where its name first
            // appeared. With token {there: 3} and entries 4 and 5 both for "x", "x" is folded once
            // and the token becomes 5.
            if (entry.value.kind != CloudJournalEntry::Kind::zone && changed.insert(name).second) order.push_back(name);
        }
        // Never back: a file read before and unreadable now holds nothing back that was folded.
        if (!entries.empty()) result.token[device] = std::max(after, entries.back().seq);
    }
    for (const auto& name : order) {
        // The fold looks at old and own entries too. A new save that loses still reports the
        // winner, and a new deletion that misses a later save comes out as a modification.
        auto folded = foldLocked(name);
        if (folded.record) result.modifications.push_back(std::move(*folded.record));
        else result.deletions.push_back(name);
    }
    return result;
}

CloudModifyResult DirectoryCloudDatabase::modify(const std::string& zone, const std::vector<CloudRecord>& saves,
                                                 const std::vector<std::string>& deletes) {
    std::lock_guard lock(mutex_);
    scanLocked();
    CloudModifyResult result;
    // Only saves need the zone; deletions are journalled without it.
    const bool hasZone = hasZoneLocked(zone);
    for (const auto& save : saves) {
        if (!hasZone) {
            result.failed.push_back(CloudSaveFailure{.name = save.name, .code = CloudErrorCode::zoneNotFound, .serverRecord = {}});
            continue;
        }
        // If the save was built on tag "2" and another device has since added an entry, the fold
        // says "3" and the caller gets the current record back as a conflict.
        const auto folded = foldLocked(save.name);
        // A deleted record may be made again, whatever copy the save was built on.
        if (folded.record && save.tag != folded.record->tag) {
            result.failed.push_back(
                CloudSaveFailure{.name = save.name, .code = CloudErrorCode::serverRecordChanged, .serverRecord = folded.record});
            continue;
        }
        CloudJournalEntry entry{.kind = CloudJournalEntry::Kind::save, .zone = zone, .record = save, .name = {}, .seen = {}};
        entry.record.zone = zone;
        // A tag is counted afresh by each reader, so none is stored in the journal.
        entry.record.tag.clear();
        appendLocked(std::move(entry));
        // The entry is already in the journal here and stays there even if the save is then
        // reported as failed.
        auto stored = foldLocked(save.name);
        // Another computer's newer version may still be the fold's: the caller learns it as a conflict.
        if (stored.record && stored.record->fields == save.fields && stored.record->type == save.type) {
            result.saved.push_back(std::move(*stored.record));
        } else {
            result.failed.push_back(
                CloudSaveFailure{.name = save.name, .code = CloudErrorCode::serverRecordChanged, .serverRecord = stored.record});
        }
    }
    for (const auto& name : deletes) {
        // Built anew for each name, because each append moves this device's own last sequence. The
        // deletion then covers all that was read up to now, and nothing later.
        CloudChangeToken seen;
        for (const auto& [device, entries] : journalsRead_) {
            if (!entries.empty()) seen[device] = entries.back().seq;
        }
        appendLocked(CloudJournalEntry{.kind = CloudJournalEntry::Kind::remove, .zone = zone, .record = {}, .name = name, .seen = std::move(seen)});
        // A deletion is not checked against a tag, and one for an unknown name is journalled and
        // reported as deleted too.
        result.deleted.push_back(name);
    }
    return result;
}

std::vector<std::string> DirectoryCloudDatabase::problems() const {
    std::lock_guard lock(mutex_);
    // Holds what the latest scan found; asking does not start a new one.
    return problems_;
}

}  // namespace velmo
