/*
 * Copies attachment files to places chosen by the caller, marking each copy as it is written. Each
 * route ends in one function that creates a new file exclusively, fills it, flushes it and then
 * applies the mark. Replacing an existing file goes through a marked temporary copy beside it and
 * a rename, while exporting first picks a free name and checks that it stays in the folder. Failed
 * system calls surface as filesystem_error carrying the path and the error number.
 */
#include "ui/reading/attachment_saving.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <utility>

#include "core/accounts/attachment_failure.hpp"
#include "core/content/attachment_file_name.hpp"
#include "core/sync/attachment_quarantine.hpp"
#include "platform/files/private_file.hpp"
#include "platform/random/random_uuid.hpp"
#include "ui/reading/detail/attachment_export.hpp"

namespace velmo {
namespace {

// The error number arrives as an argument, so it is read at the failing call, before unwinding
// closes descriptors and possibly changes errno.
[[noreturn]] void attachmentSavingFail(const char* what, const std::filesystem::path& path, int error) {
    throw std::filesystem::filesystem_error(what, path, std::error_code(error, std::system_category()));
}

// Owns one file descriptor and closes it on every way out of a scope. Copying is deleted, since
// two owners would close the same number twice.
class AttachmentSavingDescriptor {
public:
    explicit AttachmentSavingDescriptor(int descriptor) : descriptor_(descriptor) {}
    AttachmentSavingDescriptor(const AttachmentSavingDescriptor&) = delete;
    AttachmentSavingDescriptor& operator=(const AttachmentSavingDescriptor&) = delete;
    ~AttachmentSavingDescriptor() {
        if (descriptor_ >= 0) ::close(descriptor_);
    }
    [[nodiscard]] int get() const noexcept { return descriptor_; }
    // Closing reports what a delayed write left unsaid.
    int close() noexcept { return ::close(std::exchange(descriptor_, -1)); }

private:
    // Becomes -1 on an explicit close, so the destructor does not close a number the system may
    // have reused by then.
    int descriptor_;
};

void attachmentSavingWriteAll(int from, int to, const std::filesystem::path& source,
                              const std::filesystem::path& target) {
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t got = ::read(from, buffer, sizeof buffer);
        if (got < 0) {
            // A signal can interrupt the call before any data moves; that is no error, and the
            // read is simply repeated.
            if (errno == EINTR) continue;
            attachmentSavingFail("cannot read the file", source, errno);
        }
        if (got == 0) return;
        // write may accept less than it is given. If 65,536 bytes were read and 40,000 written,
        // the next round sends the remaining 25,536 from offset 40,000.
        for (ssize_t written = 0; written < got;) {
            const ssize_t put = ::write(to, buffer + written, static_cast<std::size_t>(got - written));
            if (put < 0) {
                if (errno == EINTR) continue;
                attachmentSavingFail("cannot write the file", target, errno);
            }
            written += put;
        }
    }
}

// Creates `target` as a new file (never through a link or over anything) with the bytes of
// `source`, then marks it. Mode 0666 less the umask: a copied program or launcher never becomes
// runnable by being saved. A half-written file is removed.
void attachmentSavingCopyToNewFile(const std::filesystem::path& source, const std::filesystem::path& target) {
    const AttachmentSavingDescriptor from(::open(source.c_str(), O_RDONLY | O_CLOEXEC));
    if (from.get() < 0) attachmentSavingFail("cannot open the file", source, errno);
    struct stat status {};
    // Asks the open descriptor rather than the path, so the file checked is the very one that will
    // be read, even if the path changes meanwhile.
    if (::fstat(from.get(), &status) != 0) attachmentSavingFail("cannot read the file", source, errno);
    // Directories, devices and pipes are refused. No system call failed here, so EINVAL is
    // supplied by hand.
    if (!S_ISREG(status.st_mode)) attachmentSavingFail("not a regular file", source, EINVAL);

    // O_EXCL makes the open fail if the name already exists. With a umask of 022 the file gets
    // mode 0644.
    AttachmentSavingDescriptor to(
        ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
               S_IRUSR | S_IWUSR | S_IRGRP | S_IWGRP | S_IROTH | S_IWOTH));
    if (to.get() < 0) attachmentSavingFail("cannot create the file", target, errno);
    // The cleanup starts only after the file was created here, so a failed open never deletes a
    // file that was there before.
    try {
        attachmentSavingWriteAll(from.get(), to.get(), source, target);
        if (::fsync(to.get()) != 0) attachmentSavingFail("cannot flush the file", target, errno);
        // Closed explicitly because the destructor would drop an error; a failure here still
        // removes the file.
        if (to.close() != 0) attachmentSavingFail("cannot close the file", target, errno);
    } catch (...) {
        ::unlink(target.c_str());
        throw;
    }
    AttachmentQuarantine::apply(target, AttachmentSaving::quarantineAgent);
}

}  // namespace

