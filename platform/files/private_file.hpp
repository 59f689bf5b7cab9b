#pragma once
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string_view>

namespace velmo {

// Replaces a file that holds something only its owner may read, whole or not at all. The new
// bytes go to a temporary file in the target's folder that is created exclusively (O_EXCL) with
// mode 0600 and set to exactly 0600 whatever the umask, before any byte is written; it is then
// flushed to disk and renamed over the target in one step. There is thus no moment at which the
// bytes lie in a file that others can read, and a reader sees the old file or the new one.
// The temporary file, "<target>.XXXXXX", is held under an exclusive lock (flock) from its creation
// until it is renamed or removed, so that one nobody holds is known to be a killed writer's
// (removeStaleReplacements). Failures throw std::filesystem::filesystem_error with the system's
// error.
// Made only by a ReplacedFiles, so that every writer's folder is cleared of what killed writers
// left.
class PrivateFileReplacement {
public:
    // Removes the temporary file unless commit() succeeded.
    ~PrivateFileReplacement();
    PrivateFileReplacement(const PrivateFileReplacement&) = delete;
    PrivateFileReplacement& operator=(const PrivateFileReplacement&) = delete;

    [[nodiscard]] const std::filesystem::path& temporaryPath() const noexcept { return temporary_; }
    [[nodiscard]] int descriptor() const noexcept { return descriptor_; }

    // Writes the bytes, flushes them and the folder, and renames the temporary file over the target.
    void commit(std::string_view bytes);

private:
    friend class ReplacedFiles;
    explicit PrivateFileReplacement(std::filesystem::path target);

    std::filesystem::path target_;
    std::filesystem::path temporary_;
    int descriptor_ = -1;
    bool committed_ = false;
};

// Makes a folder only its owner may enter, mode 0700 whatever the umask, or accepts one that
// already is such a folder: a real folder (not a symbolic link) owned by the effective user,
// with no access for group or others. Any other thing at the path (a folder of another user or
// open to others, a link, a file) throws std::filesystem::filesystem_error, so nothing is put
// where someone else could read or swap it. The folder above must exist. With `narrowsOwnFolder`,
// the user's own folder that is open to others is narrowed to 0700 instead of refused.
void makePrivateDirectory(const std::filesystem::path& path, bool narrowsOwnFolder = false);

// makePrivateDirectory, narrowing the user's own, for `root` and every folder below it down to
// `path`, which lies inside `root`; the folder above `root` must exist. A path outside `root`
// throws std::filesystem::filesystem_error (EINVAL), as any refusal of makePrivateDirectory does.
void makePrivateDirectories(const std::filesystem::path& path, const std::filesystem::path& root);

// Narrows to 0700 every folder of this user under `root` (not `root` itself) that is open to
// others, without following links; gives how many were narrowed. A folder that cannot be read or
// narrowed is logged and passed over.
std::size_t narrowPrivateTree(const std::filesystem::path& root);

// Makes an empty file only its owner may read and write, mode 0600 whatever the umask, or narrows
// the owner's own regular file at the path to 0600, so that a program that opens it later (and
// the files it makes beside it with its mode) keeps it private. A link or another user's file
// throws std::filesystem::filesystem_error.
void makePrivateFile(const std::filesystem::path& path);

// Removes from `folder` the temporary files of replacements that a killed writer left behind:
// "<target>.XXXXXX" (six letters or digits) for a target `isOwnTarget` accepts, a regular file of
// this user that no writer holds locked. A file another writer of this computer is still writing
// is held and stays; so does anything else (a link, a folder, another user's file, a name of
// another pattern). A folder that cannot be read holds nothing to remove. Gives how many went.
std::size_t removeStaleReplacements(const std::filesystem::path& folder,
                                    const std::function<bool(std::string_view target)>& isOwnTarget);

// The files one writer replaces in a folder (PrivateFileReplacement), named by `isOwnTarget`, in
// the folder itself or, with a depth of 1, in the folders inside it (one a message, one a key).
// Making one clears the temporary files that a killed writer of those files left there
// (removeStaleReplacements), and a replacement is made only through one, for a file it clears:
// an owner that makes it as it opens, at start, leaves no temporary file of a killed run past
// the next start.
class ReplacedFiles {
public:
    using Targets = std::function<bool(std::string_view name)>;

    // With a depth of 1, at most `mostFolders` of the folders inside are cleared (a folder others
    // fill too).
    ReplacedFiles(std::filesystem::path folder, Targets isOwnTarget, int depth = 0, std::size_t mostFolders = SIZE_MAX);
    // The one file `target`, replaced as its file name.
    [[nodiscard]] static ReplacedFiles ofFile(const std::filesystem::path& target);

    [[nodiscard]] const std::filesystem::path& folder() const noexcept { return folder_; }
    // A replacement of `relative`, a file name or, with a depth of 1, "<folder>/<file name>".
    // Anything else, or a name `isOwnTarget` refuses, throws std::filesystem::filesystem_error
    // (EINVAL) before a file is made: its leftovers would never be cleared.
    [[nodiscard]] PrivateFileReplacement replacement(const std::filesystem::path& relative) const;
    void replace(const std::filesystem::path& relative, std::string_view bytes) const {
        replacement(relative).commit(bytes);
    }

private:
    std::filesystem::path folder_;
    Targets isOwnTarget_;
    int depth_;
};

}  // namespace velmo
