#include "ui/composer/dropped_files.hpp"

#include <optional>
#include <string>

#include "platform/text/text_split.hpp"
#include "platform/text/utf8_text.hpp"
#include "platform/url/url.hpp"

namespace velmo {

namespace {

int hexValue(char digit) {
    if (digit >= '0' && digit <= '9') return digit - '0';
    if (digit >= 'a' && digit <= 'f') return digit - 'a' + 10;
    if (digit >= 'A' && digit <= 'F') return digit - 'A' + 10;
    return -1;
}

// RFC 3986 section 2.1, to bytes: file names on Linux need not be UTF-8, so no repair here. A
// NUL would cut the path short where the system reads it, so a path holding one is no path.
std::optional<std::string> decodedPathBytes(std::string_view encoded) {
    std::string bytes;
    bytes.reserve(encoded.size());
    for (std::size_t at = 0; at < encoded.size(); ++at) {
        if (encoded[at] != '%') {
            bytes += encoded[at];
            continue;
        }
        if (at + 2 >= encoded.size()) return std::nullopt;
        const int high = hexValue(encoded[at + 1]);
        const int low = hexValue(encoded[at + 2]);
        if (high < 0 || low < 0) return std::nullopt;
        bytes += static_cast<char>(high * 16 + low);
        at += 2;
    }
    if (bytes.find('\0') != std::string::npos) return std::nullopt;
    return bytes;
}

// RFC 8089 section 2: "file://host/path", "file:///path" and "file:/path"; only this machine's.
std::optional<std::filesystem::path> localPath(std::string_view line) {
    const auto url = Url::parse(line);
    if (!url || !url->scheme() || asciiLowercased(*url->scheme()) != "file") return std::nullopt;
    if (const auto& host = url->percentEncodedHost(); host && !host->empty() && asciiLowercased(*host) != "localhost") {
        return std::nullopt;
    }
    const auto& encodedPath = url->percentEncodedPath();
    if (encodedPath.empty() || encodedPath.front() != '/') return std::nullopt;
    const auto bytes = decodedPathBytes(encodedPath);
    if (!bytes) return std::nullopt;
    return std::filesystem::path(*bytes);
}

}  // namespace

std::vector<std::filesystem::path> DroppedFiles::collect(std::string_view uriList) {
    std::vector<std::filesystem::path> paths;
    // RFC 2483 section 5: lines end in CRLF; a bare LF is taken too.
    for (auto line : splitText(uriList, '\n')) {
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        line = trimSpacesAndTabs(line);
        if (line.empty() || line.front() == '#') continue;
        if (auto path = localPath(line)) paths.push_back(std::move(*path));
    }
    return paths;
}

}  // namespace velmo
