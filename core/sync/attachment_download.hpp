#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmo {

struct Attachment;
struct ParsedAttachment;

// The pieces of an attachment download that need no engine: its key, where its file lies and how
// it is written, and how a stale attachment id is found again in a refetched message.
struct AttachmentDownload {
    AttachmentDownload() = delete;

    // The message id, U+001F and the attachment id: one shared download per key.
    static std::string key(std::string_view messageID, std::string_view attachmentID);

    // The 64-bit FNV-1a hash of the id's UTF-8 bytes in lower-case hexadecimal without leading
    // zeros: a folder name for any id, even one whose safe path component collides with another's.
    static std::string folderName(std::string_view attachmentID);

    // The first attachment whose key (its remote id, else "part-" and its part id or position)
    // is the row's id; failing that, the first one not inline that has the row's file name, type
    // and size (a row without a type or size takes any).
    static std::optional<ParsedAttachment> match(const std::vector<ParsedAttachment>& attachments,
                                                 const Attachment& row);

    // Writes through a temporary file in the same folder and a rename, so the path holds either
    // the old file or all of the new one. The file is readable and writable by its owner only and
    // never executable. Throws std::filesystem::filesystem_error on failure, leaving no
    // temporary file behind.
    static void writeFile(const std::filesystem::path& file, std::string_view bytes);

    // Asks backup tools to pass over the file (the desktop's "user.xdg.robots.backup" attribute);
    // a file system without user attributes is left as it is.
    static void excludeFromBackup(const std::filesystem::path& file) noexcept;
};

}  // namespace velmo
