#pragma once
#include <filesystem>

#include "platform/async/async_stream.hpp"

namespace velmo {

// Tells when something in a watched folder may have changed: a file or folder made, written,
// moved or removed. It says only where to look again, never what changed, so a reader rescans.
class FolderWatcher {
public:
    virtual ~FolderWatcher() = default;

    // Adds the folder (not the folders below it) to those watched; false when it cannot be
    // watched (gone, not a folder, a link, out of watches), which the caller's rescans cover.
    virtual bool watch(const std::filesystem::path& folder) = 0;
    // Forgets every watched folder.
    virtual void unwatchAll() = 0;
    // The watched folder something happened in; at most one waits, the newest. One stream at a
    // time: a new call ends the previous one.
    [[nodiscard]] virtual AsyncStream<std::filesystem::path> changes() = 0;
};

}  // namespace velmo
