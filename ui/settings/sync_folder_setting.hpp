#pragma once
#include <filesystem>
#include <memory>
#include <optional>

namespace velmo {

class UserDefaults;

// The folder settings sync writes to, as the Privacy section shows and changes it: the path kept
// in the defaults under "settings.syncFolder", which the session's sync follows once it is told
// of a change (AppSession::followSyncFolder). Main thread only.
class SyncFolderSetting {
public:
    explicit SyncFolderSetting(std::shared_ptr<UserDefaults> defaults);

    // None while sync is off.
    [[nodiscard]] std::optional<std::filesystem::path> folder() const;
    // Only an absolute folder whose path is UTF-8 is kept; false, and nothing changed, for any other.
    bool choose(const std::filesystem::path& folder);
    // Turns sync off: the folder and what it holds stay as they are.
    void stop();

private:
    std::shared_ptr<UserDefaults> defaults_;
};

}  // namespace velmo
