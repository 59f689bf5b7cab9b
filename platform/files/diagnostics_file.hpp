#pragma once
#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>

namespace velmo {

// Where the scripted-run harness and its timing instruments leave their text files: the user's
// private runtime folder "$XDG_RUNTIME_DIR/velmo", else "$XDG_CACHE_HOME/velmo/diagnostics"
// ("~/.cache" when that is unset or relative). Never the shared temporary folder, where another
// local user could take the fixed file names first. None when neither HOME nor an XDG folder is known.
using EnvironmentLookup = std::function<const char*(const char*)>;
[[nodiscard]] std::optional<std::filesystem::path> diagnosticsFolder(const EnvironmentLookup& environment);
[[nodiscard]] std::optional<std::filesystem::path> diagnosticsFolder();

// Writes the text and one line feed as the file `name` in the folder, whole or not at all,
// replacing an earlier file of that name (a link planted at the name is replaced, never followed).
// The folder is made for the user alone (0700); the user's own folder that is open to others is
// narrowed to 0700, while a folder of another user, a link or a name that is not one plain file
// name gets nothing written. Failures are logged in one line, without the text, and otherwise
// ignored: the harness never stops for a file it could not write. Returns whether it was written.
bool writeDiagnosticsFile(std::string_view text, std::string_view name, const std::filesystem::path& folder);
bool writeDiagnosticsFile(std::string_view text, std::string_view name);
// Into `folder` when given, else the private diagnostics folder (tests give a folder of their own).
bool writeDiagnosticsFile(std::string_view text, std::string_view name, const std::optional<std::filesystem::path>& folder);
// The same for a file of bytes, written exactly as given (no line feed is added).
bool writeDiagnosticsBytes(std::string_view bytes, std::string_view name, const std::filesystem::path& folder);
// Removes the half-written files a killed run left in the folder (the application's start does).
void clearDiagnosticsFolder(const std::filesystem::path& folder);

}  // namespace velmo
