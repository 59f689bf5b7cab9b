/*
 * Measures one dropped item on disk, filling the fields that the well's rule later judges. The
 * name is taken first, so even an unreadable item has one; each early return leaves the remaining
 * fields at their defaults.
 */
#include "ui/composer/drop_candidate.hpp"

#include <limits>
#include <system_error>

#include "platform/hash/hash_fields.hpp"

namespace velmo {

namespace {

std::string lastComponent(const std::filesystem::path& path) {
    // "/home/ann/Photos/" names its folder too.
    auto name = path.filename();
    if (name.empty()) name = path.parent_path().filename();
    return name.string();
}

}  // namespace

DropCandidate::DropCandidate(const std::filesystem::path& path) : name(lastComponent(path)) {
    std::error_code error;
    // status() follows links, so a link to a folder is refused like the folder.
    const auto status = std::filesystem::status(path, error);
    // A dangling link stops here, before the regular file test below could mark it special.
    if (error) return;
    isFolder = std::filesystem::is_directory(status);
    if (!std::filesystem::is_regular_file(status)) {
        isSpecial = !isFolder;
        return;
    }
    const auto bytes = std::filesystem::file_size(path, error);
    if (error) return;
    // Clamped, since a size past the signed range could turn negative in the cast and slip under a
    // limit.
    size = bytes > static_cast<std::uintmax_t>(std::numeric_limits<std::int64_t>::max())
               ? std::numeric_limits<std::int64_t>::max()
               : static_cast<std::int64_t>(bytes);
}

}  // namespace velmo

std::size_t std::hash<velmo::DropCandidate>::operator()(const velmo::DropCandidate& candidate) const noexcept {
    return velmo::hashFields(candidate.name, candidate.size, candidate.isFolder, candidate.isSpecial);
}