// Emptying the source is essential: its destructor would otherwise delete the folder the new
// object now owns.
AttachmentSaving::TemporaryCopy::TemporaryCopy(TemporaryCopy&& other) noexcept
    : folder_(std::exchange(other.folder_, {})), file_(std::exchange(other.file_, {})) {}

AttachmentSaving::TemporaryCopy::~TemporaryCopy() {
    if (folder_.empty()) return;
    // A destructor must not throw, so a folder that cannot be removed is left behind silently.
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
}

AttachmentSaving::TemporaryCopy AttachmentSaving::temporaryCopy(const std::filesystem::path& source,
                                                                const std::filesystem::path& folder) {
    // The random part keeps two copies into the same folder from meeting.
    const std::filesystem::path privateFolder = folder / ("velmo-save-" + randomUUID());
    makePrivateDirectory(privateFolder);
    // The owner is built before the file is written, so if the copying throws, its destructor
    // removes the folder and whatever is in it.
    TemporaryCopy copy(privateFolder, privateFolder / source.filename());
    attachmentSavingCopyToNewFile(source, copy.file());
    return copy;
}

std::filesystem::path AttachmentSaving::copy(const std::filesystem::path& source,
                                             const std::filesystem::path& destination) {
    std::error_code error;
    // symlink_status does not follow links, so a dangling link counts as existing and takes the
    // replacing route below.
    const std::filesystem::file_status existing = std::filesystem::symlink_status(destination, error);
    if (!std::filesystem::exists(existing)) {
        attachmentSavingCopyToNewFile(source, destination);
        return destination;
    }
    // A bare name such as "a.pdf" has no parent, so the current directory stands in.
    const std::filesystem::path parent = destination.has_parent_path() ? destination.parent_path() : ".";
    // Made in the destination's own folder because rename cannot cross file systems. The folder,
    // empty after the rename, goes when this object is destroyed.
    const TemporaryCopy replacement = temporaryCopy(source, parent);
    // The copy is marked already, so the file never shows unmarked at the destination.
    if (::rename(replacement.file().c_str(), destination.c_str()) != 0) {
        attachmentSavingFail("cannot replace the file", destination, errno);
    }
    return destination;
}

std::filesystem::path AttachmentSaving::exportFile(const std::filesystem::path& source, const std::string& filename,
                                                   const std::optional<std::string>& mimeType,
                                                   const std::filesystem::path& folder) {
    // The name is rebuilt from the file name and MIME type before it becomes part of a path.
    return detail::exportUnderName(source, AttachmentFileName::safeName(filename, mimeType), folder);
}

std::filesystem::path detail::exportUnderName(const std::filesystem::path& source, const std::string& safeName,
                                              const std::filesystem::path& folder) {
    // The name is chosen before the file is created; should another file take it in between, the
    // exclusive create fails instead of overwriting it.
    const std::filesystem::path file = AttachmentFileName::uniqueURL(safeName, folder);
    const std::filesystem::path parent = file.lexically_normal().parent_path();
    // Folding ".." exposes a name that leaves the folder: "/d/../x" becomes "/x", whose parent is
    // not "/d". Both sides are then resolved, so a folder reached through a link still matches
    // itself.
    if (std::filesystem::weakly_canonical(parent) != std::filesystem::weakly_canonical(folder)) {
        throw AttachmentFailure(AttachmentFailure::Case::failed);
    }
    attachmentSavingCopyToNewFile(source, file);
    return file;
}

}  // namespace velmo
