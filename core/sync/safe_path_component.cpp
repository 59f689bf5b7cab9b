#include "core/sync/safe_path_component.hpp"

#include "platform/text/utf8_text.hpp"

namespace velmo {
namespace {

constexpr std::size_t kLongestPathComponent = 120;

bool keepsPathByte(char byte) {
    return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9') ||
           byte == '-' || byte == '_' || byte == '.';
}

bool continuesScalar(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

}  // namespace

std::string safePathComponent(std::string_view text) {
    const std::string valid = lossyUTF8(text);
    std::string safe;
    safe.reserve(valid.size());
    for (const char byte : valid) {
        if (keepsPathByte(byte)) safe.push_back(byte);
        else if (!continuesScalar(byte)) safe.push_back('_');
    }
    // Only ASCII is left, so bytes are characters. The cut comes first: it can bare dots that
    // stood inside the text, and those must go too.
    if (safe.size() > kLongestPathComponent) safe.erase(0, safe.size() - kLongestPathComponent);
    const std::size_t firstKept = safe.find_first_not_of('.');
    safe.erase(0, firstKept == std::string::npos ? safe.size() : firstKept);
    if (safe.empty()) return "file";
    return safe;
}

}  // namespace velmo
