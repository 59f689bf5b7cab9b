#include "core/sync/attachment_download.hpp"

#include "core/content/parsed_body.hpp"
#include "core/store/attachment.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <system_error>

namespace velmo {
namespace {

constexpr std::uint64_t kAttachmentFNVOffsetBasis = 0xcbf29ce484222325ULL;
constexpr std::uint64_t kAttachmentFNVPrime = 0x100000001b3ULL;

std::string attachmentDownloadMatchKey(const ParsedAttachment& attachment, std::size_t position) {
    if (attachment.remoteID) return *attachment.remoteID;
    return "part-" + (attachment.partID ? *attachment.partID : std::to_string(position));
}

[[noreturn]] void attachmentDownloadFail(const char* what, const std::filesystem::path& file, int error) {
    throw std::filesystem::filesystem_error(what, file, std::error_code(error, std::generic_category()));
}

}  // namespace

std::string AttachmentDownload::key(std::string_view messageID, std::string_view attachmentID) {
    std::string joined;
    joined.reserve(messageID.size() + 1 + attachmentID.size());
    joined.append(messageID).append(1, '\x1F').append(attachmentID);
    return joined;
}

std::string AttachmentDownload::folderName(std::string_view attachmentID) {
    std::uint64_t hash = kAttachmentFNVOffsetBasis;
    for (char c : attachmentID) {
        hash ^= static_cast<unsigned char>(c);
        hash *= kAttachmentFNVPrime;
    }
    char text[17];
    std::snprintf(text, sizeof text, "%llx", static_cast<unsigned long long>(hash));
    return text;
}

std::optional<ParsedAttachment> AttachmentDownload::match(const std::vector<ParsedAttachment>& attachments,
                                                          const Attachment& row) {
    for (std::size_t position = 0; position < attachments.size(); ++position) {
        if (attachmentDownloadMatchKey(attachments[position], position) == row.attachmentID) {
            return attachments[position];
        }
    }
    // Gmail may hand out a new attachment id for the same part; the part itself is recognised by
    // what the row knows of it.
    for (const ParsedAttachment& attachment : attachments) {
        if (attachment.isInline || attachment.filename != row.filename) continue;
        if (row.mimeType && attachment.mimeType != *row.mimeType) continue;
        if (row.size && attachment.size != row.size) continue;
        return attachment;
    }
    return std::nullopt;
}

void AttachmentDownload::writeFile(const std::filesystem::path& file, std::string_view bytes) {
    std::string temporary = (file.parent_path() / ("." + file.filename().string() + ".XXXXXX")).string();
    // mkstemp creates the file with mode 0600, which the rename keeps.
    const int descriptor = mkostemp(temporary.data(), O_CLOEXEC);
    if (descriptor < 0) attachmentDownloadFail("create temporary file", file, errno);
    std::size_t written = 0;
    int error = 0;
    while (written < bytes.size()) {
        const ssize_t count = ::write(descriptor, bytes.data() + written, bytes.size() - written);
        if (count < 0) {
            if (errno == EINTR) continue;
            error = errno;
            break;
        }
        written += static_cast<std::size_t>(count);
    }
    if (error == 0 && ::fsync(descriptor) != 0) error = errno;
    if (::close(descriptor) != 0 && error == 0) error = errno;
    if (error == 0 && std::rename(temporary.c_str(), file.c_str()) != 0) error = errno;
    if (error != 0) {
        ::unlink(temporary.c_str());
        attachmentDownloadFail("write attachment file", file, error);
    }
}

void AttachmentDownload::excludeFromBackup(const std::filesystem::path& file) noexcept {
    // freedesktop.org Common Extended Attributes: "user.xdg.robots.backup" set to "false".
    constexpr char kValue[] = "false";
    lsetxattr(file.c_str(), "user.xdg.robots.backup", kValue, sizeof kValue - 1, 0);
}

}  // namespace velmo
