#pragma once
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace velmo {

// One file attached to a draft.
struct DraftFile {
    std::string path{};      // absolute
    std::string filename{};  // the last component of `path`, as the user sees it
    std::int64_t size = 0;   // 0 when it could not be read right after the copy

    bool operator==(const DraftFile&) const = default;
};

// The folder that holds the copies of draft attachments: one folder per draft below the root,
// named from the draft's id. Holds no mutable state; every call goes to the file system at once.
// Only `add` reports failures; the other calls read absent or do nothing.
class DraftFiles {
public:
    // The root need not exist yet: copying makes the folders it needs. The root and each draft's
    // folder are private to the user (mode 0700).
    explicit DraftFiles(std::filesystem::path directory);
    // A root under the system's temporary folder, "velmo-drafts-" and a fresh UUID; nothing is made.
    [[nodiscard]] static DraftFiles temporary();

    [[nodiscard]] const std::filesystem::path& directory() const noexcept { return directory_; }
    // The draft's folder: the id with everything but letters, digits and "-" left out ("draft"
    // when nothing is left), so no id can name a folder outside the root.
    [[nodiscard]] std::filesystem::path directory(std::string_view draftID) const;

    // Copies the file into the draft's folder under the wanted name's last component ("/"
    // becoming "-"), or the source's own name when none is wanted or it is empty, "." or ".."; a
    // NUL in the name becomes "-";
    // a taken name becomes "base 2.ext", "base 3.ext"... Throws std::filesystem::filesystem_error
    // when the folder cannot be made or the file not copied, and when the root or the draft's
    // folder already exists but is not the user's private folder (another owner, a symbolic
    // link, access for group or others).
    DraftFile add(const std::filesystem::path& source, const std::optional<std::string>& name,
                  std::string_view draftID) const;

    // Absent when the size cannot be read.
    [[nodiscard]] std::optional<DraftFile> file(const std::string& path) const;
    // Strictly below the root, by the path's text and by the folders it really runs through: a
    // path that climbs out with "..", or through a symbolic link to a folder elsewhere, is not.
    [[nodiscard]] bool contains(const std::string& path) const;
    // Deletes the item (a folder with its contents) when `contains` holds; never fails.
    void remove(const std::string& path) const noexcept;
    // Deletes the draft's folder with everything in it; never fails.
    void removeAll(std::string_view draftID) const noexcept;

    // The size in bytes of the file at the path, following symbolic links.
    [[nodiscard]] static std::optional<std::int64_t> size(const std::string& path) noexcept;

    bool operator==(const DraftFiles&) const = default;

private:
    std::filesystem::path directory_;
};

}  // namespace velmo

template <>
struct std::hash<velmo::DraftFile> {
    std::size_t operator()(const velmo::DraftFile& file) const noexcept;
};
