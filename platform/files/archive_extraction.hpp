#pragma once
#include <filesystem>
#include <stdexcept>

namespace velmo {

// An archive that cannot be unpacked, or holds an entry that would reach outside its folder; the
// text names the entry for the user.
class ArchiveError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Unpacks a tar archive (xz or any other compression libarchive reads) into `destination`, which
// must not exist yet, or throws ArchiveError and leaves nothing there. Only folders, regular
// files and symbolic links that stay inside are taken: an absolute path, a ".." step, a link
// pointing outside (or any hard link that does), a set-user-ID or set-group-ID file, a device or
// a pipe refuses the whole archive, since the unpacked tree becomes a program the user runs.
// Everything lands in a hidden folder beside `destination` first, renamed into place only once
// every entry is out, so a refused or broken archive never leaves half a tree.
void extractArchiveSafely(const std::filesystem::path& archive, const std::filesystem::path& destination);

}  // namespace velmo
