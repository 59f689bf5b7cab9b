#include "platform/files/diagnostics_file.hpp"

#include <cstdlib>
#include <string>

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
    std::string bytes(text);
    bytes.push_back('\n');
    return writeDiagnosticsBytes(bytes, name, folder);
}

bool writeDiagnosticsBytes(std::string_view bytes, std::string_view name, const std::filesystem::path& folder) {
    if (!diagnosticsPlainName(name)) {
        diagnosticsLog().error("Diagnostics file not written: %{public}s is not a plain file name", name);
        return false;
    }
    try {
        // The folders above the private one are ordinary folders of the user's (the cache folder).
        if (folder.has_parent_path()) std::filesystem::create_directories(folder.parent_path());
        // The user's own folder that an earlier version or the user left open to others is theirs:
        // narrowed, not refused.
        makePrivateDirectory(folder, true);
        ReplacedFiles::ofFile(folder / std::string(name)).replace(std::string(name), bytes);
        return true;
    } catch (const std::filesystem::filesystem_error& error) {
        diagnosticsLog().error("Diagnostics file %{public}s not written: %{public}s", name, error.what());
        return false;
    }
}

void clearDiagnosticsFolder(const std::filesystem::path& folder) {
    // The folder is ours alone and holds no other program's files: every plain name is ours.
    const ReplacedFiles cleared(folder, diagnosticsPlainName);
}

bool writeDiagnosticsFile(std::string_view text, std::string_view name) {
    const auto folder = diagnosticsFolder();
    if (!folder) {
        diagnosticsLog().error("Diagnostics file %{public}s not written: no folder for it", name);
        return false;
    }
    return writeDiagnosticsFile(text, name, *folder);
}

bool writeDiagnosticsFile(std::string_view text, std::string_view name, const std::optional<std::filesystem::path>& folder) {
    return folder ? writeDiagnosticsFile(text, name, *folder) : writeDiagnosticsFile(text, name);
}

}  // namespace velmo
