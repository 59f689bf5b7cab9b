#include "platform/files/sync_folder.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <system_error>
#include <vector>

#include "platform/files/private_file.hpp"
#include "platform/random/random_uuid.hpp"

namespace velmo {
namespace {

constexpr std::size_t kLongestCloudID = 128;

[[noreturn]] void syncFolderFail(const char* what, const std::filesystem::path& path, int error) {
    throw std::filesystem::filesystem_error(what, path, std::error_code(error, std::system_category()));
}

bool isCloudIDCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
}

// <chosen>/velmo-cloud/v1 made and refused as SyncFolder says.
std::filesystem::path syncFolderRoot(const std::filesystem::path& chosen) {
    if (!chosen.is_absolute()) syncFolderFail("the sync folder is not an absolute path", chosen, EINVAL);
    struct stat status {};
    if (::lstat(chosen.c_str(), &status) != 0) syncFolderFail("cannot read the sync folder", chosen, errno);
    if (S_ISLNK(status.st_mode)) syncFolderFail("the sync folder is a symbolic link", chosen, ELOOP);
    if (!S_ISDIR(status.st_mode)) syncFolderFail("the sync folder is not a folder", chosen, ENOTDIR);
    if (status.st_uid != ::geteuid()) syncFolderFail("the sync folder belongs to another user", chosen, EPERM);
    makePrivateDirectory(chosen / "velmo-cloud", true);
    std::filesystem::path root = chosen / "velmo-cloud" / "v1";
    makePrivateDirectory(root, true);
    return root;
}

}  // namespace

SyncFolder::SyncFolder(const std::filesystem::path& chosen)
    : root_(syncFolderRoot(chosen)), cloudIDFiles_(ReplacedFiles::ofFile(root_ / ".cloud-id")) {}

std::optional<std::string> SyncFolder::cloudID() const {
    const int descriptor = ::open((root_ / "cloud-id").c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) return std::nullopt;
    struct stat status {};
    std::array<char, kLongestCloudID + 2> buffer{};
    ssize_t length = -1;
    if (::fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode) && status.st_uid == ::geteuid()) {
        length = ::read(descriptor, buffer.data(), buffer.size());
    }
    ::close(descriptor);
    if (length <= 0) return std::nullopt;
    std::string text(buffer.data(), static_cast<std::size_t>(length));
    if (text.back() == '\n') text.pop_back();
    if (text.empty() || text.size() > kLongestCloudID) return std::nullopt;
    for (const char c : text) {
        if (!isCloudIDCharacter(c)) return std::nullopt;
    }
    return text;
}

std::optional<std::string> SyncFolder::establishCloudID() const {
    if (auto existing = cloudID()) return existing;
    const std::filesystem::path target = root_ / "cloud-id";
    {
        PrivateFileReplacement fresh = cloudIDFiles_.replacement(".cloud-id");
        const std::string line = randomUUID() + "\n";
        // Written whole and flushed in the temporary file, then linked in place: link() never
        // replaces a file another computer made meanwhile, so the first id stays.
        std::size_t written = 0;
        while (written < line.size()) {
            const auto result = ::write(fresh.descriptor(), line.data() + written, line.size() - written);
            if (result < 0 && errno == EINTR) continue;
            if (result < 0) syncFolderFail("cannot write the cloud id", fresh.temporaryPath(), errno);
            written += static_cast<std::size_t>(result);
        }
        if (::fsync(fresh.descriptor()) != 0) syncFolderFail("cannot flush the cloud id", fresh.temporaryPath(), errno);
        if (::link(fresh.temporaryPath().c_str(), target.c_str()) != 0 && errno != EEXIST) {
            syncFolderFail("cannot place the cloud id", target, errno);
        }
    }
    return cloudID();
}

}  // namespace velmo
