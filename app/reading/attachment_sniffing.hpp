#pragma once
// What a fetched attachment is by its own bytes, whatever the sender declared.
#include <filesystem>
#include <string>
#include <string_view>

namespace velmo {

namespace AttachmentSniffing {

// The desktop's content type for the bytes and the name ("application/x-executable").
[[nodiscard]] std::string contentType(std::string_view head, const std::string& filename);
// A program, a script, a desktop launcher or an AppImage: an ELF header or "#!" at the start, or a
// content type that is or derives from one of those.
[[nodiscard]] bool isRiskyContent(std::string_view head, const std::string& filename);
// The same for a file on disk, reading its first bytes; a file that cannot be read is not risky
// by its bytes (its name and declared type still decide).
[[nodiscard]] bool isRiskyFile(const std::filesystem::path& file);

}  // namespace AttachmentSniffing

}  // namespace velmo
