#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace velmo {

class AppSession;

// A "compose" step's key and value: the text before the first "=" and, with every "_" read as a
// space, the text after it ("subject=Lunch_on_Friday").
struct ComposeStepKey {
    std::string key;
    std::string value;

    bool operator==(const ComposeStepKey&) const = default;
};
// None when the argument holds no key ("=").
[[nodiscard]] std::optional<ComposeStepKey> composeStepKey(std::string_view argument);

// The "compose" step of a scripted run: drives the session's composer as the user's choices would,
// without keys ("new", "reply", "subject=...", "to=...", "attach=NAME,KIB", "later=...", "send",
// "undo" ...). Files that "attach" makes go into "velmo-debug-attachments" inside
// `privateFolder` (the private diagnostics folder in the application). What the composer runs as
// tasks (opening, sending, attaching) ends after the step returns. A step that cannot be carried
// out does nothing. Returns the key and value when the composer's keys do not hold the key, for
// the writing-help and dictation keys. Main thread only; nothing is reported.
[[nodiscard]] std::optional<ComposeStepKey> composeStep(std::string_view argument, AppSession& session,
                                                        const std::optional<std::filesystem::path>& privateFolder);

// The largest file "attach" makes, in KiB: 25 MiB, as large as a mail can carry.
inline constexpr std::int64_t kLargestDebugAttachmentKiB = 25'600;

// Writes `sizeKiB` KiB of zero bytes as `name` in "velmo-debug-attachments" inside
// `privateFolder`, a folder only this user may enter (0700). `name` must be one plain file name
// and the size within 0 to kLargestDebugAttachmentKiB. An entry already at the name is replaced
// only when it is a plain file of this user's, never written through: the new file takes its
// place in one step. None, with one log line, when anything of that does not hold or a write
// fails.
[[nodiscard]] std::optional<std::filesystem::path> writeDebugAttachment(const std::filesystem::path& privateFolder,
                                                                        std::string_view name, std::int64_t sizeKiB);

}  // namespace velmo
