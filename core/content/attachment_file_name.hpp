#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace velmo {

class FileTypeRegistry;

// Turns the file name a sender chose (or none) into one that is safe to create on disk, and
// finds a free name in a folder.
struct AttachmentFileName {
    AttachmentFileName() = delete;

    static constexpr std::string_view fallbackName = "Attachment";

    // Never empty; no path separators, control or format characters, no leading dot, at most
    // 200 bytes of UTF-8 (an extension of up to 16 bytes survives the cut).
    static std::string safeName(const std::optional<std::string>& name, const std::optional<std::string>& mimeType);
    // The same over another type database than this computer's.
    static std::string safeName(const std::optional<std::string>& name, const std::optional<std::string>& mimeType,
                                const FileTypeRegistry& types);

    // The folder joined with `name`, or with "base N.ext" for the first N from 2 that is free;
    // a dangling link counts as taken.
    static std::filesystem::path uniqueURL(const std::string& name, const std::filesystem::path& folder);

    // The text after the last "." of a name that does not begin with it; empty when there is none.
    static std::string_view pathExtension(std::string_view name) noexcept;
};

}  // namespace velmo
