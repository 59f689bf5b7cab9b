#include "core/sending/draft_files.hpp"

#include <algorithm>
#include <cctype>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/files/private_file.hpp"
#include "platform/hash/hash_fields.hpp"
#include "platform/random/random_uuid.hpp"
#include "platform/text/grapheme_clusters.hpp"

namespace velmo {
namespace {

namespace fs = std::filesystem;

// The last component of a path's text, trailing slashes ignored; "/" for a path of slashes only.
std::string lastComponent(std::string_view path) {
    const std::size_t end = path.find_last_not_of('/');
    if (end == std::string_view::npos) return path.empty() ? std::string() : std::string("/");
    const std::size_t slash = path.rfind('/', end);
    return std::string(path.substr(slash == std::string_view::npos ? 0 : slash + 1,
                                   end - (slash == std::string_view::npos ? 0 : slash + 1) + 1));
}

// "." and ".." resolved by the text alone, without a trailing slash (but for "/" itself).
std::string standardized(const fs::path& path) {
    std::string text = path.lexically_normal().string();
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    return text;
}

bool isBelow(std::string_view path, std::string folder) {
    if (folder.empty() || folder.back() != '/') folder += '/';
    return path.size() > folder.size() && path.substr(0, folder.size()) == folder;
}

// A name without a path extension ("notes", ".profile", "archive.") has an empty one.
std::pair<std::string, std::string> baseAndExtension(const std::string& name) {
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 == name.size()) return {name, ""};
    return {name.substr(0, dot), name.substr(dot + 1)};
}

std::string chosenName(const fs::path& source, const std::optional<std::string>& wanted) {
    // The system reads a name only up to a NUL, so a name holding one would stand for another.
    const auto withoutNUL = [](std::string name) {
        std::replace(name.begin(), name.end(), '\0', '-');
        return name;
    };
    if (wanted) {
        std::string name = lastComponent(*wanted);
        std::replace(name.begin(), name.end(), '/', '-');
        if (!name.empty() && name != "." && name != "..") return withoutNUL(std::move(name));
    }
    return withoutNUL(lastComponent(source.string()));
}

// A dangling symbolic link takes its name too: copying onto it would write wherever it points.
bool isTaken(const fs::path& path) {
    std::error_code error;
    return fs::exists(fs::symlink_status(path, error));
}

}  // namespace

DraftFiles::DraftFiles(fs::path directory) : directory_(std::move(directory)) {}

DraftFiles DraftFiles::temporary() {
    return DraftFiles(fs::temp_directory_path() / ("velmo-drafts-" + randomUpperCaseUUID()));
}

fs::path DraftFiles::directory(std::string_view draftID) const {
    std::string name;
    const std::vector<std::size_t> boundaries = graphemeBoundaries(draftID);
    for (std::size_t i = 0; i + 1 < boundaries.size(); ++i) {
        const std::string_view character = draftID.substr(boundaries[i], boundaries[i + 1] - boundaries[i]);
        if (character == "-" || isLetterOrNumberCharacter(character)) name += character;
    }
    return directory_ / (name.empty() ? std::string("draft") : name);
}

DraftFile DraftFiles::add(const fs::path& source, const std::optional<std::string>& name,
                          std::string_view draftID) const {
    // Attachments are the user's private files: the root and the draft's folder are private, and
    // one that someone else made or can read is refused rather than used.
    const fs::path folder = directory(draftID);
    const fs::path root = standardized(directory_);
    if (root.has_parent_path()) fs::create_directories(root.parent_path());
    makePrivateDirectory(root);
    makePrivateDirectory(folder);

    const std::string chosen = chosenName(source, name);
    const auto [base, extension] = baseAndExtension(chosen);
    std::string candidate = chosen;
    for (int counter = 2; isTaken(folder / candidate); ++counter) {
        candidate = base + " " + std::to_string(counter) + (extension.empty() ? "" : "." + extension);
    }

    // Refuses a target that appeared since the search, so a concurrent copy fails rather than
    // overwrites.
    const fs::path target = folder / candidate;
    fs::copy_file(source, target, fs::copy_options::none);
    return DraftFile{.path = target.string(), .filename = candidate, .size = size(target.string()).value_or(0)};
}

std::optional<DraftFile> DraftFiles::file(const std::string& path) const {
    const std::optional<std::int64_t> bytes = size(path);
    if (!bytes) return std::nullopt;
    return DraftFile{.path = path, .filename = lastComponent(path), .size = *bytes};
}

bool DraftFiles::contains(const std::string& path) const {
    if (path.empty()) return false;
    const std::string root = standardized(directory_);
    const std::string item = standardized(path);
    if (!isBelow(item, root)) return false;
    // The folders above the item must really lie inside the root; the item itself may be a link,
    // which removal deletes without following.
    std::error_code error;
    const std::string realRoot = standardized(fs::weakly_canonical(directory_, error));
    if (error) return false;
    const std::string realFolder = standardized(fs::weakly_canonical(fs::path(item).parent_path(), error));
    if (error) return false;
    return realFolder == realRoot || isBelow(realFolder, realRoot);
}

void DraftFiles::remove(const std::string& path) const noexcept {
    try {
        if (!contains(path)) return;
        std::error_code ignored;
        fs::remove_all(path, ignored);
    } catch (const std::exception&) {
        // Only memory for the path texts can run out here; then nothing is removed.
    }
}

void DraftFiles::removeAll(std::string_view draftID) const noexcept {
    try {
        std::error_code ignored;
        fs::remove_all(directory(draftID), ignored);
    } catch (const std::exception&) {
        // Only memory for the folder's name can run out here; then nothing is removed.
    }
}

std::optional<std::int64_t> DraftFiles::size(const std::string& path) noexcept {
    std::error_code error;
    const std::uintmax_t bytes = fs::file_size(path, error);
    if (error) return std::nullopt;
    return static_cast<std::int64_t>(bytes);
}

}  // namespace velmo

std::size_t std::hash<velmo::DraftFile>::operator()(const velmo::DraftFile& file) const noexcept {
    return velmo::hashFields(file.path, file.filename, file.size);
}
