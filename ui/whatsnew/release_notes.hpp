#pragma once
// The release notes the program carries, one small Markdown file per version ("1.4.md"), and the
// choice of the lines to show after an update. Pure values; nothing here reports an error: what
// cannot be read adds nothing.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ui/whatsnew/app_version.hpp"

namespace velmo {

// One list item of a notes file: the text as shown and the key it is about, if any ("Archive from
// the list `E`" is the text "Archive from the list" with the key "E").
struct ReleaseNote {
    std::string text;
    std::optional<std::string> key{};

    [[nodiscard]] static ReleaseNote fromLine(std::string_view line);
    bool operator==(const ReleaseNote&) const = default;
};

// One version's notes: its new items and, under a "## Fixes" heading, its fixes (which travel
// with the notes but no view shows).
struct ReleaseNotes {
    AppVersion version;
    std::vector<ReleaseNote> added{};
    std::vector<std::string> fixes{};

    [[nodiscard]] static ReleaseNotes parse(AppVersion version, std::string_view markdown);
    bool operator==(const ReleaseNotes&) const = default;
};

namespace WhatsNew {

// At most this many lines are shown.
inline constexpr std::size_t kLineLimit = 5;

// One file of a notes folder: its name ("1.4.md") and its bytes.
using NotesFile = std::pair<std::string, std::string_view>;

// The notes of the files in the given order: only "<version>.md" files whose name parses and whose
// text is UTF-8. Two files of one version both stay.
[[nodiscard]] std::vector<ReleaseNotes> load(const std::vector<NotesFile>& files);
// The notes of a folder's direct entries, in name order; none for no folder or one that cannot be
// listed.
[[nodiscard]] std::vector<ReleaseNotes> load(const std::optional<std::filesystem::path>& folder);
// The notes built into the program (ui/resources/Notes), in name order.
[[nodiscard]] std::vector<ReleaseNotes> builtIn();

// The new lines since the last look, newest version first, at most five: none on a first
// installation or without a change; after going back to an older build, that build's own.
[[nodiscard]] std::vector<ReleaseNote> lines(const std::vector<ReleaseNotes>& notes, const std::optional<AppVersion>& since,
                                             const AppVersion& upTo);
// The new lines of the first notes of that version, at most five.
[[nodiscard]] std::vector<ReleaseNote> lines(const std::vector<ReleaseNotes>& notes, const AppVersion& version);

}  // namespace WhatsNew

}  // namespace velmo
