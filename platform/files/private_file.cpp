#include "platform/files/private_file.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/files/folder_files.hpp"
#include "platform/log/logger.hpp"

namespace velmo {
namespace {

[[noreturn]] void privateFileFail(const char* what, const std::filesystem::path& path, int error) {
    throw std::filesystem::filesystem_error(what, path, std::error_code(error, std::system_category()));
}

void privateFileSyncFolder(const std::filesystem::path& folder) {
    const int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) privateFileFail("cannot open the folder to flush it", folder, errno);
    const int result = ::fsync(descriptor);
    const int error = errno;
    ::close(descriptor);
    if (result != 0) privateFileFail("cannot flush the folder", folder, error);
}

// A lock taken away from under a fresh temporary file is met this many times in a row only when
// something keeps removing the folder's files.
constexpr int kReplacementAttempts = 3;

// Whether the path still names the open file.
bool isNamedFile(int descriptor, const std::filesystem::path& path) {
    struct stat held {};
    struct stat named {};
    return ::fstat(descriptor, &held) == 0 && ::lstat(path.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
           held.st_ino == named.st_ino;
}

// "<target>.XXXXXX" as mkostemp makes it: the target, or none.
std::optional<std::string_view> replacementTarget(std::string_view name) {
    constexpr std::size_t kRandomLetters = 6;
    if (name.size() <= kRandomLetters + 1 || name[name.size() - kRandomLetters - 1] != '.') return std::nullopt;
    for (const char c : name.substr(name.size() - kRandomLetters)) {
        if (!std::isalnum(static_cast<unsigned char>(c))) return std::nullopt;
    }
    return name.substr(0, name.size() - kRandomLetters - 1);
}

}  // namespace

std::size_t removeStaleReplacements(const std::filesystem::path& folder,
                                    const std::function<bool(std::string_view target)>& isOwnTarget) {
    const int directory = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (directory < 0) return 0;
    std::size_t removed = 0;
    for (const std::string& name : folderEntries(directory)) {
        const auto target = replacementTarget(name);
        if (!target || !isOwnTarget(*target)) continue;
        const int file = ::openat(directory, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (file < 0) continue;  // gone meanwhile, or a link
        struct stat held {};
        struct stat named {};
        // Unheld: its writer is gone (a file system without locks refuses the lock: it stays).
        // Still the file of that name once held, it is removed.
        const bool stale = ::fstat(file, &held) == 0 && S_ISREG(held.st_mode) && held.st_uid == ::geteuid() &&
                           ::flock(file, LOCK_EX | LOCK_NB) == 0 &&
                           ::fstatat(directory, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
                           named.st_dev == held.st_dev && named.st_ino == held.st_ino;
        if (stale && ::unlinkat(directory, name.c_str(), 0) == 0) ++removed;
        ::close(file);
    }
    ::close(directory);
    return removed;
}

ReplacedFiles::ReplacedFiles(std::filesystem::path folder, Targets isOwnTarget, int depth, std::size_t mostFolders)
    : folder_(std::move(folder)), isOwnTarget_(std::move(isOwnTarget)), depth_(depth) {
    removeStaleReplacements(folder_, isOwnTarget_);
    if (depth_ < 1) return;
    const int directory = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (directory < 0) return;  // none yet: nothing was left in it
    for (const std::string& name : folderEntries(directory, mostFolders)) removeStaleReplacements(folder_ / name, isOwnTarget_);
    ::close(directory);
}

ReplacedFiles ReplacedFiles::ofFile(const std::filesystem::path& target) {
    return ReplacedFiles(target.parent_path(), [name = target.filename().string()](std::string_view file) { return file == name; });
}

PrivateFileReplacement ReplacedFiles::replacement(const std::filesystem::path& relative) const {
    std::size_t parts = 0;
    bool plain = true;
    for (const auto& part : relative) {
        ++parts;
        plain = plain && part != "." && part != ".." && !part.empty() && part != "/";
    }
    if (!plain || parts < 1 || parts > static_cast<std::size_t>(depth_) + 1 || !isOwnTarget_(relative.filename().string())) {
        privateFileFail("not a file whose leftovers its folder clears", folder_ / relative, EINVAL);
    }
    return PrivateFileReplacement(folder_ / relative);
}

void makePrivateDirectory(const std::filesystem::path& path, bool narrowsOwnFolder) {
    if (::mkdir(path.c_str(), S_IRWXU) == 0) {
        // A umask that takes the owner's own bits away would leave a folder its owner cannot use.
        if (::chmod(path.c_str(), S_IRWXU) != 0) privateFileFail("cannot restrict the folder", path, errno);
        return;
    }
    if (errno != EEXIST) privateFileFail("cannot make the folder", path, errno);
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0) privateFileFail("cannot read the folder", path, errno);
    if (S_ISLNK(status.st_mode)) privateFileFail("the folder is a symbolic link", path, ELOOP);
    if (!S_ISDIR(status.st_mode)) privateFileFail("not a folder", path, ENOTDIR);
    if (status.st_uid != ::geteuid()) privateFileFail("the folder belongs to another user", path, EPERM);
    if ((status.st_mode & (S_IRWXG | S_IRWXO)) == 0) return;
    if (!narrowsOwnFolder) privateFileFail("the folder is open to others", path, EPERM);
    if (::chmod(path.c_str(), S_IRWXU) != 0) privateFileFail("cannot restrict the folder", path, errno);
}

void makePrivateDirectories(const std::filesystem::path& path, const std::filesystem::path& root) {
    const std::filesystem::path inside = path.lexically_normal().lexically_relative(root.lexically_normal());
    if (inside.empty() || *inside.begin() == "..") privateFileFail("not inside its root", path, EINVAL);
    std::filesystem::path folder = root;
    makePrivateDirectory(folder, true);
    if (inside == ".") return;
    for (const std::filesystem::path& name : inside) {
        folder /= name;
        makePrivateDirectory(folder, true);
    }
}

std::size_t narrowPrivateTree(const std::filesystem::path& root) {
    static const Logger log("velmo", "files");
    std::size_t narrowed = 0;
    std::error_code error;
    std::filesystem::recursive_directory_iterator entry(root, std::filesystem::directory_options::skip_permission_denied, error);
    for (const std::filesystem::recursive_directory_iterator end; !error && entry != end; entry.increment(error)) {
        struct stat status {};
        // The iterator follows no link; lstat keeps a link to a folder from being taken for one.
        if (::lstat(entry->path().c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) continue;
        if (status.st_uid != ::geteuid() || (status.st_mode & (S_IRWXG | S_IRWXO)) == 0) continue;
        if (::chmod(entry->path().c_str(), S_IRWXU) == 0) {
            ++narrowed;
        } else {
            log.error("A folder stays open to others: %{public}s", std::string_view(std::strerror(errno)));
        }
    }
    // A root that is missing holds nothing to narrow.
    if (error && error != std::errc::no_such_file_or_directory) {
        log.error("Folders could not all be narrowed: %{public}s", std::string_view(error.message()));
    }
    return narrowed;
}

void makePrivateFile(const std::filesystem::path& path) {
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (descriptor < 0) privateFileFail(errno == ELOOP ? "the file is a symbolic link" : "cannot open the file", path, errno);
    struct stat status {};
    int error = 0;
    const char* what = nullptr;
    if (::fstat(descriptor, &status) != 0) {
        error = errno;
        what = "cannot read the file";
    } else if (!S_ISREG(status.st_mode)) {
        error = EINVAL;
        what = "not a regular file";
    } else if (status.st_uid != ::geteuid()) {
        error = EPERM;
        what = "the file belongs to another user";
    } else if ((status.st_mode & 0777) != (S_IRUSR | S_IWUSR) && ::fchmod(descriptor, S_IRUSR | S_IWUSR) != 0) {
        error = errno;
        what = "cannot restrict the file";
    }
    ::close(descriptor);
    if (what != nullptr) privateFileFail(what, path, error);
}

PrivateFileReplacement::PrivateFileReplacement(std::filesystem::path target) : target_(std::move(target)) {
    const std::string pattern = target_.string() + ".XXXXXX";
    for (int attempt = 0;; ++attempt) {
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        // mkostemp opens with O_CREAT | O_EXCL and mode 0600 less the umask: never wider than 0600.
        descriptor_ = ::mkostemp(name.data(), O_CLOEXEC);
        if (descriptor_ < 0) privateFileFail("cannot create a temporary file", target_, errno);
        temporary_ = name.data();
        // Held until the file is renamed or removed; a cleaner holds it only for a moment. On a
        // file system without locks it is written unheld, as no cleaner there can take a lock
        // either, and so none removes it.
        while (::flock(descriptor_, LOCK_EX) != 0 && errno == EINTR) {
        }
        // A cleaner that found the file before it was locked took it away: then another one.
        if (isNamedFile(descriptor_, temporary_)) break;
        ::close(std::exchange(descriptor_, -1));
        if (attempt == kReplacementAttempts) privateFileFail("the temporary file was taken away", temporary_, ENOENT);
    }
    // A umask that takes the owner's own bits away would leave a file its owner cannot read back.
    if (::fchmod(descriptor_, S_IRUSR | S_IWUSR) != 0) {
        const int error = errno;
        ::close(std::exchange(descriptor_, -1));
        ::unlink(temporary_.c_str());
        privateFileFail("cannot restrict the temporary file", temporary_, error);
    }
}

// Removed before it is let go, so that no cleaner meets it unheld.
PrivateFileReplacement::~PrivateFileReplacement() {
    if (!committed_ && !temporary_.empty()) ::unlink(temporary_.c_str());
    if (descriptor_ >= 0) ::close(descriptor_);
}

void PrivateFileReplacement::commit(std::string_view bytes) {
    std::size_t written = 0;
    while (written < bytes.size()) {
        const auto result = ::write(descriptor_, bytes.data() + written, bytes.size() - written);
        if (result < 0) {
            if (errno == EINTR) continue;
            privateFileFail("cannot write the temporary file", temporary_, errno);
        }
        written += static_cast<std::size_t>(result);
    }
    if (::fsync(descriptor_) != 0) privateFileFail("cannot flush the temporary file", temporary_, errno);
    // Renamed while still held, then let go.
    if (::rename(temporary_.c_str(), target_.c_str()) != 0) privateFileFail("cannot replace the file", target_, errno);
    committed_ = true;
    if (::close(std::exchange(descriptor_, -1)) != 0) privateFileFail("cannot close the replaced file", target_, errno);
    privateFileSyncFolder(target_.parent_path().empty() ? std::filesystem::path(".") : target_.parent_path());
}

}  // namespace velmo
