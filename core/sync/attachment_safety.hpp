#pragma once
#include <optional>
#include <string>
#include <unordered_set>

namespace velmo {

class FileTypeRegistry;

// Decides whether an attachment is risky to open: programs, scripts, installers, disk images,
// web pages and link files.
struct AttachmentSafety {
    AttachmentSafety() = delete;

    // Lower-case lookup sets, built once on first use.
    static const std::unordered_set<std::string>& riskyExtensions();
    static const std::unordered_set<std::string>& activeContentExtensions();
    static const std::unordered_set<std::string>& riskyMimeTypes();

    static bool isRisky(const std::optional<std::string>& filename, const std::optional<std::string>& mimeType);
    // The same decision over another type database, for tests of the database's part.
    static bool isRisky(const std::optional<std::string>& filename, const std::optional<std::string>& mimeType,
                        const FileTypeRegistry& types);
};

}  // namespace velmo
