#pragma once
// Reading what another program may have put into a shared folder: never through a link, never a
// file of another user, never more than a bound.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmo {

// The entries of an open folder, "." and ".." left out, at most `most` of them; empty when it cannot
// be listed.
[[nodiscard]] std::vector<std::string> folderEntries(int folder, std::size_t most = SIZE_MAX);

// An entry of a folder and the position just after it, from which a later listing goes on.
struct FolderEntry {
    std::string name;
    long next = 0;
};

// At most `most` entries of an open folder from `position` (0, or a `next` of an earlier listing
// of it) to its end, then from its start again, each entry once: a bounded listing that goes on
// where the last stopped, so that in turn it reaches every entry of a folder of any size.
struct FolderListing {
    std::vector<FolderEntry> entries;
    // How many entries came before the listing reached the folder's end; none when it did not.
    std::optional<std::size_t> end;
};
[[nodiscard]] FolderListing folderEntriesFrom(int folder, long position, std::size_t most);

// A file of a shared folder as read: its bytes, or why it was refused (a reason for a log line,
// never its bytes). `signature` (size and change time) tells a rewritten file from the one read.
struct SharedFileRead {
    std::optional<std::string> bytes;
    const char* problem = nullptr;
    std::string signature;
    // The size the file had when opened, read or not.
    std::uint64_t size = 0;
};

// Reads `name` in the open folder without following a link; refuses a file that is no regular file
// of this user or is over `maxBytes`. A file that is not there gives neither bytes nor a problem.
[[nodiscard]] SharedFileRead readSharedFileAt(int folder, const std::string& name, std::size_t maxBytes);

// A file or folder name as the log may show it: control characters and broken UTF-8 made visible.
[[nodiscard]] std::string shownFileName(std::string_view name);

}  // namespace velmo
