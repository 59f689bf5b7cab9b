#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace velmo {

// One device's file of one key in the sync folder, kv/<key>/<device>.json: compact JSON
// {"device": ..., "stamp": ..., "value": base64 or null}. A null value is a removal, kept so that
// it outranks the older values of other devices.
struct DirectoryKeyValueFile {
    // Larger files are not read: no value the store writes comes near it.
    static constexpr std::size_t kMaxBytes = 1024 * 1024;

    std::int64_t stamp = 0;
    std::string device;
    std::optional<std::string> value;

    bool operator==(const DirectoryKeyValueFile&) const = default;

    [[nodiscard]] std::string encoded() const;
    // None unless the bytes are such an object: "stamp" an integer within 64 bits, "device" a
    // string, "value" strict standard base64, null or missing. Other keys are ignored.
    [[nodiscard]] static std::optional<DirectoryKeyValueFile> decoded(std::string_view bytes);

    // Whether the text may name a key folder or a device file: UTF-8 of 1 to 250 bytes without
    // "/", NUL or other control characters, and neither "." nor "..".
    [[nodiscard]] static bool isSafeName(std::string_view name) noexcept;
};

}  // namespace velmo
