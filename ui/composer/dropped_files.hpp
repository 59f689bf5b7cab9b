#pragma once
#include <filesystem>
#include <string_view>
#include <vector>

namespace velmo {

// The files of a drop, read from the URI list the desktop hands over (the "text/uri-list"
// target: one URI a line, lines starting with "#" are comments).
class DroppedFiles {
public:
    DroppedFiles() = delete;

    // The local files among the URIs, in their order: file URIs (RFC 8089) with an empty or
    // "localhost" host, or none, and an absolute path, percent-decoded. Every other line (other
    // schemes, other hosts, relative or malformed URIs) is left out without a word.
    [[nodiscard]] static std::vector<std::filesystem::path> collect(std::string_view uriList);
};

}  // namespace velmo
