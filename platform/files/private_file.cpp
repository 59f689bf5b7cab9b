#include "platform/files/private_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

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

}  // namespace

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
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    // mkostemp opens with O_CREAT | O_EXCL and mode 0600 less the umask: never wider than 0600.
    descriptor_ = ::mkostemp(name.data(), O_CLOEXEC);
    if (descriptor_ < 0) privateFileFail("cannot create a temporary file", target_, errno);
    temporary_ = name.data();
    // A umask that takes the owner's own bits away would leave a file its owner cannot read back.
    if (::fchmod(descriptor_, S_IRUSR | S_IWUSR) != 0) {
        const int error = errno;
        ::close(std::exchange(descriptor_, -1));
        ::unlink(temporary_.c_str());
        privateFileFail("cannot restrict the temporary file", temporary_, error);
    }
}

PrivateFileReplacement::~PrivateFileReplacement() {
    if (descriptor_ >= 0) ::close(descriptor_);
    if (!committed_) ::unlink(temporary_.c_str());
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
    const int closed = ::close(std::exchange(descriptor_, -1));
    if (closed != 0) privateFileFail("cannot close the temporary file", temporary_, errno);
    if (::rename(temporary_.c_str(), target_.c_str()) != 0) privateFileFail("cannot replace the file", target_, errno);
    committed_ = true;
    privateFileSyncFolder(target_.parent_path().empty() ? std::filesystem::path(".") : target_.parent_path());
}

}  // namespace velmo
