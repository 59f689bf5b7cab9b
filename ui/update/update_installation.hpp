#pragma once
// Where the running program lies decides what an update may do: a per-user install under
// ~/.local/lib/velmo is replaced at quit; one under /usr belongs to the package manager; one
// anywhere else (a build folder) checks and downloads but installs nothing.
#include <filesystem>
#include <string_view>

namespace velmo {

struct UpdateInstallPlace {
    enum class Kind { perUser, packaged, notInstalled };
    Kind kind = Kind::notInstalled;
    // ~/.local/lib/velmo: one folder per version beside the "current" link.
    std::filesystem::path library{};

    // The place of `program` (the running one is /proc/self/exe) for a user whose home is `home`.
    [[nodiscard]] static UpdateInstallPlace of(const std::filesystem::path& program, const std::filesystem::path& home);
    // The program inside a version's folder.
    [[nodiscard]] static std::filesystem::path programIn(const std::filesystem::path& versionFolder);
};

// Unpacks the verified archive into <library>/<version> beside the versions already there, then
// points <library>/current at it with one rename, so a crash leaves the old link or the new one.
// Returns the program to run through the new link. Throws UpdateError (installFailed) with the
// reason; nothing is installed then, and "current" is unchanged.
std::filesystem::path installUpdate(const std::filesystem::path& archive, const std::filesystem::path& library,
                                    std::string_view version);

// Replaces the process with `program`, given the run's own arguments (read from
// /proc/self/cmdline). Returns only when that fails, with a log line.
void relaunchAs(const std::filesystem::path& program);

}  // namespace velmo
