#pragma once
#include <filesystem>
#include <optional>
#include <string>

#include "platform/files/private_file.hpp"

namespace velmo {

// The folder the user chose to sync through (a folder another program keeps in step across their
// computers). The settings and to-do stores keep their files under <chosen>/velmo-cloud/v1/,
// beside "cloud-id", the identity of the cloud the folder holds: when it changes, the folder
// holds another cloud, as when the user signs in to another account.
class SyncFolder {
public:
    // Refuses, with std::filesystem::filesystem_error, a chosen folder that is not an absolute
    // path of a real folder of this user (a link, another user's folder, a file), and makes
    // "velmo-cloud" and "v1" mode 0700 through makePrivateDirectory, narrowing the user's own.
    explicit SyncFolder(const std::filesystem::path& chosen);

    // <chosen>/velmo-cloud/v1
    [[nodiscard]] const std::filesystem::path& root() const noexcept { return root_; }

    // The cloud's id: none when the file is absent, a link, not a regular file of this user or
    // not one short line of letters, digits and "-".
    [[nodiscard]] std::optional<std::string> cloudID() const;
    // The cloud's id, made (a fresh random UUID) when there is none yet. Where two computers make
    // one at once, the first to link its file in place wins and the other reads it.
    [[nodiscard]] std::optional<std::string> establishCloudID() const;

private:
    std::filesystem::path root_;
    // The cloud id a killed run was making; the sync tool would copy it to every computer.
    ReplacedFiles cloudIDFiles_;
};

}  // namespace velmo
