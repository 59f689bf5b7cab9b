#pragma once
#include <asio/any_io_executor.hpp>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/settingssync/cloud_key_value_store.hpp"
#include "platform/async/clock.hpp"
#include "platform/async/task.hpp"
#include "platform/files/sync_folder.hpp"

namespace velmo {

class FolderWatcher;
class UserDefaults;

// The cloud key-value store over the sync folder the user chose: under
// <folder>/velmo-cloud/v1/kv/, each key is a folder in which each device writes only its own file
// (DirectoryKeyValueFile), replaced whole through a rename, mode 0600. A key reads as the newest
// of its files by (stamp, device); a removal is a file without a value. What other devices wrote
// arrives by rescans, after each notice of the folder watcher and at a fixed interval, and is
// announced as a server change; a changed "cloud-id" as an account change. Links are never
// followed, and a file that does not read (not JSON, over 1 MB, a link, another device's name
// inside, a stamp more than a day ahead of this computer's clock) is left out with an error naming
// it. A scan reads within ScanLimits, so that another device's files can neither flood this one
// nor fill its quota, which counts this device's own values alone. Any thread may call it.
class DirectoryKeyValueStore final : public CloudKeyValueStore,
                                     public std::enable_shared_from_this<DirectoryKeyValueStore> {
public:
    // The most a store holds across its keys (their names and values), and the most keys. A write
    // past either is not made and is told as a quota violation.
    static constexpr std::size_t kMaxTotalBytes = 1024 * 1024;
    static constexpr std::size_t kMaxKeys = 1024;
    static constexpr std::chrono::seconds kRescanInterval{30};
    // A file stamped further ahead than this would outrank every write of this computer for good.
    static constexpr std::chrono::hours kMostStampAhead{24};

    // The most one scan reads. This device's own files count only against `deviceBytes` and the
    // key count: no other device can crowd them out. What a scan leaves unread reads as the last
    // scan found it. The known keys are read first, then the other keys in the folder's own order,
    // each scan going on from where the last one stopped and past at least one key: every key of a
    // folder of n is read within about n / `files` scans, more where their files outweigh `bytes`.
    struct ScanLimits {
        std::size_t files = 4096;
        std::size_t bytes = 8 * 1024 * 1024;
        // Of any one device's files: one within its quota writes well under it.
        std::size_t deviceBytes = 3 * 1024 * 1024;
        std::chrono::milliseconds time{1000};
        // Of other devices' files of keys this computer does not know, the most held across scans.
        std::size_t heldBytes = 32 * 1024 * 1024;
    };

    struct Options {
        std::filesystem::path folder;
        // This device's id: it names its files, so it must be one safe file name.
        std::string device;
        Clock now;
        Sleep sleep;
        std::shared_ptr<FolderWatcher> watcher;
        // Where the rescans run: file work, so the blocking pool's.
        asio::any_io_executor executor;
        std::chrono::nanoseconds rescanInterval = kRescanInterval;
        ScanLimits limits = {};
        // The keys this computer's settings ask for: every scan reads them first, by name, so that
        // however many folders another device puts beside them, none is cut off.
        std::vector<std::string> knownKeys = {};
    };

    // The folder the user named under "settings.syncFolder" in the defaults; none (sync off) when
    // the key is absent or holds no text.
    [[nodiscard]] static std::optional<std::filesystem::path> chosenFolder(const UserDefaults& defaults);

    // The store over the folder after its first scan, or none when the folder or the device id is
    // refused (sync stays off), which is logged in one line.
    [[nodiscard]] static std::shared_ptr<DirectoryKeyValueStore> open(Options options);
    ~DirectoryKeyValueStore() override;

    [[nodiscard]] std::optional<std::string> data(const std::string& key) const override;
    // Writes this device's file of the key, stamped after every file of the key already there, so
    // the write is the key's newest. A key that is no safe file name is not written (logged).
    void set(std::optional<std::string> data, const std::string& key) override;
    [[nodiscard]] std::vector<std::string> keys() const override;
    // Each device's readable file of the key as of the last scan or own write.
    [[nodiscard]] std::vector<CloudDeviceValue> deviceValues(const std::string& key) const override;
    // Rescans now; true once done.
    bool synchronize() override;
    // The first stream made hears the keys of the first scan as an initial sync.
    [[nodiscard]] AsyncStream<CloudKeyValueChange> changes() override;

    // Reads the folder again and tells the listeners what changed.
    void rescan();

private:
    struct Winner {
        std::int64_t stamp = 0;
        std::string device;
        std::optional<std::string> value;
        // Every device's readable file of the key, the winner's among them.
        std::vector<CloudDeviceValue> files;
        // The round of the folder in which a scan last came to the key.
        std::uint64_t round = 0;
    };
    using Winners = std::map<std::string, Winner>;
    struct ScanBudget;

    DirectoryKeyValueStore(Options options, SyncFolder folder);

    [[nodiscard]] std::optional<std::string> cloudIDLocked();
    [[nodiscard]] Winners scanLocked();
    [[nodiscard]] ScanBudget budgetLocked() const;
    [[nodiscard]] std::optional<Winner> scanKeyLocked(int keysFolder, const std::string& key, ScanBudget& budget);
    [[nodiscard]] std::optional<Winner> scanKeyLocked(int keysFolder, const std::string& key);
    [[nodiscard]] std::size_t othersBytesLocked(const Winner& winner) const;
    void reportLocked(const std::string& file, const char* reason, const std::string& state = {});
    void reportCutLocked(const char* reason);
    void tellLocked(const CloudKeyValueChange& change);
    [[nodiscard]] bool fitsQuotaLocked(const std::string& key, const std::optional<std::string>& data,
                                       std::size_t fileBytes) const;
    void startWatching();

    Options options_;
    SyncFolder folder_;
    std::filesystem::path keysPath_;
    ReplacedFiles ownFiles_;
    mutable std::mutex mutex_;
    Winners winners_;
    std::optional<std::string> cloudID_;
    std::vector<std::string> initialKeys_;
    // The keys asked for and those this device wrote, read first at every scan.
    std::set<std::string> knownKeys_;
    // Where in the folder the next scan goes on, and how often scans have gone round it.
    long resumeAt_ = 0;
    std::uint64_t round_ = 0;
    bool initialTold_ = false;
    // Each unreadable file and what was last said of it.
    std::map<std::string, std::string> reported_;
    std::vector<AsyncStream<CloudKeyValueChange>::Continuation> listeners_;
    std::vector<Task> tasks_;
};

}  // namespace velmo
