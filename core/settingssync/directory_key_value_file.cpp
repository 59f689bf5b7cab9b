/*
 * Turns one device's value of a key into JSON text and back, and checks which names may be used
 * for its folder and file. Decoding gives either a complete record or none, never a partly filled
 * one.
 */
#include "core/settingssync/directory_key_value_file.hpp"

#include <nlohmann/json.hpp>

#include <limits>

#include "platform/encoding/base64.hpp"
#include "platform/text/utf8_text.hpp"

namespace velmo {
namespace {

// Leaves room for ".json" within the 255 bytes of a file name.
constexpr std::size_t kLongestSafeName = 250;

}  // namespace

std::string DirectoryKeyValueFile::encoded() const {
    // The value starts as null, so a removal is written out explicitly.
    nlohmann::json object = {{"device", device}, {"stamp", stamp}, {"value", nullptr}};
    if (value) object["value"] = Base64::encode(*value);
    return object.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::optional<DirectoryKeyValueFile> DirectoryKeyValueFile::decoded(std::string_view bytes) {
    // The last argument turns exceptions off; malformed text gives a discarded value, which is not
    // an object.
    const auto object = nlohmann::json::parse(bytes.begin(), bytes.end(), nullptr, false);
    if (!object.is_object()) return std::nullopt;
    const auto device = object.find("device");
    const auto stamp = object.find("stamp");
    if (device == object.end() || !device->is_string() || stamp == object.end() || !stamp->is_number_integer()) {
        return std::nullopt;
    }
    // Checked before the signed read below, where a larger number would wrap to a negative stamp.
    if (stamp->is_number_unsigned() &&
        stamp->get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
        return std::nullopt;
    }
    DirectoryKeyValueFile file{.stamp = stamp->get<std::int64_t>(), .device = device->get<std::string>(), .value = {}};
    if (const auto value = object.find("value"); value != object.end() && !value->is_null()) {
        if (!value->is_string()) return std::nullopt;
        file.value = Base64::decodeStrict(value->get_ref<const std::string&>());
        // Bad base64 rejects the whole file; an empty value here would read as a removal.
        if (!file.value) return std::nullopt;
    }
    return file;
}

bool DirectoryKeyValueFile::isSafeName(std::string_view name) noexcept {
    if (name.empty() || name.size() > kLongestSafeName || name == "." || name == "..") return false;
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f || c == '/') return false;
    }
    return isValidUTF8(name);
}

}  // namespace velmo
