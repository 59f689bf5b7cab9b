#pragma once
#include <map>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/files/folder_watcher.hpp"

namespace velmo {

// The kernel's inotify, read on a thread of its own that waits in poll(). Links are never
// followed, and a removed folder's watch goes with it.
class InotifyFolderWatcher final : public FolderWatcher {
public:
    // Throws std::system_error when the kernel gives no inotify instance.
    InotifyFolderWatcher();
    ~InotifyFolderWatcher() override;
    InotifyFolderWatcher(const InotifyFolderWatcher&) = delete;
    InotifyFolderWatcher& operator=(const InotifyFolderWatcher&) = delete;

    bool watch(const std::filesystem::path& folder) override;
    void unwatchAll() override;
    [[nodiscard]] AsyncStream<std::filesystem::path> changes() override;

private:
    void readEvents();

    int inotify_ = -1;
    int stop_ = -1;
    std::mutex mutex_;
    std::map<int, std::filesystem::path> folders_;
    std::optional<AsyncStream<std::filesystem::path>::Continuation> listener_;
    std::thread reader_;
};

}  // namespace velmo
