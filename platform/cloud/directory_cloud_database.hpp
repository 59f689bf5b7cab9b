#pragma once
// The cloud database over the sync folder the user chose, in <folder>/velmo-cloud/v1/todos/: each
// computer appends only to its own journal, devices/<device>/<seq>.json (one entry a file, 0600,
// renamed into place; sequences from 1), and reads everyone's. A record is the fold of every entry
// that names it: the newest save by the injected order among those no deletion had seen, its tag
// the count of those entries. A journal is read up to its first missing or unreadable file, so a
// file a sync tool has not brought whole yet holds back only what follows it. Links are never
// followed; a file over 1 MB, nested past 16 levels, of wrong types, with a number that is not
// finite or a name that is unsafe is refused alone, with one log line naming it and why.
// Any thread may call it; calls are serialised.
#include <filesystem>
#include <memory>
#include <mutex>
#include <set>

#include "platform/cloud/cloud_database.hpp"
#include "platform/cloud/cloud_journal_entry.hpp"
#include "platform/files/sync_folder.hpp"

namespace velmo {

class DirectoryCloudDatabase final : public CloudDatabase {
public:
    static constexpr std::size_t kMaxFileBytes = 1024 * 1024;

    struct Options {
        // The folder the user chose to sync through.
        std::filesystem::path folder;
        // This computer's id: it names its journal, so it must be a safe file name.
        std::string device;
        CloudRecordOrder order;
    };

    // The database, or none when the folder or the device id is refused (logged in one line).
    [[nodiscard]] static std::shared_ptr<DirectoryCloudDatabase> open(Options options);

    // <folder>/velmo-cloud/v1/todos/devices, whose journals a watcher should follow.
    [[nodiscard]] const std::filesystem::path& journals() const noexcept { return journals_; }

    [[nodiscard]] std::optional<std::string> identity() override;
    void saveZone(const std::string& zone) override;
    [[nodiscard]] CloudFetchResult fetchChanges(const CloudChangeToken& token) override;
    [[nodiscard]] CloudModifyResult modify(const std::string& zone, const std::vector<CloudRecord>& saves,
                                           const std::vector<std::string>& deletes) override;
    [[nodiscard]] std::vector<std::string> problems() const override;

private:
    struct Entry {
        std::string device;
        std::int64_t seq = 0;
        CloudJournalEntry value;
    };
    struct Folded {
        std::optional<CloudRecord> record;  // none when deleted
        std::int64_t entries = 0;
    };

    DirectoryCloudDatabase(Options options, SyncFolder folder);

    void scanLocked();
    void scanDeviceLocked(int devicesFolder, const std::string& device);
    void reportLocked(const std::string& file, const std::string& reason, const std::string& signature);
    [[nodiscard]] Folded foldLocked(const std::string& name) const;
    [[nodiscard]] bool hasZoneLocked(const std::string& zone) const;
    void appendLocked(CloudJournalEntry entry);

    Options options_;
    SyncFolder folder_;
    std::filesystem::path journals_;
    ReplacedFiles ownJournal_;
    mutable std::mutex mutex_;
    // Each computer's readable entries up to its first gap, in sequence order.
    std::map<std::string, std::vector<Entry>> journalsRead_;
    std::vector<std::string> problems_;
    // Each refused file and what was last said of it, so a file is reported once until it changes.
    std::map<std::string, std::string> reported_;
};

}  // namespace velmo
