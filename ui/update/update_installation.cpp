/*
 * Finds out whether the running program can be updated in place, unpacks an update beside the
 * older versions and starts the new program in this process. Each version has its own folder in
 * the library, and the "current" link selects one. installUpdate moves that link last, so a
 * failure before then leaves it pointing where it did. The path it returns runs through the link
 * and has the form relaunchAs takes.
 */
#include "ui/update/update_installation.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>
#include <vector>

#include "platform/files/file_bytes.hpp"
#include "platform/files/archive_extraction.hpp"
#include "platform/process/descriptor_inheritance.hpp"
#include "ui/update/app_updater.hpp"
#include "ui/update/update_error.hpp"
#include "ui/update/update_feed.hpp"
#include "ui/update/updates_log.hpp"

namespace velmo {
namespace {

[[noreturn]] void failed(const std::string& text) { throw UpdateError(UpdateError::Code::installFailed, text); }

// Compares path text alone, so both paths must be resolved first. The folder itself gives "." and
// does not count as inside; a sibling gives a path starting with "..".
bool isInside(const std::filesystem::path& path, const std::filesystem::path& folder) {
    const auto relative = path.lexically_relative(folder);
    return !relative.empty() && *relative.begin() != ".." && relative != ".";
}

}  // namespace

UpdateInstallPlace UpdateInstallPlace::of(const std::filesystem::path& program, const std::filesystem::path& home) {
    std::error_code error;
    const auto library = std::filesystem::weakly_canonical(home / ".local" / "lib" / "velmo", error);
    // Resolving follows "current": started as velmo/current/bin/velmo with the link at 1.4.2, the
    // program becomes velmo/1.4.2/bin/velmo, still inside the library.
    const auto resolved = std::filesystem::weakly_canonical(program, error);
    // Packaging is asked about first, so it wins even for a program inside the library.
    if (AppUpdater::isPackaged(resolved)) return {Kind::packaged, {}};
    if (!library.empty() && isInside(resolved, library)) return {Kind::perUser, library};
    return {Kind::notInstalled, {}};
}

std::filesystem::path UpdateInstallPlace::programIn(const std::filesystem::path& versionFolder) {
    return versionFolder / "bin" / "velmo";
}

std::filesystem::path installUpdate(const std::filesystem::path& archive, const std::filesystem::path& library,
                                    std::string_view version) {
    // The feed's reader lets only dotted numbers through, which keeps the folder inside.
    if (!isDottedVersion(version)) failed("The update's version " + std::string(version) + " cannot name a folder.");
    std::error_code error;
    std::filesystem::create_directories(library, error);
    if (error) failed("The update could not make " + library.string() + ": " + error.message() + ".");
    const auto folder = library / std::string(version);
    // An earlier try at this version left its folder; "current" never points at a version newer
    // than the running one, so it is not in use.
    std::filesystem::remove_all(folder, error);
    try {
        extractArchiveSafely(archive, folder);
    } catch (const ArchiveError& refused) {
        failed(refused.what());
    }
    const auto program = UpdateInstallPlace::programIn(folder);
    struct stat status{};
    // lstat does not follow a link at bin/velmo itself, so an archive with a link there is
    // refused, as is a file its owner may not execute.
    if (::lstat(program.c_str(), &status) != 0 || !S_ISREG(status.st_mode) || (status.st_mode & S_IXUSR) == 0) {
        std::filesystem::remove_all(folder, error);
        failed("The update's archive holds no program at bin/velmo.");
    }
    // A relative link, so the library folder may move with the home folder.
    const auto link = library / "current";
    const auto fresh = library / (".current-" + std::to_string(::getpid()));
    // Clears a leftover of the same name, since create_symlink fails on an existing one. The next
    // call overwrites this call's error.
    std::filesystem::remove(fresh, error);
    std::filesystem::create_symlink(std::string(version), fresh, error);
    // Renaming replaces the old link in one step, so "current" is never absent in between. For
    // version 1.5 and process 4321, .current-4321 points at 1.5 and then takes the name "current".
    if (!error) std::filesystem::rename(fresh, link, error);
    if (error) {
        std::filesystem::remove(fresh, error);
        failed("The update could not point " + link.string() + " at " + std::string(version) + ".");
    }
    return UpdateInstallPlace::programIn(link);
}

void relaunchAs(const std::filesystem::path& program) {
    std::vector<std::string> arguments;
    if (const auto line = readFileBytes("/proc/self/cmdline")) {
        std::string current;
        for (const std::uint8_t byte : *line) {
            // Each argument ends in a zero byte, so it is stored on that byte, and empty arguments
            // keep their place.
            if (byte == 0) {
                arguments.push_back(std::move(current));
                current.clear();
            } else {
                current += static_cast<char>(byte);
            }
        }
    }
    // When the command line could not be read, one blank entry gives front() something to replace.
    if (arguments.empty()) arguments.emplace_back();
    arguments.front() = program.string();
    std::vector<char*> argv;
    // These pointers lead into the strings of `arguments`, which must not change from here until
    // execv.
    for (auto& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    // The new program gets standard input, output and error, and nothing else the window held.
    if (!markDescriptorsCloseOnExec(STDERR_FILENO + 1)) {
        updatesLog().error("Some descriptors stay open into the updated program");
    }
    ::execv(program.c_str(), argv.data());
    // execv returns only on failure, so the old program is still running here and control goes
    // back to the caller.
    updatesLog().error("The updated program did not start: %{public}s", std::generic_category().message(errno));
}

}  // namespace velmo
