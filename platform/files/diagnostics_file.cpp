#include "platform/files/diagnostics_file.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <system_error>

#include "platform/files/private_file.hpp"
#include "platform/log/logger.hpp"

namespace velmo {
namespace {

const Logger& diagnosticsLog() {
    static const Logger logger("velmo", "Diagnostics");
    return logger;
}

std::optional<std::filesystem::path> diagnosticsAbsolute(const EnvironmentLookup& environment, const char* name) {
    const char* value = environment(name);
    if (value == nullptr || *value == '\0') return std::nullopt;
    std::filesystem::path path(value);
    // The XDG base directory rules: a relative path is invalid and ignored.
    if (!path.is_absolute()) return std::nullopt;
    return path;
}

bool diagnosticsPlainName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
           name.find('\0') == std::string_view::npos;
}

// Makes the folder the user's alone. Unlike makePrivateDirectory, the user's own folder that an
// earlier version or the user left open to others is narrowed rather than refused: it is theirs.
void diagnosticsPrepareFolder(const std::filesystem::path& folder) {
    if (::mkdir(folder.c_str(), S_IRWXU) == 0) {
        if (::chmod(folder.c_str(), S_IRWXU) != 0)
            throw std::filesystem::filesystem_error("cannot restrict the folder", folder,
                                                    std::error_code(errno, std::system_category()));
        return;
    }
    if (errno != EEXIST)
        throw std::filesystem::filesystem_error("cannot make the folder", folder,
                                                std::error_code(errno, std::system_category()));
    struct stat status {};
    if (::lstat(folder.c_str(), &status) != 0)
        throw std::filesystem::filesystem_error("cannot read the folder", folder,
                                                std::error_code(errno, std::system_category()));
    if (S_ISLNK(status.st_mode) || !S_ISDIR(status.st_mode) || status.st_uid != ::geteuid())
        throw std::filesystem::filesystem_error("the folder is not the user's own", folder,
                                                std::make_error_code(std::errc::permission_denied));
    if ((status.st_mode & (S_IRWXG | S_IRWXO)) != 0 && ::chmod(folder.c_str(), S_IRWXU) != 0)
        throw std::filesystem::filesystem_error("cannot restrict the folder", folder,
                                                std::error_code(errno, std::system_category()));
}

}  // namespace

std::optional<std::filesystem::path> diagnosticsFolder(const EnvironmentLookup& environment) {
    if (auto runtime = diagnosticsAbsolute(environment, "XDG_RUNTIME_DIR")) return *runtime / "velmo";
    if (auto cache = diagnosticsAbsolute(environment, "XDG_CACHE_HOME")) return *cache / "velmo" / "diagnostics";
    if (auto home = diagnosticsAbsolute(environment, "HOME")) return *home / ".cache" / "velmo" / "diagnostics";
    return std::nullopt;
}

std::optional<std::filesystem::path> diagnosticsFolder() {
    return diagnosticsFolder([](const char* name) -> const char* { return std::getenv(name); });
}

bool writeDiagnosticsFile(std::string_view text, std::string_view name, const std::filesystem::path& folder) {
    if (!diagnosticsPlainName(name)) {
        diagnosticsLog().error("Diagnostics file not written: %{public}s is not a plain file name", name);
        return false;
    }
    try {
        // The folders above the private one are ordinary folders of the user's (the cache folder).
        if (folder.has_parent_path()) std::filesystem::create_directories(folder.parent_path());
        diagnosticsPrepareFolder(folder);
        std::string bytes(text);
        bytes.push_back('\n');
        replacePrivateFile(folder / std::string(name), bytes);
        return true;
    } catch (const std::filesystem::filesystem_error& error) {
        diagnosticsLog().error("Diagnostics file %{public}s not written: %{public}s", name, error.what());
        return false;
    }
}

bool writeDiagnosticsFile(std::string_view text, std::string_view name) {
    const auto folder = diagnosticsFolder();
    if (!folder) {
        diagnosticsLog().error("Diagnostics file %{public}s not written: no folder for it", name);
        return false;
    }
    return writeDiagnosticsFile(text, name, *folder);
}

}  // namespace velmo
